#pragma once
// A polygon clicked on the halved picture as the user clicks it: each vertex
// a left click, a right click to close it, then the area command with the
// ball table as typed.
#include <vector>

#include "imaging/Vision.h"
#include "measurement/BallTable.h"
#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"
#include "platform/Raster.h"

// The closed fan after "Flächenermittlung"; the picture gets the marks.
TTriangles ClickPolygon(const std::vector<TPoint>& polygon, TRefBalls& balls, const TBallTable& table,
                        TBitmap& picture);
