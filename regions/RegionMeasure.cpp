#include "regions/RegionMeasure.h"

#include <cmath>
#include <memory>

#include "measurement/AreaCommand.h"
#include "measurement/NearestBall.h"
#include "platform/Errors.h"

namespace {

// Area and length of one polygon on the surface, counted as the area
// command's corrected total counts a fan.
bool OnSurface(const TPerspective& model, const std::vector<TPoint>& polygon, const TTriangles& fan, double& area,
               double& length) {
  TPerspective own = model;  // a ray beyond the horizon marks the model it used
  area = CorrectedTotal(own, fan);
  return own.Valid() && SurfacePerimeter(model, polygon, length);
}

// The scale of the accepted ball nearest to the point, as a fan triangle
// with its centroid there is given its ball.
double ScaleAt(TPoint p, const TRefBalls& balls) {
  const int32_t ball = NearestBall(p, &balls);
  if (ball < 0) throw EKorvellaError(kNoAcceptedBallMessage);
  return balls[ball].Scale;
}

}  // namespace

TTriangles ScaledFan(const std::vector<TPoint>& polygon, const TRefBalls& balls) {
  TTriangles fan;
  if (polygon.empty()) return fan;
  fan.AddFan(polygon);
  fan.AssignBalls(&balls);
  for (int t = 0; t < fan.Count(); ++t) {
    TTriangle& triangle = fan[t];
    if (triangle.BallIndex < 0) throw EKorvellaError(kNoAcceptedBallMessage);
    triangle.ComputeArea(balls[triangle.BallIndex].Scale);
  }
  return fan;
}

TRegionMeasure MeasureRegion(const TRegionOutline& region, const TRefBalls& balls, const TPerspective* model) {
  TRegionMeasure measure;
  if (region.Empty()) return measure;
  // The outline as a clicked polygon, less its holes
  const TTriangles outline = ScaledFan(region.Outline, balls);
  measure.Area = outline.TotalArea();
  measure.Perimeter = ScaledPerimeter(outline, balls);
  const TPoint centroid{static_cast<int32_t>(std::lround(region.CentroidX)),
                        static_cast<int32_t>(std::lround(region.CentroidY))};
  measure.PixelArea = static_cast<double>(region.PixelCount) * ScaleAt(centroid, balls);
  std::vector<TTriangles> holes;
  for (const std::vector<TPoint>& hole : region.Holes) {
    holes.push_back(ScaledFan(hole, balls));
    measure.Area -= holes.back().TotalArea();
  }
  // On the surface
  if (!model || !model->Valid()) return measure;
  double area = 0, length = 0;
  if (!OnSurface(*model, region.Outline, outline, area, length)) return measure;
  measure.CorrectedArea = area;
  measure.CorrectedPerimeter = length;
  for (size_t h = 0; h < holes.size(); ++h) {
    if (!OnSurface(*model, region.Holes[h], holes[h], area, length)) return measure;
    measure.CorrectedArea -= area;
  }
  measure.Corrected = true;
  return measure;
}
