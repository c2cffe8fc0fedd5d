#pragma once
// The area command: scale every triangle by its ball and total them.
#include <string>

#include "measurement/BallTable.h"
#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"
#include "platform/Raster.h"

// The error for a triangle that has no accepted ball to be scaled by.
extern const char* const kNoReferenceBallMessage;

// Reads the unit setting ("Unit" in "General", default "mm"), checks that
// every triangle up to the first one beyond the ball list names an accepted
// ball (EKorvellaError with kNoReferenceBallMessage before anything changes),
// turns the pen gray, applies the table's diameters, draws a line from each
// triangle's centroid to its ball and computes its area. Returns the total
// as "#0.0000" + " " + "q" + unit, the text of the result label.
// FBalls may be null (no detection run yet).
std::string AreaCommand(TRefBalls* FBalls, TTriangles& FTriangles, const TBallTable& table,
                        TBitmap& picture);
