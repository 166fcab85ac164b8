// placeholder until the breeding step lands
#include "run/Environment.h"
void Environment::makeNewIndividual() {}
