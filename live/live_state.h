// LiveState: what the live page shows of a run while it goes on. The run's
// thread publishes its figures a few times a second; the server's threads
// read copies. Both sides hold the one mutex only for a copy, so a slow or
// stalled browser never slows the run.
//
// The state keeps the RMSE of the best over time as a list of samples that
// is thinned to every other sample whenever it reaches its limit, so its
// size stays bounded however long the run is. It also keeps the drawing of
// the newest best as the run made it, numbered by a version, so that the
// page shows the newest best at once rather than the best picture file,
// which the run writes at most a few times a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "picture/rgb_picture.h"

struct LiveFigures {
  bool running = true;
  double seconds = 0;       // since breeding started
  double secondsLeft = -1;  // below 0: the run has no time budget
  uint64_t individuals = 0;
  double individualsPerSecond = 0;
  double goodness = 0;
  double rmse = -1;        // of the best picture against the target; below 0: not measured yet
  double flatRmse = 0;     // of a flat picture in the target's mean colour
  unsigned greatness = 0;  // the best program's size
};

struct LiveSample {
  double seconds = 0;
  double rmse = 0;
  uint64_t individuals = 0;
};

class LiveState {
 public:
  static constexpr size_t kMaxSamples = 2048;

  // A new reading of the run's figures; a changed RMSE adds a sample.
  void publish(const LiveFigures& figures);
  // The run has ended: the page stops counting.
  void finish();
  // Takes over other's figures and samples at once, for a reader that
  // publishes a run's history again from its start: a page never sees a
  // history half published.
  void assign(const LiveState& other);

  LiveFigures figures() const;
  std::vector<LiveSample> samples() const;

  // The drawing of a new best; each takes the place of the one before.
  void publishBest(evopic::RgbPicture picture);
  // The newest best's drawing and its version (from 1) when its version is
  // other than seen; false when there is none or seen is the newest.
  bool bestAfter(unsigned seen, evopic::RgbPicture* picture, unsigned* version) const;

 private:
  mutable std::mutex mutex_;
  LiveFigures figures_;
  std::vector<LiveSample> samples_;
  evopic::RgbPicture best_;
  unsigned bestVersion_ = 0;
};
