// placeholder until population management lands
#include "run/Environment.h"
bool Environment::insertIndividual(Individual*) { return false; }
void Environment::eraseIndividual() {}
unsigned Environment::getNumberOfIndividuals() const { return static_cast<unsigned>(population.size()); }
Individual* Environment::selectIndividual() { return nullptr; }
