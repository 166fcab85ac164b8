#include "live/live_server.h"

#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "live/connection_threads.h"
#include "live/live_page.h"
#include "picture/named_file.h"

namespace {

// A picture file larger than this is not shown.
constexpr long long kMaxPictureBytes = 64ll << 20;
// Threads kept for connections however quiet the page is; more are started
// while connections come faster than these answer them, up to
// kMostThreads, and end again once they have rested for kThreadRest.
constexpr size_t kThreads = 4;
constexpr size_t kMostThreads = 256;
constexpr auto kThreadRest = std::chrono::seconds(30);
// How long a connection may hold its thread without sending a whole
// request, or without taking the answer: a browser tab left open, or a
// socket that sends nothing, is let go after this.
constexpr time_t kIdleSeconds = 2;
constexpr time_t kReadSeconds = 2;
constexpr time_t kWriteSeconds = 5;
constexpr auto kWatchInterval = std::chrono::milliseconds(250);
// The figures' JSON is made at most this often, however many pages poll.
constexpr auto kJsonInterval = std::chrono::milliseconds(100);

// Reads a whole regular file of at most kMaxPictureBytes; false otherwise
// (a pipe or a device in the picture's place is not waited on).
bool readPicture(const std::string& file, std::string* bytes) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxPictureBytes) {
    return false;
  }
  evopic::ReadLimits limits;
  limits.maxBytes = kMaxPictureBytes;
  std::string why;
  return evopic::readWholeFile(file, limits, bytes, &why);
}

// A number for JSON: null for what JSON has no number for.
std::string number(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The number at the end of a route such as /best/2; false for anything else.
bool indexOf(const std::string& text, size_t* index) {
  if (text.empty() || text.size() > 9) return false;
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  *index = value;
  return true;
}

}  // namespace

LiveServer::LiveServer(const LiveState* state, std::string title, std::string targetFile,
                       std::vector<LivePicture> pictures)
    : state_(state), title_(std::move(title)), targetFile_(std::move(targetFile)) {
  for (LivePicture& named : pictures) {
    Picture picture;
    picture.named = std::move(named);
    pictures_.push_back(std::move(picture));
  }
  if (readPicture(targetFile_, &targetBytes_)) targetType_ = pictureType(targetBytes_);
}

LiveServer::~LiveServer() { stop(); }

std::string LiveServer::pictureType(const std::string& bytes) {
  if (bytes.compare(0, 2, "BM") == 0) return "image/bmp";
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
  if (bytes.compare(0, 3, "\xff\xd8\xff") == 0) return "image/jpeg";
  if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0) {
    return "image/webp";
  }
  return "";
}

bool LiveServer::parseAddress(const std::string& text, std::string* host, int* port,
                              std::string* err) {
  const size_t colon = text.rfind(':');
  std::string address = colon == std::string::npos ? "127.0.0.1" : text.substr(0, colon);
  const std::string digits = colon == std::string::npos ? text : text.substr(colon + 1);
  size_t value = 0;
  if (!indexOf(digits, &value) || value > 65535) {
    *err = "--serve needs [ADDRESS:]PORT with a port from 0 to 65535, not \"" + text + "\"";
    return false;
  }
  if (address.size() >= 2 && address.front() == '[' && address.back() == ']') {
    address = address.substr(1, address.size() - 2);
  }
  if (address.empty()) {
    *err = "--serve needs an address before the colon, not \"" + text + "\"";
    return false;
  }
  *host = address;
  *port = static_cast<int>(value);
  return true;
}

bool LiveServer::refreshFromState() {
  unsigned seen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pictures_.empty()) return false;
    seen = pictures_[0].stateVersion;
  }
  evopic::RgbPicture drawing;
  unsigned version = 0;
  if (!state_->bestAfter(seen, &drawing, &version)) return seen != 0;
  // Encoded here, on the server's thread, and only when a page may ask
  // for it: the run only hands over its drawing.
  std::string bytes;
  if (!evopic::encodePng(drawing, &bytes)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  Picture& picture = pictures_[0];
  if (picture.stateVersion == version) return true;
  picture.stateVersion = version;
  picture.type = "image/png";
  picture.bytes = std::move(bytes);
  ++picture.version;
  addFrame(picture);
  return true;
}

void LiveServer::refresh() {
  for (size_t k = 0;; ++k) {
    if (k == 0 && firstFromState_ && refreshFromState()) continue;
    std::string file;
    long long seenStamp, seenSize;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (k >= pictures_.size()) return;
      file = pictures_[k].named.file;
      seenStamp = pictures_[k].stamp;
      seenSize = pictures_[k].size;
    }
    struct stat st;
    if (stat(file.c_str(), &st) != 0) continue;
    const long long stamp =
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // A new version is a new file (the run renames it into place), so its
    // inode tells it apart even when its time and size are the same.
    const long long identity = stamp ^ (static_cast<long long>(st.st_ino) << 20);
    if (identity == seenStamp && st.st_size == seenSize) continue;
    std::string bytes;
    if (!readPicture(file, &bytes)) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    Picture& picture = pictures_[k];
    // The watcher and a caller may both have read this version.
    if (picture.stamp == identity && picture.size == st.st_size) continue;
    picture.stamp = identity;
    picture.size = st.st_size;
    picture.type = pictureType(bytes);
    picture.bytes = std::move(bytes);
    ++picture.version;
    if (k == 0 && !picture.type.empty()) addFrame(picture);
  }
}

void LiveServer::addFrame(const Picture& picture) {
  const LiveFigures figures = state_->figures();
  Frame frame;
  frame.id = nextFrame_++;
  frame.seconds = figures.seconds;
  frame.rmse = figures.rmse;
  frame.bytes = picture.bytes;
  frame.type = picture.type;
  frameBytes_ += frame.bytes.size();
  frames_.push_back(std::move(frame));
  while (frames_.size() > 2 && (frames_.size() > kMaxFrames || frameBytes_ > kMaxFrameBytes)) {
    // Every other frame goes; the first and the newest stay.
    std::vector<Frame> kept;
    for (size_t k = 0; k < frames_.size(); ++k) {
      if (k % 2 == 0 || k + 1 == frames_.size()) {
        kept.push_back(std::move(frames_[k]));
      } else {
        frameBytes_ -= frames_[k].bytes.size();
      }
    }
    frames_ = std::move(kept);
  }
}

void LiveServer::watch() {
  std::unique_lock<std::mutex> lock(stopMutex_);
  while (!stopping_) {
    lock.unlock();
    refresh();
    lock.lock();
    stopped_.wait_for(lock, kWatchInterval, [this] { return stopping_; });
  }
}

std::string LiveServer::stateJson() {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!json_.empty() && now - jsonAt_ < kJsonInterval) return json_;
  const LiveFigures f = state_->figures();
  const std::vector<LiveSample> samples = state_->samples();
  std::ostringstream out;
  out << "{\"title\":" << jsonString(title_) << ",\"running\":" << (f.running ? "true" : "false")
      << ",\"seconds\":" << number(f.seconds)
      << ",\"secondsLeft\":" << (f.secondsLeft < 0 ? "null" : number(f.secondsLeft))
      << ",\"individuals\":" << f.individuals
      << ",\"individualsPerSecond\":" << number(f.individualsPerSecond)
      << ",\"goodness\":" << number(f.goodness)
      << ",\"rmse\":" << (f.rmse < 0 ? "null" : number(f.rmse))
      << ",\"psnr\":" << (f.rmse < 0 ? "null" : number(20 * std::log10(255 / f.rmse)))
      << ",\"flatRmse\":" << number(f.flatRmse)
      << ",\"ratio\":" << (f.rmse < 0 || f.flatRmse <= 0 ? "null" : number(f.rmse / f.flatRmse))
      << ",\"greatness\":" << f.greatness
      << ",\"target\":" << (targetType_.empty() ? "false" : "true") << ",\"samples\":[";
  for (size_t k = 0; k < samples.size(); ++k) {
    out << (k ? "," : "") << '[' << number(samples[k].seconds) << ',' << number(samples[k].rmse)
        << ',' << samples[k].individuals << ']';
  }
  out << "],\"pictures\":[";
  for (size_t k = 0; k < pictures_.size(); ++k) {
    out << (k ? "," : "") << "{\"caption\":" << jsonString(pictures_[k].named.caption)
        << ",\"version\":" << pictures_[k].version << '}';
  }
  out << "],\"frames\":[";
  for (size_t k = 0; k < frames_.size(); ++k) {
    out << (k ? "," : "") << "{\"id\":" << frames_[k].id
        << ",\"seconds\":" << number(frames_[k].seconds)
        << ",\"rmse\":" << (frames_[k].rmse < 0 ? "null" : number(frames_[k].rmse)) << '}';
  }
  out << "]}";
  json_ = out.str();
  jsonAt_ = now;
  return json_;
}

void LiveServer::routes() {
  httplib::Server& server = *server_;
  server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kLivePage, "text/html; charset=utf-8");
  });
  server.Get("/state", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(stateJson(), "application/json");
  });
  server.Get("/target", [this](const httplib::Request&, httplib::Response& res) {
    if (targetType_.empty()) {
      res.status = 404;
      return;
    }
    res.set_content(targetBytes_, targetType_.c_str());
  });
  server.Get(R"(/best/(\d{1,9}))", [this](const httplib::Request& req, httplib::Response& res) {
    size_t k = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!indexOf(req.matches[1], &k) || k >= pictures_.size() || pictures_[k].type.empty()) {
      res.status = 404;
      return;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(pictures_[k].bytes, pictures_[k].type.c_str());
  });
  server.Get(R"(/frame/(\d{1,9}))", [this](const httplib::Request& req, httplib::Response& res) {
    size_t id = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (indexOf(req.matches[1], &id)) {
      for (const Frame& frame : frames_) {
        if (frame.id != id) continue;
        res.set_content(frame.bytes, frame.type.c_str());
        return;
      }
    }
    res.status = 404;
  });
}

bool LiveServer::start(const std::string& host, int port, std::string* err) {
  server_ = std::make_unique<httplib::Server>();
  server_->new_task_queue = [] {
    return new ConnectionThreads(kThreads, kMostThreads, kThreadRest);
  };
  // One request a connection, and a connection that is idle or slow is let
  // go soon: however many are held open, they hold no thread for long.
  server_->set_keep_alive_max_count(1);
  server_->set_keep_alive_timeout(kIdleSeconds);
  server_->set_read_timeout(kReadSeconds, 0);
  server_->set_write_timeout(kWriteSeconds, 0);
  // The port is this run's alone: no second server may bind it beside us.
  // The last socket offered here is the one bound (each address that
  // cannot be bound is closed before the next is tried).
  int listening = -1;
  server_->set_socket_options([&listening](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<void*>(&yes), sizeof(yes));
    listening = sock;
  });
  routes();
  const int bound = port == 0 ? server_->bind_to_any_port(host.c_str())
                              : (server_->bind_to_port(host.c_str(), port) ? port : -1);
  // The library listens with a queue of 5 connections not yet accepted;
  // past it the system drops new connections, which try again only a second
  // later, so a burst of them (a page's pictures, a few tabs) would keep a
  // viewer waiting. Listening again on the bound socket lengthens the queue.
  if (bound > 0 && listening >= 0) listen(listening, SOMAXCONN);
  if (bound <= 0) {
    *err = "cannot serve the live view on " + host + ":" + std::to_string(port) +
           " (the address is taken or not this machine's)";
    server_.reset();
    return false;
  }
  port_ = bound;
  refresh();
  serving_ = std::thread([this] {
    server_->listen_after_bind();
    listenReturned_ = true;
  });
  watcher_ = std::thread([this] { watch(); });
  return true;
}

void LiveServer::stop() {
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  if (watcher_.joinable()) watcher_.join();
  if (serving_.joinable()) {
    // A stop() before the thread listens would be lost, and the thread would
    // listen for ever: wait until it listens (or has given up).
    while (!server_->is_running() && !listenReturned_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server_->stop();
    serving_.join();
  }
}
