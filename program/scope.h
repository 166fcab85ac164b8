// Scope check for picture programs.
//
// A variable slot may refer only to the defined variable of an Area/Function
// that encloses the element holding the slot; the list vectors of an
// Area/Function are not enclosed by the element itself. A slot that refers to
// no variable at all (null) is harmless: it reads as 0 and points at nothing.
// Edits that break this rule leave slots pointing at variables nobody sets,
// and after a copy and an erasure at freed memory, so the run checks moves
// with it and the tests check every operator with it.
//
// The check only reads the program; it owns nothing.
#pragma once

#include "program/PicturObject.h"

namespace evopic {

// True when every variable slot of program (and of everything below it) refers
// to no variable or to the defined variable of an enclosing Area/Function.
// The variables of elements above program count as not defined.
bool isScopeSound(const PicturObject* program);

}  // namespace evopic
