#include "measurement/Marking.h"

#include <memory>

TPoint FanCentre(const std::vector<TPoint>& vertices) {
  int64_t sumX = 0, sumY = 0;
  for (const TPoint& v : vertices) {
    sumX += v.X;
    sumY += v.Y;
  }
  const auto n = static_cast<int64_t>(vertices.size());
  return TPoint{static_cast<int32_t>(sumX / n), static_cast<int32_t>(sumY / n)};
}

void TPolygonMarking::ToggleAreaMarking() {
  FMarking = !FMarking;
  PolyCount = 0;
}

bool TPolygonMarking::Image1MouseDown(TMouseButton button, int32_t X, int32_t Y, TBitmap& picture,
                                      TTriangles& FTriangles, const TRefBalls* FBalls) {
  if (button == TMouseButton::mbLeft) {
    if (FMarking) AddVertex(X, Y, picture);
    return false;
  }
  if (button != TMouseButton::mbRight || PolyPoints.empty()) return false;
  CloseFan(picture, FTriangles, FBalls);
  return true;
}

void TPolygonMarking::AddVertex(int32_t X, int32_t Y, TBitmap& picture) {
  TCanvas& canvas = picture.Canvas();
  canvas.PenColor = clLime;
  canvas.BrushColor = clBlue;
  canvas.FrameRect(X - 1, Y - 1, X + 1, Y + 1);
  // After a toggle the count restarts, which drops the earlier vertices.
  ++PolyCount;
  PolyPoints.resize(static_cast<size_t>(PolyCount));
  PolyPoints[static_cast<size_t>(PolyCount) - 1] = TPoint{X, Y};
}

void TPolygonMarking::CloseFan(TBitmap& picture, TTriangles& FTriangles,
                               const TRefBalls* FBalls) const {
  const std::vector<TPoint>& v = PolyPoints;
  const int n = static_cast<int>(v.size());
  const TPoint m = FanCentre(v);
  TCanvas& canvas = picture.Canvas();

  // Outline and fill with whatever pen and brush the canvas holds.
  std::vector<int32_t> xy;
  xy.reserve(2 * v.size());
  for (const TPoint& p : v) {
    xy.push_back(p.X);
    xy.push_back(p.Y);
  }
  canvas.Polygon(xy.data(), n);

  // Red cross on the centre.
  for (const TPoint& p : {m, TPoint{m.X - 1, m.Y}, TPoint{m.X + 1, m.Y}, TPoint{m.X, m.Y - 1},
                          TPoint{m.X, m.Y + 1}})
    canvas.SetPixel(p.X, p.Y, clRed);

  // Spokes, triangles and their centroids.
  canvas.PenColor = clTeal;
  for (int i = 0; i < n; ++i) {
    canvas.MoveTo(m.X, m.Y);
    canvas.LineTo(v[static_cast<size_t>(i)].X, v[static_cast<size_t>(i)].Y);
    const TPoint next = v[static_cast<size_t>(i + 1 < n ? i + 1 : 0)];
    TTriangle& triangle =
        FTriangles.Add(std::make_unique<TTriangle>(m, v[static_cast<size_t>(i)], next));
    FTriangles.AssignBalls(FBalls);
    canvas.SetPixel(triangle.CX, triangle.CY, clRed);
  }
}
