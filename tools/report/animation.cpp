/*
 * Feeds pictures to libwebp's encoder on a running clock: each frame enters at the time the ones
 * before it end, and finish closes the timeline and assembles the file. If the constructor fails,
 * the encoder stays null, which makes addFrame and finish return false. Without libwebp the same
 * members are still defined, so callers link either way.
 */
#include "tools/report/animation.h"

#ifdef EVOPIC_HAVE_WEBP

#include <webp/encode.h>
#include <webp/mux.h>

namespace {

WebPAnimEncoder* encoderOf(void* encoder) { return static_cast<WebPAnimEncoder*>(encoder); }

}  // namespace

bool animationAvailable() { return true; }

Animation::Animation(unsigned width, unsigned height) : width_(width), height_(height) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) return;
  options.anim_params.loop_count = 0;  // repeat for ever
  encoder_ = WebPAnimEncoderNew(static_cast<int>(width), static_cast<int>(height), &options);
}

Animation::~Animation() {
  if (encoder_) WebPAnimEncoderDelete(encoderOf(encoder_));
}

bool Animation::addFrame(const RgbImage& image, int ms) {
  if (!encoder_ || image.width != width_ || image.height != height_) return false;
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return false;
  config.lossless = 1;
  // Without ARGB the import would convert to YUV and lose colour before the lossless coding.
  picture.use_argb = 1;
  picture.width = static_cast<int>(width_);
  picture.height = static_cast<int>(height_);
  bool added = WebPPictureImportRGB(&picture, image.pixels.data(), static_cast<int>(width_ * 3)) &&
               WebPAnimEncoderAdd(encoderOf(encoder_), &picture, elapsedMs_, &config);
  WebPPictureFree(&picture);
  // The clock moves only on success: after frames of 100 and 300 ms the next starts at 400.
  if (added) {
    ++frames_;
    elapsedMs_ += ms;
  }
  return added;
}

bool Animation::finish(std::vector<uint8_t>* bytes) {
  if (!encoder_ || frames_ == 0) return false;
  // The end time gives the last frame its hold.
  const int end = elapsedMs_ + kLastFrameMs;
  WebPData data;
  WebPDataInit(&data);
  // The null picture marks the end of the frames and must precede assembly.
  bool done = WebPAnimEncoderAdd(encoderOf(encoder_), nullptr, end, nullptr) &&
              WebPAnimEncoderAssemble(encoderOf(encoder_), &data);
  // Copied before the clear below frees the encoder's bytes.
  if (done) bytes->assign(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  return done;
}

#else

bool animationAvailable() { return false; }
Animation::Animation(unsigned width, unsigned height) : width_(width), height_(height) {}
Animation::~Animation() = default;
bool Animation::addFrame(const RgbImage&, int) { return false; }
bool Animation::finish(std::vector<uint8_t>*) { return false; }

#endif
