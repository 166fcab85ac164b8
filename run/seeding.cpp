// placeholder until seeding lands
#include "run/Environment.h"
void Environment::init() {}
void Environment::load(const char*, unsigned) {}
bool Environment::insertObject(PicturObject* program) { deleteProgram(program); return false; }
