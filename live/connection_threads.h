// ConnectionThreads: the live server's connections, each on a thread of its
// own from the moment it is accepted. A connection waits for its first
// request on its thread, so a fixed pool of a few threads would let as many
// idle connections (a browser tab left open, a socket that sends nothing)
// keep every other viewer waiting.
//
// Threads are reused: a connection starts a thread only when none waits for
// work, and only past `most` threads does it wait for one to come free.
// Threads above `kept` that have had no work for `rest` end; they are joined
// by the next enqueue() or by shutdown(), which waits for the work queued
// before it. The queue owns its threads and the work not yet begun.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

class ConnectionThreads : public httplib::TaskQueue {
 public:
  ConnectionThreads(size_t kept, size_t most, std::chrono::milliseconds rest);
  ~ConnectionThreads() override;
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;

  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

  // The threads that have not ended.
  size_t threads() const;

 private:
  struct Worker {
    std::thread thread;
    bool ended = false;  // the thread has left work() and holds nothing
  };

  void work(Worker* self);
  void joinEnded();

  const size_t kept_, most_;
  const std::chrono::milliseconds rest_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::list<Worker> workers_;  // a list: each thread keeps a pointer to its own
  size_t running_ = 0;         // threads that have not ended
  size_t waiting_ = 0;         // of those, the ones waiting for work
  bool shuttingDown_ = false;
};
