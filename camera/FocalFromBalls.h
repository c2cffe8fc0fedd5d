#pragma once
// The focal length from the balls themselves. An off-centre sphere's outline
// is an ellipse stretched toward the picture's centre, by how far off the
// optical axis the ball lies; that angle needs the focal length, so the
// focal length is the one under which every ball's outline fits its cone
// best (a single photo of three or more balls calibrates the camera).
#include <vector>

#include "camera/Camera.h"
#include "camera/OutlineEdges.h"

struct TBallFocal {
  double F = 0;      // loaded pixels; 0: none found
  double Error = 0;  // standard error, relative to F: from the places' spread, or from how far
                     // each ball's own focal length lies off the others' when that is more
};

// From the rims of three or more balls (halved picture) and the camera's
// principal point; none when fewer outlines fit a cone, or when the fit has
// its best at the end of the searched range (8 to 250 mm in 35 mm terms).
TBallFocal FocalFromBalls(const std::vector<std::vector<TSubPixel>>& outlines, const TCamera& camera);
