// The exit status of every evopic program: evopic, evopic-islands (the same
// on every island) and the tools. Scripts and schedulers tell the outcomes
// apart by these numbers alone, so they stay as they are.
#pragma once

namespace evopic {

// The run, or the tool's work, ended normally; also --help and --version. A
// run that a time budget or --stop-at-rmse ended ended normally too.
inline constexpr int kExitNormal = 0;
// The run could not start (a parameter file, target picture or checkpoint
// that cannot be read or is refused, unusable weights or stop conditions,
// an island that could not start), the run's newest best is not in a best
// file it names when the run ends (a full disk), or a tool could not do
// what it was asked (its input refused, a file it could not read or
// write).
inline constexpr int kExitFailed = 1;
// A usage error: a missing or unknown argument or option, a bad value.
// Nothing is written.
inline constexpr int kExitUsage = 2;

// A run that a signal ended after writing its checkpoint: 128 plus the
// signal's number, 130 for SIGINT and 143 for SIGTERM, as shells report it.
inline constexpr int exitStatusOfSignal(int signal) { return 128 + signal; }

}  // namespace evopic
