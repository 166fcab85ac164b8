/*
 * Hands out an individual's stored program as a tree, through treeFromProgram.
 */
#include "run/Individual.h"

#include "program/program_tree.h"

PicturObject* treeOf(const Individual& individual) {
  return evopic::treeFromProgram(individual.program);
}
