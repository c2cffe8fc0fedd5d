#pragma once
// A ball's rim on the unmarked halved picture, as the boundary of the bright
// ball itself, not of the edge object the detection paired it with (which
// may run round the ball's touching shadow as well).
//
// Rays leave the ball's middle in every direction; along each, the outermost
// strong fall from the ball's brightness is its rim, so the rise from a
// shadow (darker than the ground) back to the ground never counts as ball.
// The rim lies first where the red channel crosses half-way between the
// level just inside and the level just outside (unlike the steepest fall,
// that place hardly moves with the lens's blur), then where a lit sphere's
// blurred shading beside the ground fits the profile best (RimProfile), to a
// small fraction of a pixel even when the ball's shading rises steeply at
// its rim. Rays where the ball hardly stands out from the ground are left out.
#include <vector>

#include "imaging/Vision.h"
#include "camera/OutlineEdges.h"
#include "platform/Raster.h"

// One place per ray that finds a rim; the border (the detection's outline
// pixels) only gives the ball's region and a first middle. Empty when the
// border is empty or no bright ball lies inside it.
std::vector<TSubPixel> BallRim(const TBitmap& picture, const std::vector<TPoint>& border);
