#pragma once
// A polygon's real length along its outline, each edge scaled like the fan
// triangle it closes.
#include <vector>

#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"

// Sum of the outer edges (P2 to P3) of the triangles first .. end - 1, each
// edge's pixel length times the square root of its triangle's ball's Scale.
// Every triangle must name a ball of the list.
double ScaledPerimeter(const TTriangles& triangles, const TRefBalls& balls, int first, int end);

// The same over a whole fan.
double ScaledPerimeter(const TTriangles& fan, const TRefBalls& balls);

// A closed polygon's outline with one scale for every edge (a line scale),
// summed edge by edge as the fan's are.
double ScaledPerimeter(const std::vector<TPoint>& polygon, double scale);
