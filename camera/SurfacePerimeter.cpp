#include "camera/SurfacePerimeter.h"

bool SurfacePerimeter(const TPerspective& model, const std::vector<TPoint>& polygon, double& length) {
  length = 0;
  std::vector<TVec3> points(polygon.size());
  for (size_t i = 0; i < polygon.size(); ++i)
    if (!model.Plane.Intersect(model.Camera.HalvedRay(polygon[i]), points[i])) return false;
  for (size_t i = 0; i < points.size(); ++i) length += Length(points[(i + 1) % points.size()] - points[i]);
  return true;
}

bool SurfaceLength(const TPerspective& model, TPoint a, TPoint b, double& length) {
  length = 0;
  TVec3 pa, pb;
  if (!model.Plane.Intersect(model.Camera.HalvedRay(a), pa) || !model.Plane.Intersect(model.Camera.HalvedRay(b), pb))
    return false;
  length = Length(pb - pa);
  return true;
}
