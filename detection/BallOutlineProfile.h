#pragma once
// Where a lit ball's outline lies, from the light across its rim. A matte
// ball grows darker towards its rim (its surface turns away from the
// camera), fastest just inside it, so the place where the light falls
// fastest lies a little inside the outline: a tenth of a pixel on a ball
// 20 px wide, 1 % of its diameter. The light across the rim is fitted
// instead: each pixel mixes the ground's level with the ball's light by the
// share of it the ball covers, that share falling across the outline as a
// step across the pixel's width, blurred, and the ball's light rises from
// its rim towards its centre as a lit sphere's. Ground and the light at the
// rim are fitted per sector, as a shadow or a light from one side makes them
// differ around the ball.
#include <optional>
#include <vector>

// One pixel near the rim: its distance from the ball's centre, its
// direction from it (radians) and its red value.
struct TRimSample {
  double Distance = 0, Angle = 0, Red = 0;
};

// The outline's radius the samples show, searched within half a pixel of
// radius from the samples within reach of it; none when they show no ball
// brighter than its ground there, or no outline in that range.
std::optional<double> ProfileRadius(const std::vector<TRimSample>& samples, double radius, double reach);
