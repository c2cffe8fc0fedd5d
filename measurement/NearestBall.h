#pragma once
// The accepted ball a point is scaled by.
#include <cstdint>

#include "imaging/Vision.h"
#include "measurement/RefBalls.h"

// The index of the accepted ball nearest to p, as a fan triangle whose
// centroid is p takes it (the earlier of two at equal distance); -1 when
// there is none.
int32_t NearestBall(TPoint p, const TRefBalls* balls);
