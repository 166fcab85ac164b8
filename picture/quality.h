// How close a picture looks to its target, in the measures people use for
// pictures rather than the run's own distance: the root-mean-square error of
// the colour levels (RMSE, on 0..255), the peak signal-to-noise ratio (PSNR)
// and the RMSE of the best flat picture, one colour everywhere, for scale.
//
// Levels: each colour component is scaled from its limit to 0..255 (a limit
// of 256 is taken as it is, so a 24-bit bmp keeps its bytes; a two-valued btx
// component maps to 0 and 255) and clamped to that range, as the picture is
// shown. An empty cell reads as its picture's background (its whole values).
// Only the target's components are compared; a component the picture lacks
// reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>

class PicturMatrix;
namespace evopic {
struct RgbPicture;
}

struct PictureQuality {
  double rmse = 0;      // 0 for a perfect copy
  double psnr = 0;      // in dB; infinite for a perfect copy
  double flatRmse = 0;  // RMSE of a flat picture in the target's mean colour
  // rmse / flatRmse: below 1 the picture is better than one flat colour.
  // 0 when both are 0, infinite when only flatRmse is.
  double flatRatio = 0;
};

// The target's mean level of each component and the RMSE of a flat picture
// in that (unrounded) mean colour: the per-component spread of the target.
double flatColourRmse(const PicturMatrix& target);

// picture against target; the two must have the same lengths. A picture of
// other lengths compares cell by cell over the target's cells, reading a cell
// outside the picture as the picture's background.
PictureQuality measureQuality(const PicturMatrix& target, const PicturMatrix& picture);
// The same with the target's flatColourRmse already known, for measuring
// many pictures against one large target.
PictureQuality measureQuality(const PicturMatrix& target, const PicturMatrix& picture,
                              double flatRmse);

// The same for two pictures of 8-bit pixels of the same lengths, equal to
// measureQuality of the PicturMatrix pictures that hold their levels.
// REQUIRES: the lengths are the same.
PictureQuality measureQuality(const evopic::RgbPicture& target, const evopic::RgbPicture& picture);

// The RMSE of measureQuality alone, without the flat picture's.
double rmseOf(const PicturMatrix& target, const PicturMatrix& picture);

// The quality of a picture whose RMSE against the target is known.
PictureQuality qualityOf(double rmse, double flatRmse);

// Whether every component of target's pictures is its own 0..255 level
// (limit 256, or an unscaled limit of 0 or 1): a level is then the value
// clamped to 0..255.
bool levelsAreValues(const PicturMatrix& target);
// The RMSE of two pictures given as count 0..255 levels each (component by
// component, in the same order). For a flat three-component target whose
// levels are its values it equals rmseOf of the two pictures these levels
// were read from.
double rmseOfLevels(const uint8_t* a, const uint8_t* b, size_t count);

// 20 log10(255 / rmse); infinite for rmse 0.
double psnrOf(double rmse);
