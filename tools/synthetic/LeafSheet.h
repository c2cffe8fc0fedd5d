#pragma once
// A sheet of several leaves of known outline between four reference balls:
// the pictures the region finder is measured on. Leaves of three kinds: a
// lens, a lobed leaf and a crescent (concave, so that its fan centre sees
// some edges from outside).
#include <cstdint>
#include <vector>

#include "imaging/Vision.h"
#include "platform/Raster.h"
#include "tools/synthetic/SyntheticPicture.h"

struct TLeafSheet {
  TSyntheticScene Scene;                     // background and balls; no region of its own
  std::vector<std::vector<TPoint>> Leaves;   // outlines in pixels of the picture as drawn
  double BallDiameter = 20;                  // real diameter of every ball, mm

  // Real area (mm^2) inside a leaf's outline: its polygon area, halved as
  // the picture is on loading, at the balls' scale.
  double LeafArea(size_t leaf) const;
};

// Full-size picture of width x height (at least 400 x 300): balls of 30 px
// radius near the corners, 2 rows of 3 leaves between them, kinds in turn,
// sizes and turns varied by the seed. Every vertex lies on a whole pixel.
TLeafSheet LeafSheet(int32_t width, int32_t height, uint32_t seed);

// Paints the sheet at its full size, 24 bits per pixel. Throws EOutOfMemory.
void RenderLeafSheet(const TLeafSheet& sheet, TBitmap& bitmap);
