// The live server's threads: every connection at once however many there
// are (up to the bound), and back down to the few kept once they rest.
#include <gtest/gtest.h>

#ifdef EVOPIC_HAVE_LIVE_SERVER
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "live/connection_threads.h"
#endif

namespace {

#ifdef EVOPIC_HAVE_LIVE_SERVER

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

// Work that stays until `count` pieces of it have begun (as an idle
// connection stays until the server lets it go), or until a deadline.
struct Gathering {
  std::mutex mutex;
  std::condition_variable all;
  size_t begun = 0, most = 0, inside = 0, done = 0, gathered = 0;

  void join(size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    ++begun;
    ++inside;
    most = std::max(most, inside);
    all.notify_all();
    if (all.wait_for(lock, seconds(5), [&] { return begun >= count; })) ++gathered;
    --inside;
    ++done;
    all.notify_all();
  }
  void waitDone(size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    all.wait_for(lock, seconds(20), [&] { return done >= count; });
  }
};

// Polls until pred holds, for at most a few seconds.
template <class Pred>
bool eventually(Pred pred) {
  const auto deadline = steady_clock::now() + seconds(10);
  while (!pred()) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

TEST(ConnectionThreads, RunsEveryConnectionAtOnceAndRestsBackToTheFewKept) {
  ConnectionThreads threads(2, 256, milliseconds(50));
  Gathering g;
  const size_t kCount = 64;
  for (size_t k = 0; k < kCount; ++k) threads.enqueue([&g, kCount] { g.join(kCount); });
  g.waitDone(kCount);
  EXPECT_EQ(g.gathered, kCount) << "the connections did not all run at once";
  EXPECT_TRUE(eventually([&] { return threads.threads() == 2; })) << threads.threads();
  // The threads that ended are joined, and the kept ones still work.
  std::atomic<int> ran{0};
  for (int k = 0; k < 8; ++k) threads.enqueue([&ran] { ++ran; });
  EXPECT_TRUE(eventually([&] { return ran == 8; }));
  threads.shutdown();
  EXPECT_EQ(threads.threads(), 0u);
}

TEST(ConnectionThreads, PastItsBoundWorkWaitsItsTurnAndShutdownFinishesIt) {
  ConnectionThreads threads(1, 3, milliseconds(50));
  Gathering g;
  // The first three gather, the other three wait for a thread to come free.
  for (int k = 0; k < 6; ++k) threads.enqueue([&g] { g.join(3); });
  threads.shutdown();
  EXPECT_EQ(g.done, 6u) << "shutdown returned before the queued work was done";
  EXPECT_EQ(g.gathered, 6u);
  EXPECT_EQ(g.most, 3u) << "more at once than the bound, or fewer";
}

#endif

}  // namespace
