#include "tools/report/serve.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include "config/exit_status.h"
#include "live/live_address.h"
#include "live/live_state.h"
#include "run/history_file.h"
#ifdef EVOPIC_HAVE_LIVE_SERVER
#include "live/live_server.h"
#endif

namespace {

volatile std::sig_atomic_t stopped = 0;
void stop(int) { stopped = 1; }

// A history that has not changed for this long belongs to a run that has
// ended, or that found no new best for a while: the page says "finished".
constexpr double kQuietSeconds = 30;

struct FileStamp {
  long long time = -1, size = -1;  // modification time in nanoseconds, size
  bool operator==(const FileStamp& other) const { return time == other.time && size == other.size; }
};

FileStamp stampOf(const std::string& file) {
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) return {};
  return {static_cast<long long>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
          static_cast<long long>(status.st_size)};
}

// Seconds since the file last changed, by the wall clock.
double secondsSince(const FileStamp& stamp) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count() - static_cast<double>(stamp.time) / 1e9;
}

// Publishes the history's entries again, from its start: each a sample, the
// last one the figures. False, with *error set, for a damaged history.
bool publishHistory(const ServedRun& run, LiveState* state, std::string* error) {
  evopic::HistoryReader reader;
  if (!reader.open(run.history, error)) return false;
  LiveState fresh;
  evopic::HistoryEntry entry;
  LiveFigures figures;
  figures.flatRmse = run.flatRmse;
  while (reader.next(&entry, error, false)) {
    figures.seconds = entry.seconds;
    figures.individuals = entry.ident;
    figures.goodness = entry.goodness;
    figures.rmse = entry.rmse;
    figures.greatness = entry.greatness;
    fresh.publish(figures);
  }
  if (!error->empty()) return false;
  state->assign(fresh);
  return true;
}

}  // namespace

int serveRun(const ServedRun& run, const std::string& host, int port) {
#ifdef EVOPIC_HAVE_LIVE_SERVER
  LiveState state;
  std::string error;
  // The history as it is now is on the page from its first answer on.
  if (!run.history.empty() && !publishHistory(run, &state, &error)) {
    std::cerr << "evopic-report: " << error << '\n';
    return evopic::kExitFailed;
  }
  LiveServer server(&state, run.title, run.targetFile, {{"best", run.bestPicture}});
  if (!server.start(host, port, &error)) {
    std::cerr << "evopic-report: " << error << '\n';
    return evopic::kExitFailed;
  }
  const LiveAddressNote where = describeLiveAddress(host, server.port(), machineName());
  std::cerr << "evopic-report: the run is shown at " << where.url << " ("
            << (where.aside.empty() ? "" : where.aside + "; ") << "Ctrl-C ends it)" << std::endl;
  if (!where.warning.empty()) std::cerr << "evopic-report: " << where.warning << std::endl;
  signal(SIGINT, stop);
  signal(SIGTERM, stop);
  // The newest of the run's files tells whether it still goes on.
  const std::string watched = run.history.empty() ? run.bestPicture : run.history;
  FileStamp seen;
  bool warned = false;
  while (stopped == 0) {
    const FileStamp now = stampOf(watched);
    if (!(now == seen)) {
      seen = now;
      if (!run.history.empty() && !publishHistory(run, &state, &error) && !warned) {
        std::cerr << "evopic-report: " << error << "; the page shows what came before\n";
        warned = true;
      }
    }
    if (now.time < 0 || secondsSince(now) > kQuietSeconds) state.finish();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  server.stop();
  return evopic::kExitNormal;
#else
  (void)run;
  (void)host;
  (void)port;
  std::cerr << "evopic-report: --serve is not available: this evopic-report was built without "
               "cpp-httplib (install libcpp-httplib-dev and build again)\n";
  return evopic::kExitFailed;
#endif
}
