// Runs the program's work on a thread with a very deep stack.
//
// Picture programs are trees that the run walks recursively (drawing,
// counting, copying, comparing, freeing). The whole-picture seed of a large
// target is a chain as deep as the target has cells, far deeper than the
// usual 8 MB stack allows. The thread's stack is reserved address space, not
// memory: only the pages that a deep walk touches are ever used.
#pragma once

#include <cstddef>
#include <functional>

namespace evopic {

// Runs body on a thread with a stack of 16 GiB (or, where the address space
// is short, 1 GiB or 256 MiB) and returns its result; if no such thread can
// be had, runs body on the calling thread.
int runOnLargeStack(const std::function<int()>& body);

// The size of the stack runOnLargeStack gave the calling thread; 0 on any
// other thread.
size_t largeStackBytes();

// runOnLargeStack with the nesting bound of the program texts body reads
// (TextDepthLimit) raised to what its stack holds, so that every program a
// run can write reads back: for the run, the islands and the report.
int runForDeepPrograms(const std::function<int()>& body);

// How deeply nested a program text may be read on a stack of this many bytes
// (reading, like writing, takes a few frames per level); the usual bound
// kMaxTextDepth on a stack that is not one of the large ones.
unsigned textDepthForStack(size_t bytes);

}  // namespace evopic
