#include "live/connection_threads.h"

ConnectionThreads::ConnectionThreads(size_t kept, size_t most, std::chrono::milliseconds rest)
    : kept_(kept), most_(most < 1 ? 1 : most), rest_(rest) {}

ConnectionThreads::~ConnectionThreads() { shutdown(); }

void ConnectionThreads::enqueue(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinEnded();
  jobs_.push_back(std::move(fn));
  if (jobs_.size() > waiting_ && running_ < most_) {
    workers_.emplace_back();
    Worker* worker = &workers_.back();
    ++running_;
    // The new thread takes the mutex first thing, so it sees its worker
    // whole.
    worker->thread = std::thread([this, worker] { work(worker); });
  }
  wake_.notify_one();
}

void ConnectionThreads::shutdown() {
  std::list<Worker> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shuttingDown_ = true;
    workers.swap(workers_);
  }
  wake_.notify_all();
  for (Worker& worker : workers) worker.thread.join();
}

size_t ConnectionThreads::threads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

void ConnectionThreads::work(Worker* self) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++waiting_;
    const bool woken =
        wake_.wait_for(lock, rest_, [this] { return !jobs_.empty() || shuttingDown_; });
    --waiting_;
    if (jobs_.empty()) {
      if (shuttingDown_ || (!woken && running_ > kept_)) break;
      continue;
    }
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
  }
  --running_;
  self->ended = true;
}

// REQUIRES: mutex_ held. A thread marked ended has let go of the mutex for
// good, so joining it here waits for nothing of ours.
void ConnectionThreads::joinEnded() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (!it->ended) {
      ++it;
      continue;
    }
    it->thread.join();
    it = workers_.erase(it);
  }
}
