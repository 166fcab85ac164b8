// LiveView: the run's live page as the program entry sets it up. It binds
// the server before the run is built, so that an address that cannot be
// served refuses the run before anything is written, hands the progress
// display the state it publishes to, and shows the final figures once the
// run has ended. Builds without cpp-httplib have no live view: start()
// then fails with a message that says what to install.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "live/live_address.h"
#include "live/live_state.h"

class Environment;
class LiveServer;
class RunProgress;

class LiveView {
 public:
  LiveView();
  ~LiveView();
  LiveView(const LiveView&) = delete;
  LiveView& operator=(const LiveView&) = delete;

  // Serves the page at host:port (0: a free port) for a run titled title,
  // whose target and best pictures are these files (the first best picture
  // is the one the time-lapse follows); false with *err set.
  bool start(const std::string& host, int port, const std::string& title,
             const std::string& targetFile, const std::vector<std::string>& bestCaptions,
             const std::vector<std::string>& bestFiles, std::string* err);
  // Where the page is, once started: its URL and, for an address other
  // machines can reach, the warning to give.
  LiveAddressNote address() const;
  // The display publishes the run's figures from now on. REQUIRES: started;
  // run and progress outlive the view's use of them (until finish()).
  void follow(Environment* run, RunProgress* progress);
  // The run has ended: its last figures and pictures are shown, marked as
  // finished, for a moment, so that an open page sees the end.
  void finish(const Environment& run);

 private:
  LiveState state_;
  std::unique_ptr<LiveServer> server_;
  std::string host_;
};
