/*
 * Compares two sets of counts field by field, digest included, which lets KeptCounts detect kept
 * totals that differ from a recount.
 */
#include "program/PicturObject.h"

bool PicturObject::Counts::operator==(const Counts& o) const {
  return values == o.values && variables == o.variables && listVectors == o.listVectors &&
         movePoints == o.movePoints && objects == o.objects && concs == o.concs &&
         functions == o.functions && areas == o.areas && greatness == o.greatness &&
         fixedTimeNeed == o.fixedTimeNeed && digest == o.digest;
}
