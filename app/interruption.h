// Interruption by SIGINT or SIGTERM: the first signal only sets a flag, which
// the run reads at its step boundaries, so it ends between two steps with its
// state whole and can write its checkpoint. A second signal ends the process
// at once, by that signal's default action; the files it writes are replaced
// atomically, so none is left half written.
#pragma once

#include <csignal>

namespace evopic {

// Installs the handler for SIGINT and SIGTERM.
void catchInterruptions();
// The number of the first signal caught, 0 while none was.
const volatile std::sig_atomic_t* interruptionFlag();

}  // namespace evopic
