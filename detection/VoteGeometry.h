#pragma once
// Geometry of radius votes: the tests a pair of border pixels must pass
// around a centre point, and the bin a vote falls into.
#include <cstdint>

#include "imaging/Vision.h"

// Start of the bin of width b that holds a: (a div b) * b, the division
// truncating toward zero, so (-13, 10) gives -10. A width of 0 gives a.
int32_t BinStart(int32_t a, int32_t b);

// Angle in degrees (0 to 90) between the line p-c and the line p-q. Exactly 0.0
// when c, p and q lie on one straight line (decided on integers), above 0
// otherwise; 90 when p = c, so a pixel on the centre point never votes.
double ChordAngle(TPoint c, TPoint p, TPoint q);

// |Distance(p, c) - Distance(c, q)|.
double DistanceDifference(TPoint p, TPoint c, TPoint q);

// Euclidean distance; the squares are summed exactly in 64 bits.
double Distance(TPoint a, TPoint b);
