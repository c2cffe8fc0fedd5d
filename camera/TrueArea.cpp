#include "camera/TrueArea.h"

#include <algorithm>
#include <cmath>

#include "camera/BallRim.h"
#include "platform/ColumnBands.h"

namespace {

constexpr double kRimTolerance = 1.0;    // loaded pixels a rim place may lie off its cone
constexpr double kPixelTolerance = 2.0;  // the same for whole outline pixels
constexpr double kRimInward = 0.35;      // loaded pixels a rim place may lie inside its cone and be fitted
constexpr double kFocalDisagrees = 0.1;  // relative
constexpr double kWeakFocal = 0.1;       // relative standard error of the balls' focal length: too weak to measure by
constexpr double kCoverage = 2;          // standard errors in the uncertainty
constexpr int32_t kRimCells = 1 << 17;   // a ball's rim fit outweighs starting a thread this much

// Each border's ball rim, two balls at a time where a second core is free:
// a ball's fit reads the picture only.
std::vector<std::vector<TSubPixel>> BallRims(const TBitmap& picture, const std::vector<const std::vector<TPoint>*>& borders) {
  std::vector<std::vector<TSubPixel>> rims(borders.size());
  TSilentObserver silent;
  TColumnBands::Run(
      static_cast<int32_t>(borders.size()), kRimCells,
      [&](int32_t first, int32_t last, TRunObserver&) {
        for (int32_t i = first; i < last; ++i) rims[i] = BallRim(picture, *borders[i]);
      },
      silent);
  return rims;
}

TPerspectiveFault FaultOf(TPlaneFault fault) {
  switch (fault) {
    case TPlaneFault::None: return TPerspectiveFault::None;
    case TPlaneFault::TooFewBalls: return TPerspectiveFault::TooFewBalls;
    case TPlaneFault::OnOneLine: return TPerspectiveFault::OnOneLine;
  }
  return TPerspectiveFault::TooFewBalls;
}

// The surface through the contact points of the balls whose outline is sure
// (all but the one left out, when one is); marks Used and Height.
void FitPlane(TPerspective& model, size_t leftOut = SIZE_MAX) {
  std::vector<TBallOnSurface> onSurface;
  std::vector<size_t> index;
  for (size_t i = 0; i < model.Balls.size(); ++i)
    if (!model.Balls[i].Unsure && i != leftOut) onSurface.push_back({model.Balls[i].Centre, model.Balls[i].Radius}), index.push_back(i);
  model.Plane = FitSurfacePlane(onSurface);
  for (TPerspectiveBall& b : model.Balls) b.Used = false, b.Height = 0;
  for (size_t k = 0; k < index.size(); ++k) {
    model.Balls[index[k]].Height = model.Plane.Heights[k];
    model.Balls[index[k]].Used = model.Plane.Used[k];
  }
  model.Fault = FaultOf(model.Plane.Fault);
}

std::vector<std::vector<TSubPixel>> PlacesOf(const std::vector<TBallOutline>& outlines) {
  std::vector<std::vector<TSubPixel>> places;
  for (const TBallOutline& o : outlines) places.push_back(o.Places);
  return places;
}

// The corrected total of a model changed by change, or NaN when it has none.
template <typename TChange>
double TotalWith(const TPerspective& model, const TTriangles& triangles, TChange change) {
  TPerspective changed = model;
  change(changed);
  if (!changed.Valid()) return NAN;
  const double total = CorrectedTotal(changed, triangles);
  return changed.Valid() ? total : NAN;
}

// Spread of the totals with each used ball left out in turn (jackknife).
double LeftOutSpread(const TPerspective& model, const TTriangles& triangles) {
  // Three balls span their plane exactly: nothing to compare
  if (std::count_if(model.Balls.begin(), model.Balls.end(), [](const TPerspectiveBall& b) { return b.Used; }) < 4)
    return 0;
  std::vector<double> totals;
  for (size_t i = 0; i < model.Balls.size(); ++i) {
    if (!model.Balls[i].Used) continue;
    const double t = TotalWith(model, triangles, [&](TPerspective& m) {
      if (!model.FocalFromBalls) return FitPlane(m, i);
      std::vector<TBallOutline> rest = model.Outlines;
      std::erase_if(rest, [&](const TBallOutline& o) { return o.Row == model.Balls[i].Row; });
      TCamera camera = model.Camera;
      camera.F = 0;
      m = ModelFromOutlines(rest, camera, model.OnRims);
    });
    if (std::isfinite(t)) totals.push_back(t);  // without some ball the rest may span no plane
  }
  const double n = double(totals.size());
  if (n < 2) return 0;
  double mean = 0, squares = 0;
  for (const double t : totals) mean += t / n;
  for (const double t : totals) squares += (t - mean) * (t - mean);
  return std::sqrt((n - 1) / n * squares);
}

// The outlines' own uncertainty carried through: each used ball's half-angle
// moved by its standard error, the plane refitted.
double OutlineSpread(const TPerspective& model, const TTriangles& triangles, double total) {
  double squares = 0;
  for (size_t i = 0; i < model.Balls.size(); ++i) {
    if (!model.Balls[i].Used) continue;
    const double t = TotalWith(model, triangles, [&](TPerspective& m) {
      TPerspectiveBall& b = m.Balls[i];
      b.Cone.HalfAngle += b.Cone.HalfAngleError(m.Camera.F);
      b.Centre = b.Cone.Centre(b.Radius);
      FitPlane(m);
    });
    if (!std::isfinite(t)) return INFINITY;
    squares += (t - total) * (t - total);
  }
  return std::sqrt(squares);
}

// The focal length's, when it comes from the balls.
double FocalSpread(const TPerspective& model, const TTriangles& triangles, double total) {
  if (!model.FocalFromBalls) return 0;
  const double t = TotalWith(model, triangles, [&](TPerspective& m) {
    TCamera camera = m.Camera;
    camera.F *= 1 + m.BallFocal.Error;
    m = ModelFromOutlines(m.Outlines, camera, m.OnRims);
  });
  return std::isfinite(t) ? std::abs(t - total) : INFINITY;
}

}  // namespace

std::vector<int> TPerspective::OffSurfaceRows() const {
  std::vector<int> rows;
  for (const TPerspectiveBall& b : Balls)
    if (!b.Used && !b.Unsure && Plane.Fault != TPlaneFault::TooFewBalls) rows.push_back(b.Row);
  return rows;
}

std::vector<int> TPerspective::UnsureRows() const {
  std::vector<int> rows;
  for (const TPerspectiveBall& b : Balls)
    if (b.Unsure) rows.push_back(b.Row);
  return rows;
}

bool TPerspective::BallFocalUsable() const { return BallFocal.F > 0 && BallFocal.Error <= kWeakFocal; }

bool TPerspective::FocalDisagrees() const {
  if (FocalFromBalls || !(BallFocal.F > 0) || !(Camera.F > 0)) return false;
  const double apart = std::abs(BallFocal.F / Camera.F - 1);
  return apart > kFocalDisagrees && apart > 2 * BallFocal.Error;
}

TPerspective BuildPerspective(const tLabelObjcts& objects, const TRefBalls& balls, const TCamera& camera,
                              const TBitmap* unmarkedPicture) {
  // Each accepted ball with a real size: its rim, else its outline's pixels
  std::vector<TBallOutline> outlines;
  std::vector<const std::vector<TPoint>*> borders;
  for (int i = 0; i < balls.Count(); ++i) {
    const TRefBall& ball = balls[i];
    const size_t label = size_t(i) + 1;
    if (!ball.IsBall || label >= objects.size() || !(std::abs(ball.RealDiameter) > 0)) continue;
    outlines.push_back({int(label), std::abs(ball.RealDiameter) / 2, {}});
    borders.push_back(&objects[label].Border);
  }
  if (unmarkedPicture) {
    std::vector<std::vector<TSubPixel>> rims = BallRims(*unmarkedPicture, borders);
    for (size_t k = 0; k < outlines.size(); ++k) outlines[k].Places = std::move(rims[k]);
  }
  for (size_t k = 0; k < outlines.size(); ++k)
    if (outlines[k].Places.empty()) outlines[k].Places = PixelPlaces(*borders[k]);
  return ModelFromOutlines(outlines, camera, unmarkedPicture != nullptr);
}

TPerspective ModelFromOutlines(const std::vector<TBallOutline>& outlines, const TCamera& camera, bool onRims) {
  TPerspective model;
  model.Camera = camera;
  model.Outlines = outlines;
  model.OnRims = onRims;
  // The focal length the balls fit best: the camera's when none is known, a check otherwise
  if (onRims) model.BallFocal = FocalFromBalls(PlacesOf(outlines), camera);
  if (!(camera.F > 0)) {
    if (!model.BallFocalUsable()) return model;
    model.Camera.F = model.BallFocal.F;
    model.FocalFromBalls = true;
  }
  // Each outline's cone, then its centre
  const double tolerance = onRims ? kRimTolerance : kPixelTolerance;
  for (const TBallOutline& outline : outlines) {
    const auto cone = FitBallCone(outline.Places, model.Camera, tolerance, onRims ? kRimInward : tolerance);
    if (!cone) continue;
    TPerspectiveBall b;
    b.Row = outline.Row;
    b.Cone = *cone;
    b.Radius = outline.Radius;
    b.Centre = cone->Centre(b.Radius);
    b.Unsure = !cone->Trusted(tolerance);
    model.Balls.push_back(b);
  }
  // The surface through the sure ones' contact points
  FitPlane(model);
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

double CorrectedUncertainty(const TPerspective& model, const TTriangles& triangles) {
  TPerspective copy = model;
  const double total = CorrectedTotal(copy, triangles);
  if (!copy.Valid() || !(std::abs(total) > 0)) return 0;
  const double balls = std::max(LeftOutSpread(model, triangles), OutlineSpread(model, triangles, total));
  const double focal = FocalSpread(model, triangles, total);
  return kCoverage * std::sqrt(balls * balls + focal * focal) / std::abs(total);
}
