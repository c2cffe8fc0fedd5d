#pragma once
// Radius votes of one edge object's border pixels around a centre candidate.
#include <cstdint>
#include <vector>

#include "detection/DetectionParameters.h"
#include "imaging/Vision.h"

// Adds the votes of every ordered border pair (P, Q) around centre C to histogram[0..199].
// A pair votes when ChordAngle(C, P, Q) is 0, P.X != Q.X, P.Y != Q.Y and
// DistanceDifference(P, C, Q) < 5; the vote goes to BinStart(Round(|PC|), 10)
// when that is below 200. Gives exactly the all-pairs counts in O(n log n):
// only pixels on one line through C can vote together. Counts saturate at
// INT32_MAX. Throws EOutOfMemory; the histogram is then unchanged.
void CastRadiusVotes(TPoint centre, const std::vector<TPoint>& border, int32_t* histogram);
