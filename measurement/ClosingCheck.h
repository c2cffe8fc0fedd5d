#pragma once
// Whether the polygon being marked may be closed: one that encloses no area
// or crosses itself would give a total no one can trust, so it is refused at
// the right click and stays open for editing.
#include <string>
#include <vector>

#include "imaging/Vision.h"

// Fewer than 3 distinct vertices, or all of them on one line.
extern const char* const kNoAreaPolygonMessage;
// Two edges that are not neighbours share a point.
extern const char* const kCrossingPolygonMessage;

// Empty when the vertices may be closed (no vertex at all closes nothing and
// is no fault); else why not, as the message to show.
std::string ClosingRefusal(const std::vector<TPoint>& vertices);
