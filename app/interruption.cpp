#include "app/interruption.h"

#include <signal.h>

namespace evopic {
namespace {

volatile std::sig_atomic_t caught = 0;

void onInterruption(int signal) {
  if (caught != 0) {
    // Both calls are safe in a handler.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  caught = signal;
}

}  // namespace

void catchInterruptions() {
  struct sigaction action {};
  action.sa_handler = onInterruption;
  sigemptyset(&action.sa_mask);
  // Reads and writes go on after the handler instead of failing.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

const volatile std::sig_atomic_t* interruptionFlag() { return &caught; }

}  // namespace evopic
