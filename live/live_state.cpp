/*
 * Passes a run's figures, RMSE history and newest drawing from the thread that publishes them to
 * the threads that read them. Writers replace or extend the stored values under one mutex, and
 * readers leave with copies, so no reference to guarded data gets out. The drawing travels apart
 * from the figures, under a version number that lets a reader skip one it already has.
 */
#include "live/live_state.h"

void LiveState::publish(const LiveFigures& figures) {
  std::lock_guard<std::mutex> lock(mutex_);
  figures_ = figures;
  // The figures above are stored even without a measured RMSE; only the history skips such a
  // reading.
  if (figures.rmse < 0) return;
  // The history records changes, not readings, so its last sample carries the time of the last
  // change in RMSE.
  if (!samples_.empty() && samples_.back().rmse == figures.rmse) return;
  if (samples_.size() >= kMaxSamples) {
    // Every other sample goes; the first and the newest stay.
    size_t kept = 0;
    // Thinning in place works because kept never runs ahead of k, so no sample is overwritten
    // before it is read.
    for (size_t k = 0; k < samples_.size(); k += 2) samples_[kept++] = samples_[k];
    // With an even count the loop stops one short of the newest: 2048 samples leave 1024, and this
    // makes 1025. With an odd count the loop has already kept it.
    if (samples_.size() % 2 == 0) samples_[kept++] = samples_.back();
    samples_.resize(kept);
  }
  samples_.push_back({figures.seconds, figures.rmse, figures.individuals});
}

// Call this after the last publish(), which replaces the figures whole and could set running
// again. The samples and the last RMSE stay for the page to show.
void LiveState::finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  figures_.running = false;
  figures_.secondsLeft = -1;
  figures_.individualsPerSecond = 0;
}

LiveFigures LiveState::figures() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return figures_;
}

std::vector<LiveSample> LiveState::samples() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return samples_;
}

void LiveState::assign(const LiveState& other) {
  // Both copies are made before this object's mutex is taken, so two states' mutexes are never
  // held together. The best drawing and its version are not taken over.
  LiveFigures figures = other.figures();
  std::vector<LiveSample> samples = other.samples();
  std::lock_guard<std::mutex> lock(mutex_);
  figures_ = figures;
  samples_ = std::move(samples);
}

void LiveState::publishBest(evopic::RgbPicture picture) {
  std::lock_guard<std::mutex> lock(mutex_);
  best_ = std::move(picture);
  // Raised under the same lock as the drawing, so a reader cannot pair a drawing with another's
  // version.
  ++bestVersion_;
}

bool LiveState::bestAfter(unsigned seen, evopic::RgbPicture* picture, unsigned* version) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Version 0 is kept for "no drawing yet". Only the newest drawing exists: a reader that saw 3
  // while 4 to 6 were published gets 6. On false the outputs are left untouched.
  if (bestVersion_ == 0 || bestVersion_ == seen) return false;
  *picture = best_;
  *version = bestVersion_;
  return true;
}
