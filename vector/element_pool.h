// ElementPool: the memory of program elements and vectors.
//
// A run makes and releases a copy of a program for nearly every child it
// breeds, and a program holds thousands of small objects. Taking each from
// the general heap costs more than copying it, so GraphicObject takes its
// memory from here: blocks of a few fixed sizes, handed out from per-thread
// free lists and refilled from large chunks.
//
// Invariants: a block is handed out by the thread's list of its size class
// and goes back to the list of the thread that releases it (a block may move
// between threads with the object in it). Chunks are never returned to the
// system: the pool holds what the largest moment of the run needed, and every
// chunk stays reachable from one list for the leak checkers. Objects larger
// than the largest class, and every object in builds with AddressSanitizer
// (which must see each object's life), use the general heap.
#pragma once

#include <cstddef>

namespace evopic {

// Memory for an object of the given size; never null (throws std::bad_alloc
// as operator new does).
void* poolAllocate(std::size_t size);
// Releases memory from poolAllocate of the same size.
void poolRelease(void* block, std::size_t size) noexcept;

}  // namespace evopic
