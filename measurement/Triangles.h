#pragma once
// The triangles of polygon fans, each scaled by its nearest accepted ball.
#include <cstdint>

#include "imaging/Vision.h"
#include "measurement/RefBalls.h"
#include "platform/ObjectList.h"

// a * d - b * c in x87 extended precision.
long double Det2(long double a, long double b, long double c, long double d);

class TTriangle {
 public:
  // P1 the fan centre, P2 and P3 consecutive polygon vertices; the centroid
  // is the coordinate sums divided by 3, truncating toward zero.
  TTriangle(TPoint p1, TPoint p2, TPoint p3);

  TPoint P1, P2, P3;
  int32_t CX, CY;
  int32_t BallIndex = -1;  // nearest accepted ball in the ball list; -1 for none
  double Area = 0;         // square units, set by the area command

  // Area = |cross product| / 2 * scale; the click direction does not matter.
  void ComputeArea(double scale);
};

class TTriangles : public TObjectList<TTriangle> {
 public:
  // Every triangle takes the accepted ball nearest to its centroid, the
  // earlier one of two at equal distance; -1 without a list or an accepted ball.
  void AssignBalls(const TRefBalls* balls);
  // Sum of Area in list order, as a double.
  double TotalArea() const;
};
