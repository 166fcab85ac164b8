// LiveServer: the live page of a run over HTTP, served on threads of its own
// from a LiveState and from the run's best picture files (the first picture
// from the state's newest best, where the run publishes it).
//
// It answers its own routes only: the page, the figures as JSON, the target,
// each best picture and each time-lapse frame by number. No file name ever
// comes from a request; the files it reads were named when it was built.
// A watcher thread looks at the best pictures' files a few times a second
// and keeps a copy of each new version (the run writes them whole, by
// renaming), so a request never waits for the disk and never reads a file
// the run is writing. Each new version of the first picture is also kept as
// a frame of the time-lapse; frames are thinned to every other one past a
// count or a total size, so memory stays bounded however long the run is.
// Each connection has a thread from the moment it is accepted, and one that
// sends no whole request within seconds is let go: open tabs and idle
// sockets, however many, never keep another viewer waiting.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "live/live_state.h"

namespace httplib {
class Server;
}

struct LivePicture {
  std::string caption;  // "best", "island 2", ...
  std::string file;     // the picture file the run writes
};

class LiveServer {
 public:
  static constexpr size_t kMaxFrames = 120;
  static constexpr size_t kMaxFrameBytes = size_t{32} << 20;

  // state must outlive the server. The pictures are shown in this order;
  // the first is the one the time-lapse follows.
  LiveServer(const LiveState* state, std::string title, std::string targetFile,
             std::vector<LivePicture> pictures);
  // Stops serving.
  ~LiveServer();
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  // Binds to host and port (0: any free port) and serves from now on;
  // false with *err set when the address cannot be bound.
  bool start(const std::string& host, int port, std::string* err);
  // The port it listens on, once started.
  int port() const { return port_; }
  // Looks at the picture files once more (the watcher does it by itself).
  void refresh();
  // The first picture is taken from the state's newest best (LiveState::
  // publishBest) from now on, and its file is read only while the state has
  // none or where no PNG can be made of it.
  void showFirstFromState() { firstFromState_ = true; }
  void stop();

  // Reads "[ADDR:]PORT" (ADDR defaults to 127.0.0.1); false with *err set.
  static bool parseAddress(const std::string& text, std::string* host, int* port, std::string* err);
  // The MIME type a browser shows the picture bytes as; empty for a format
  // it does not show.
  static std::string pictureType(const std::string& bytes);

 private:
  struct Picture {
    LivePicture named;
    std::string bytes;  // the newest version read, whole
    std::string type;
    long long stamp = -1;  // modification time and file of that version, and its size
    long long size = -1;
    unsigned version = 0;
    unsigned stateVersion = 0;  // of the state's best shown, for the first picture
  };
  struct Frame {
    unsigned id = 0;
    double seconds = 0;
    double rmse = -1;
    std::string bytes;
    std::string type;
  };

  void watch();
  // Takes a new version of the first picture from the state; true when the
  // state holds a best drawing, whether new or not.
  bool refreshFromState();
  void addFrame(const Picture& picture);
  std::string stateJson();
  void routes();

  const LiveState* state_;
  std::string title_;
  std::string targetFile_;
  std::string targetBytes_, targetType_;

  std::mutex mutex_;  // guards pictures_, frames_ and the cached JSON
  std::vector<Picture> pictures_;
  std::vector<Frame> frames_;
  size_t frameBytes_ = 0;
  unsigned nextFrame_ = 0;
  std::string json_;
  std::chrono::steady_clock::time_point jsonAt_;

  std::unique_ptr<httplib::Server> server_;
  std::thread serving_;
  std::atomic<bool> listenReturned_{false};
  std::thread watcher_;
  std::mutex stopMutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  int port_ = 0;
  std::atomic<bool> firstFromState_{false};
};
