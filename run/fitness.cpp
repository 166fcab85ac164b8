// placeholder until the fitness lands
#include "run/Environment.h"
double Environment::getGoodness(PicturObject*) { return 1e-10; }
