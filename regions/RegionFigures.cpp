#include "regions/RegionFigures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "regions/RegionShape.h"

namespace {

// Pixels cut off each corner of an outline for circularity's perimeter:
// the steps of a pixel outline, at most a pixel or two long, lose their
// detours, a real corner hardly anything.
constexpr double kCornerCut = 2;

std::vector<cv::Point2d> PicturePoints(const std::vector<TPoint>& polygon) {
  std::vector<cv::Point2d> points;
  for (const TPoint& p : polygon) points.emplace_back(p.X, p.Y);
  return points;
}

// The polygon's vertices where their rays meet the surface, in a frame of
// the surface plane (real units); false when one does not meet it.
bool SurfacePoints(const TPerspective& model, const std::vector<TPoint>& polygon, std::vector<cv::Point2d>& points) {
  const TVec3 normal = model.Plane.Normal;
  const TVec3 across = std::abs(normal.X) < 0.9 ? TVec3{1, 0, 0} : TVec3{0, 1, 0};
  const TVec3 u = Unit(Cross(normal, across)), v = Cross(normal, u);
  points.clear();
  for (const TPoint& p : polygon) {
    TVec3 onSurface;
    if (!model.Plane.Intersect(model.Camera.HalvedRay(p), onSurface)) return false;
    points.emplace_back(Dot(onSurface, u), Dot(onSurface, v));
  }
  return true;
}

// The shares and ratios of the figures, once lengths and areas are set;
// perimeter: the outline's SmoothedPerimeter.
void CompleteFigures(TShapeFigures& f, double area, double perimeter) {
  if (f.ConvexArea > 0) f.Solidity = area / f.ConvexArea;
  if (perimeter > 0) f.Circularity = std::min(1.0, 4 * std::numbers::pi * area / (perimeter * perimeter));
  if (f.Width > 0) f.AspectRatio = f.Length / f.Width;
  if (area + f.HolesArea > 0) f.HolesPercent = 100 * f.HolesArea / (area + f.HolesArea);
}

// Lengths and the hull's area at the scale the outline's fan gives its
// area (holesArea and area make up the outline's inside).
TShapeFigures PlainFigures(const std::vector<TPoint>& polygon, double area, double holesArea) {
  TShapeFigures f;
  f.HolesArea = holesArea;
  const std::vector<cv::Point2d> outline = PicturePoints(polygon);
  const TOutlineShape shape = OutlineShape(outline);
  const double pixels = PolygonArea(outline);
  const double squared = pixels > 0 ? (area + holesArea) / pixels : 0;
  const double scale = std::sqrt(std::max(0.0, squared));
  f.Length = shape.Length * scale;
  f.Width = shape.Width * scale;
  f.FeretMin = shape.FeretMin * scale;
  f.ConvexArea = shape.ConvexArea * squared;
  CompleteFigures(f, area, SmoothedPerimeter(outline, kCornerCut) * scale);
  return f;
}

bool SurfaceFigures(const TRegionOutline& region, const TRegionMeasure& measure, const TPerspective& model,
                    TShapeFigures& f) {
  std::vector<cv::Point2d> points;
  for (const std::vector<TPoint>& hole : region.Holes) {
    if (!SurfacePoints(model, hole, points)) return false;
    f.HolesArea += PolygonArea(points);
  }
  if (!SurfacePoints(model, region.Outline, points)) return false;
  const TOutlineShape shape = OutlineShape(points);
  f.Length = shape.Length;
  f.Width = shape.Width;
  f.FeretMin = shape.FeretMin;
  f.ConvexArea = shape.ConvexArea;
  const double pixels = PolygonArea(PicturePoints(region.Outline));
  const double scale = pixels > 0 ? std::sqrt((measure.CorrectedArea + f.HolesArea) / pixels) : 0;
  CompleteFigures(f, measure.CorrectedArea, SmoothedPerimeter(points, kCornerCut * scale));
  return true;
}

}  // namespace

TRegionFigures MeasureFigures(const TRegionOutline& region, const TRegionMeasure& measure, const TRefBalls& balls,
                              const TPerspective* model) {
  TRegionFigures figures;
  if (region.Empty()) return figures;
  double holesArea = 0;
  for (const std::vector<TPoint>& hole : region.Holes) holesArea += ScaledFan(hole, balls).TotalArea();
  figures.Plain = PlainFigures(region.Outline, measure.Area, holesArea);
  for (const TRegionOutline& spot : region.Lesions) figures.LesionsArea += MeasureRegion(spot, balls, nullptr).Area;
  if (measure.Area + holesArea > 0) figures.LesionsPercent = 100 * figures.LesionsArea / (measure.Area + holesArea);
  if (!model || !model->Valid() || !measure.Corrected) return figures;
  figures.Corrected = SurfaceFigures(region, measure, *model, figures.OnSurface);
  if (figures.Corrected) figures.Uncertainty = CorrectedUncertainty(*model, ScaledFan(region.Outline, balls));
  return figures;
}

TShapeFigures PolygonFigures(const std::vector<TPoint>& polygon, double area) {
  return PlainFigures(polygon, area, 0);
}
