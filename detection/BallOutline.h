#pragma once
// A ball's outline to a fraction of a pixel: from a rough centre and radius,
// rays from the centre find where the red channel falls fastest (the middle
// of the soft rim between the bright ball and its surroundings), and a
// circle is fitted to those places, leaving out places far off it. Its
// radius is then taken from the light across the rim (BallOutlineProfile.h),
// where the rays saw the rim on the circle.
#include <optional>
#include <vector>

#include "imaging/Vision.h"
#include "platform/Raster.h"

// Pixel centres lie on whole coordinates.
struct TBallCircle {
  double X = 0, Y = 0, Radius = 0;
};

// The fitted circle of the ball whose outline lies within about a quarter of
// guess's radius from guess; none when too few rays find a round rim (a
// ball cut by the picture's edge, something that is not round, no rim at all).
std::optional<TBallCircle> FindBallOutline(const TBitmap& picture, TBallCircle guess);
// The same, keeping the guess where no round rim is found.
TBallCircle FitBallOutline(const TBitmap& picture, TBallCircle guess);

// The pixels of the circle's outline, each once, in order around it; what a
// ball found by its outline draws and hands on as its border.
std::vector<TPoint> CirclePixels(const TBallCircle& circle);
