#include "measurement/Marking.h"

#include <memory>

namespace {

// The four pixels a vertex's frame covers.
std::array<TPoint, 4> MarkPixels(TPoint v) {
  return {TPoint{v.X - 1, v.Y - 1}, TPoint{v.X, v.Y - 1}, TPoint{v.X - 1, v.Y}, v};
}

}  // namespace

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
  FMarks.clear();
}

bool TPolygonMarking::Image1MouseDown(TMouseButton button, int32_t X, int32_t Y, TBitmap& picture,
                                      TTriangles& FTriangles, const TRefBalls* FBalls) {
  if (button == TMouseButton::mbLeft) {
    if (FMarking) AddVertex(X, Y, picture);
    return false;
  }
  if (button != TMouseButton::mbRight || PolyPoints.empty()) return false;
  CloseFan(picture, FTriangles, FBalls);
  FMarks.clear();
  return true;
}

void TPolygonMarking::AddVertex(int32_t X, int32_t Y, TBitmap& picture) {
  TCanvas& canvas = picture.Canvas();
  TVertexMark mark{TPoint{X, Y}, {}};
  const std::array<TPoint, 4> covered = MarkPixels(mark.Vertex);
  for (size_t i = 0; i < covered.size(); ++i) mark.Covered[i] = canvas.GetPixel(covered[i].X, covered[i].Y);
  FMarks.push_back(mark);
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

bool TPolygonMarking::RemoveLastVertex(TBitmap& picture) {
  if (FMarks.empty()) return false;
  const TVertexMark mark = FMarks.back();
  FMarks.pop_back();
  // Marks are undone last first, so a mark drawn over an earlier one shows
  // that one again; a pixel no longer in the mark's colour was drawn over
  // by something else and keeps that.
  TCanvas& canvas = picture.Canvas();
  const std::array<TPoint, 4> covered = MarkPixels(mark.Vertex);
  for (size_t i = 0; i < covered.size(); ++i)
    if (canvas.GetPixel(covered[i].X, covered[i].Y) == clBlue)
      canvas.SetPixel(covered[i].X, covered[i].Y, mark.Covered[i]);
  --PolyCount;
  PolyPoints.resize(static_cast<size_t>(PolyCount));
  return true;
}

int32_t TPolygonMarking::DropPolygon(TBitmap& picture) {
  int32_t dropped = 0;
  while (RemoveLastVertex(picture)) ++dropped;
  return dropped;
}
