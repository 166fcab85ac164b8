// placeholder until the insertion operators land
#include "run/Environment.h"
void Environment::Operation0() {}
void Environment::Operation1() {}
void Environment::Operation2() {}
void Environment::Operation3() {}
void Environment::Operation17() {}
void Environment::Operation18() {}
PicturObject* Environment::selectPartObject(PicturObject*) { return nullptr; }
