/*
 * Links a run's progress display to a served page through one shared LiveState: the display
 * publishes figures into it and the server is built on a pointer to it. Calls go start(),
 * follow(), finish(), and a null server_ means nothing is served. Without EVOPIC_HAVE_LIVE_SERVER,
 * stubs keep the same interface.
 */
#include "app/live_view.h"

#include <chrono>
#include <thread>

#include "app/progress.h"
#include "run/Environment.h"
#ifdef EVOPIC_HAVE_LIVE_SERVER
#include "live/live_server.h"
#endif

namespace {
// How long an ended run keeps its page up, so that a page polling twice a
// second sees the end.
constexpr auto kLinger = std::chrono::milliseconds(1200);
}  // namespace

#ifdef EVOPIC_HAVE_LIVE_SERVER

LiveView::LiveView() = default;
// Defined where LiveServer is a complete type, which unique_ptr needs to delete it. Members are
// destroyed in reverse order, so server_ goes before the state_ it points to.
LiveView::~LiveView() = default;

bool LiveView::start(const std::string& host, int port, const std::string& title,
                     const std::string& targetFile, const std::vector<std::string>& bestCaptions,
                     const std::vector<std::string>& bestFiles, std::string* err) {
  std::vector<LivePicture> pictures;
  for (size_t k = 0; k < bestFiles.size() && k < bestCaptions.size(); ++k) {
    pictures.push_back({bestCaptions[k], bestFiles[k]});
  }
  server_ = std::make_unique<LiveServer>(&state_, title, targetFile, std::move(pictures));
  host_ = host;
  if (server_->start(host, port, err)) return true;
  // Back to null, so that address() gives an empty note and finish() returns without waiting.
  server_.reset();
  return false;
}

LiveAddressNote LiveView::address() const {
  if (!server_) return {};
  // The port comes from the server because a requested port 0 becomes a free one.
  return describeLiveAddress(host_, server_->port(), machineName());
}

void LiveView::follow(Environment* run, RunProgress* progress) {
  progress->showRmse(run);
  progress->setLive(&state_);
  // The run hands its new bests to the state; the page takes the newest
  // from there rather than from the best picture file.
  if (server_) server_->showFirstFromState();
}

void LiveView::finish(const Environment& run) {
  if (!server_) return;
  // Starting from the last published figures keeps the fields not set below.
  LiveFigures last = state_.figures();
  last.individuals = run.getCreationCounter();
  last.goodness = run.getBestGoodness();
  last.rmse = run.bestRmse();
  last.greatness = run.bestGreatness();
  state_.publish(last);
  state_.finish();
  server_->refresh();
  // Blocks the caller; polls 500 ms apart fit twice into 1200 ms.
  std::this_thread::sleep_for(kLinger);
  server_->stop();
}

#else

LiveView::LiveView() = default;
LiveView::~LiveView() = default;

// Writes through err unchecked, so it must not be null.
bool LiveView::start(const std::string&, int, const std::string&, const std::string&,
                     const std::vector<std::string>&, const std::vector<std::string>&,
                     std::string* err) {
  *err = "the live view is not built into this evopic (install libcpp-httplib-dev and build again)";
  return false;
}
LiveAddressNote LiveView::address() const { return {}; }
void LiveView::follow(Environment*, RunProgress*) {}
void LiveView::finish(const Environment&) {}

#endif
