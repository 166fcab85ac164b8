// placeholder until the value operators land
#include "run/Environment.h"
void Environment::Operation5() {}
void Environment::Operation6() {}
void Environment::Operation7() {}
void Environment::Operation8() {}
