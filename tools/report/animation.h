// An animated WebP of a run's best pictures, built one frame at a time with
// libwebp's animation encoder: each frame is shown for as long as it is
// given (kFrameMs by default), the last one for kLastFrameMs more. Frames are stored losslessly. A
// best whose picture equals the one before it lengthens that frame instead of adding one.
//
// Built only where libwebp (with libwebpmux) was found; elsewhere
// animationAvailable() is false and every call fails.
//
// Ownership: the Animation owns its encoder; frames are copied in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/report/report.h"

constexpr int kFrameMs = 100;
constexpr int kLastFrameMs = 2000;

// Whether this build can write animations.
bool animationAvailable();

class Animation {
 public:
  // Frames of width x height pixels.
  Animation(unsigned width, unsigned height);
  ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // Adds the next frame, shown for ms milliseconds; false when it has the
  // wrong size or the encoder fails.
  bool addFrame(const RgbImage& image, int ms = kFrameMs);
  // The file's bytes, the last frame held; false when there is no frame or
  // the encoder fails.
  bool finish(std::vector<uint8_t>* bytes);

 private:
  void* encoder_ = nullptr;  // a WebPAnimEncoder
  unsigned width_, height_;
  int frames_ = 0;
  int elapsedMs_ = 0;  // when the next frame starts
};
