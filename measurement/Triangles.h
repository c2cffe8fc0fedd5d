#pragma once
// The triangles of polygon fans, each scaled by its nearest accepted ball.
#include <cstdint>
#include <vector>

#include "imaging/Vision.h"
#include "measurement/RefBalls.h"
#include "platform/ObjectList.h"

// a * d - b * c in x87 extended precision.
long double Det2(long double a, long double b, long double c, long double d);

class TTriangle {
 public:
  // P1 the fan centre, P2 and P3 consecutive polygon vertices; the centroid
  // is the coordinate sums divided by 3, truncating toward zero. A triangle
  // on its own is a fan of one: it takes its own orientation.
  TTriangle(TPoint p1, TPoint p2, TPoint p3);
  // A triangle of a fan whose polygon runs with the given orientation (+1 or -1).
  TTriangle(TPoint p1, TPoint p2, TPoint p3, int32_t orientation);

  TPoint P1, P2, P3;
  int32_t CX, CY;
  int32_t BallIndex = -1;   // nearest accepted ball in the ball list; -1 for none
  double Area = 0;          // square units, set by the area command
  int32_t Orientation = 1;  // +1 or -1: the sign of its polygon's shoelace sum
  int32_t Fan = -1;         // number of its fan in the list; -1 for a lone triangle

  // Area = Orientation * cross product / 2 * scale. In a fan whose polygon M
  // sees from inside, every triangle counts |cross product| / 2 whatever the
  // click direction; otherwise the triangles outside the polygon cancel.
  void ComputeArea(double scale);
};

// The fan centre: vertex sums divided by the count, truncating toward zero.
// The vertex list must not be empty.
TPoint FanCentre(const std::vector<TPoint>& vertices);

// The sum of the fan's cross products around m, which is the polygon's
// shoelace sum (twice its signed area), exact for all 32-bit coordinates.
__int128 FanCrossSum(TPoint m, const std::vector<TPoint>& vertices);

class TTriangles : public TObjectList<TTriangle> {
 public:
  // Appends the fan of a closed polygon: triangle i runs from the vertex
  // mean over vertex i to vertex i + 1 (the last back to vertex 0), all with
  // the polygon's orientation and one fan number. The vertices must not be
  // empty. Balls are not assigned. Returns the index of its first triangle.
  int AddFan(const std::vector<TPoint>& vertices);
  // Removes the trailing triangles that share the last triangle's fan number.
  void DeleteLastFan();
  // The polygon of every fan in the list (the P2 of its triangles in order).
  std::vector<std::vector<TPoint>> FanPolygons() const;

  // Every triangle takes the accepted ball nearest to its centroid, the
  // earlier one of two at equal distance; -1 without a list or an accepted ball.
  void AssignBalls(const TRefBalls* balls);
  // The same assignment for the whole list, where the triangles assigned
  // before against the same accepted balls (index and centre) keep theirs and
  // only those added since are assigned: closing polygon after polygon costs
  // each one its own triangles.
  void AssignNewBalls(const TRefBalls* balls);
  // Removing triangles forgets which of them were assigned.
  void Clear();
  void DeleteFrom(int first);
  // Sum of Area in list order, as a double.
  double TotalArea() const;

 private:
  struct TAcceptedBall {
    int32_t Index, X, Y;
    bool operator==(const TAcceptedBall&) const = default;
  };
  static std::vector<TAcceptedBall> AcceptedBalls(const TRefBalls* balls);
  void AssignFrom(int first, const TRefBalls* balls);

  int32_t FNextFan = 0;
  // The leading triangles assigned against FAssignedTo.
  int FAssigned = 0;
  std::vector<TAcceptedBall> FAssignedTo;
};
