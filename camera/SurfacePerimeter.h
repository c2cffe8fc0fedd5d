#pragma once
// A polygon's length measured on the photographed surface.
#include <vector>

#include "camera/TrueArea.h"
#include "imaging/Vision.h"

// The length of the closed polygon where its vertices' rays meet the
// surface; false when a vertex's ray does not meet it.
bool SurfacePerimeter(const TPerspective& model, const std::vector<TPoint>& polygon, double& length);

// The length of the line from a to b on the surface; false when a ray does
// not meet it.
bool SurfaceLength(const TPerspective& model, TPoint a, TPoint b, double& length);
