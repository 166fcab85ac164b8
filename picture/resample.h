// A picture at another size: the mean of the area each new cell covers when
// it shrinks (every source cell counts by the part of it the new cell
// covers, so no detail is skipped and no colour shifts), and linear
// interpolation between the nearest cells' centres when it grows (a smooth
// picture rather than blocks). Each component is resampled on its own, in
// its own values, and rounded to a whole value; the result has the
// picture's components and limits, and every cell filled.
//
// Only pictures of two dimensions (row, column) are resampled: dimensions 2
// and 3 must have length 1.
#pragma once

#include <cstdint>
#include <memory>

class PicturMatrix;

namespace evopic {

struct RgbPicture;

struct PictureLengths {
  uint32_t height = 0, width = 0;
};

// The lengths of a height x width picture brought down so that its longer
// side is longSide, the other in proportion (rounded, at least 1); the
// lengths themselves when the longer side is at most longSide already.
// REQUIRES: longSide >= 1.
PictureLengths fitWithin(uint32_t height, uint32_t width, uint32_t longSide);

// picture at height x width, with its number of dimensions; null when it is
// not a two-dimensional picture or the new one cannot be had.
// REQUIRES: height and width at least 1.
std::unique_ptr<PicturMatrix> resampled(const PicturMatrix& picture, uint32_t height,
                                        uint32_t width);

// The same for a picture of 8-bit pixels, into *result: its pixels are those
// of resampled() of the PicturMatrix that holds the picture's levels, as
// PicturMatrix::store writes them. The source is read in place and only a
// few of its rows are held across, so a large photograph is brought down in
// little more room than its own pixels. False (nothing made) when a length
// is 0.
bool resampled(const RgbPicture& picture, uint32_t height, uint32_t width, RgbPicture* result);

}  // namespace evopic
