#pragma once
// The area command: scale every triangle by its ball and total them.
#include <functional>
#include <string>

#include "measurement/BallTable.h"
#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"
#include "platform/Raster.h"

// The error for a triangle that has no accepted ball to be scaled by, while
// the ball list holds accepted balls: closing the polygon again assigns them.
extern const char* const kNoReferenceBallMessage;
// The same when the ball list holds no accepted ball at all (or there is none).
extern const char* const kNoAcceptedBallMessage;
// A fan whose polygon crosses or touches itself.
extern const char* const kSelfIntersectionMessage;
// A total that is no finite number (diameters too large).
extern const char* const kTotalNotFiniteMessage;

// Before anything changes, checks that no fan's polygon intersects itself and that every
// triangle up to the first one beyond the ball list names an accepted ball
// (EKorvellaError with the messages above); turns the pen gray, applies the
// table's diameters, draws a line from each triangle's centroid to its ball
// and computes its area. Returns the total as "#0.0000" + " " + "q" + unit,
// the text of the result label; a total that is no finite number is an
// EKorvellaError instead. FBalls may be null (no detection run yet); unit
// is the length unit the areas are named in (the "Unit" setting).
std::string AreaCommand(TRefBalls* FBalls, TTriangles& FTriangles, const TBallTable& table,
                        TBitmap& picture, const std::string& unit);

// AreaCommand's work with the diameters coming from elsewhere:
// applyDiameters runs where the table is read, after the checks and the pen
// turning gray, and may throw to end the command there. Returns the total,
// a finite number (else EKorvellaError).
double ScaleTriangles(TRefBalls* FBalls, TTriangles& FTriangles, TBitmap& picture,
                      const std::function<void()>& applyDiameters);

// "#0.0000" + " " + "q" + unit: the result label's text for a total.
std::string AreaLabel(double total, const std::string& unit);

// The area command on a picture scaled by a line: every triangle takes
// scale (square units per square pixel), no ball and no line to one is
// involved. Checks, total and label as AreaCommand's.
std::string ScaledAreaCommand(TTriangles& FTriangles, double scale, const std::string& unit);
// Its total, a finite number.
double ScaleTrianglesBy(TTriangles& FTriangles, double scale);
