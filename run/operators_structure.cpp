// placeholder until the structure operators land
#include "run/Environment.h"
void Environment::Operation4() {}
void Environment::Operation11() {}
void Environment::Operation15() {}
void Environment::Operation16() {}
