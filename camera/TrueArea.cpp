#include "camera/TrueArea.h"

#include <cmath>

namespace {

TPerspectiveFault FaultOf(TPlaneFault fault) {
  switch (fault) {
    case TPlaneFault::None: return TPerspectiveFault::None;
    case TPlaneFault::TooFewBalls: return TPerspectiveFault::TooFewBalls;
    case TPlaneFault::OnOneLine: return TPerspectiveFault::OnOneLine;
  }
  return TPerspectiveFault::TooFewBalls;
}

}  // namespace

std::vector<int> TPerspective::OffSurfaceRows() const {
  std::vector<int> rows;
  for (const TPerspectiveBall& b : Balls)
    if (!b.Used && Plane.Fault != TPlaneFault::TooFewBalls) rows.push_back(b.Row);
  return rows;
}

TPerspective BuildPerspective(const tLabelObjcts& objects, const TRefBalls& balls, const TCamera& camera,
                              const TBitmap* unmarkedPicture) {
  TPerspective model;
  model.Camera = camera;
  if (!(camera.F > 0)) return model;
  // Each accepted ball with a real size: its outline's cone, then its centre
  for (int i = 0; i < balls.Count(); ++i) {
    const TRefBall& ball = balls[i];
    const size_t label = size_t(i) + 1;
    if (!ball.IsBall || label >= objects.size() || !(std::abs(ball.RealDiameter) > 0)) continue;
    const std::vector<TPoint>& border = objects[label].Border;
    const auto cone = FitBallCone(unmarkedPicture ? OutlineEdges(*unmarkedPicture, border) : PixelPlaces(border), camera);
    if (!cone) continue;
    TPerspectiveBall b;
    b.Row = int(label);
    b.Cone = *cone;
    b.Radius = std::abs(ball.RealDiameter) / 2;
    b.Centre = cone->Centre(b.Radius);
    model.Balls.push_back(b);
  }
  // The surface through their contact points
  std::vector<TBallOnSurface> onSurface;
  for (const TPerspectiveBall& b : model.Balls) onSurface.push_back({b.Centre, b.Radius});
  model.Plane = FitSurfacePlane(onSurface);
  for (size_t i = 0; i < model.Balls.size(); ++i) {
    model.Balls[i].Height = model.Plane.Heights[i];
    model.Balls[i].Used = model.Plane.Used[i];
  }
  model.Fault = FaultOf(model.Plane.Fault);
  return model;
}

bool SurfaceTriangleArea(const TPerspective& model, const TTriangle& triangle, double& area) {
  TVec3 p[3];
  const TPoint v[3] = {triangle.P1, triangle.P2, triangle.P3};
  for (int k = 0; k < 3; ++k)
    if (!model.Plane.Intersect(model.Camera.HalvedRay(v[k]), p[k])) return false;
  // Seen from the camera (against the normal), picture y runs down: a
  // clockwise picture triangle has its cross product along the normal's opposite.
  area = -0.5 * Dot(Cross(p[1] - p[0], p[2] - p[0]), model.Plane.Normal);
  return true;
}

double CorrectedTotal(TPerspective& model, const TTriangles& triangles) {
  double total = 0;
  for (int t = 0; t < triangles.Count(); ++t) {
    double area = 0;
    if (!SurfaceTriangleArea(model, triangles[t], area)) {
      model.Fault = TPerspectiveFault::BeyondHorizon;
      return 0;
    }
    total += triangles[t].Orientation * area;
  }
  return total;
}
