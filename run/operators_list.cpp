// placeholder until the list operators land
#include "run/Environment.h"
void Environment::Operation9() {}
void Environment::Operation10() {}
void Environment::Operation12() {}
void Environment::Operation13() {}
void Environment::Operation14() {}
