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

#include <cstdint>

class PicturMatrix;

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

// 20 log10(255 / rmse); infinite for rmse 0.
double psnrOf(double rmse);
