#include "measurement/NearestBall.h"

#include <memory>

#include "measurement/Triangles.h"

int32_t NearestBall(TPoint p, const TRefBalls* balls) {
  TTriangles point;
  point.Add(std::make_unique<TTriangle>(p, p, p));
  point.AssignBalls(balls);
  return point[0].BallIndex;
}
