#include "measurement/Marking.h"

#include <array>

namespace {

// A pixel given in 64 bits: positions beyond the 32-bit range lie outside
// every picture and are skipped like any other outside pixel.
void SetPixel64(TCanvas& canvas, int64_t x, int64_t y, TColor color) {
  if (x < 0 || y < 0 || x > INT32_MAX || y > INT32_MAX) return;
  canvas.SetPixel(static_cast<int>(x), static_cast<int>(y), color);
}

// The four pixels a vertex's frame covers; only for a vertex whose frame
// touches the picture, so X - 1 and Y - 1 do not overflow.
std::array<TPoint, 4> MarkPixels(TPoint v) {
  return {TPoint{v.X - 1, v.Y - 1}, TPoint{v.X, v.Y - 1}, TPoint{v.X - 1, v.Y}, v};
}

}  // namespace

bool DrawVertexMark(TBitmap& picture, TPoint vertex) {
  TCanvas& canvas = picture.Canvas();
  canvas.PenColor = clLime;
  canvas.BrushColor = clBlue;
  // The frame's four pixels up and left of (X, Y) touch the picture only for
  // X in 0..Width and Y in 0..Height; elsewhere X + 1 could overflow.
  const int32_t X = vertex.X, Y = vertex.Y;
  if (X < 0 || Y < 0 || X > picture.Width() || Y > picture.Height()) return false;
  canvas.FrameRect(X - 1, Y - 1, X + 1, Y + 1);
  return true;
}

int CloseFan(const std::vector<TPoint>& v, TBitmap& picture, TTriangles& triangles, const TRefBalls* balls,
             bool replacingLastFan) {
  if (v.empty()) return -1;
  const int n = static_cast<int>(v.size());
  TCanvas& canvas = picture.Canvas();

  // Outline and fill with whatever pen and brush the canvas holds.
  std::vector<int32_t> xy;
  xy.reserve(2 * v.size());
  for (const TPoint& p : v) {
    xy.push_back(p.X);
    xy.push_back(p.Y);
  }
  canvas.Polygon(xy.data(), n);

  // Every triangle against the current ball list, once, which leaves each
  // one with the ball a re-assignment after every single triangle gave
  // (triangles assigned before against the same balls keep theirs).
  if (replacingLastFan) triangles.DeleteLastFan();
  const int first = triangles.AddFan(v);
  triangles.AssignNewBalls(balls);
  const TPoint m = triangles[first].P1;

  // Red cross on the centre.
  const int64_t mx = m.X, my = m.Y;
  for (const auto& [x, y] : {std::pair{mx, my}, std::pair{mx - 1, my}, std::pair{mx + 1, my},
                             std::pair{mx, my - 1}, std::pair{mx, my + 1}})
    SetPixel64(canvas, x, y, clRed);

  // Spokes and the triangles' centroids.
  canvas.PenColor = clTeal;
  for (int i = 0; i < n; ++i) {
    canvas.MoveTo(m.X, m.Y);
    canvas.LineTo(v[static_cast<size_t>(i)].X, v[static_cast<size_t>(i)].Y);
    const TTriangle& triangle = triangles[first + i];
    canvas.SetPixel(triangle.CX, triangle.CY, clRed);
  }
  return first;
}

void TPolygonMarking::ToggleAreaMarking() {
  FMarking = !FMarking;
  PolyCount = 0;
  FMarks.clear();
}

void TPolygonMarking::ForgetPolygon() {
  PolyPoints.clear();
  PolyCount = 0;
  FClosed = false;
  FMarks.clear();
}

bool TPolygonMarking::Image1MouseDown(TMouseButton button, int32_t X, int32_t Y, TBitmap& picture,
                                      TTriangles& FTriangles, const TRefBalls* FBalls) {
  if (button == TMouseButton::mbLeft) {
    if (FMarking) AddVertex(X, Y, picture);
    return false;
  }
  if (button != TMouseButton::mbRight || PolyPoints.empty()) return false;
  CloseStoredPolygon(picture, FTriangles, FBalls);
  FMarks.clear();
  return true;
}

void TPolygonMarking::AddVertex(int32_t X, int32_t Y, TBitmap& picture) {
  TVertexMark mark{TPoint{X, Y}, false, {}};
  const bool touches = X >= 0 && Y >= 0 && X <= picture.Width() && Y <= picture.Height();
  if (touches) {
    const std::array<TPoint, 4> covered = MarkPixels(mark.Vertex);
    for (size_t i = 0; i < covered.size(); ++i)
      mark.Covered[i] = picture.Canvas().GetPixel(covered[i].X, covered[i].Y);
  }
  mark.Drawn = DrawVertexMark(picture, mark.Vertex);
  FMarks.push_back(mark);
  // After a toggle the count restarts, which drops the earlier vertices and
  // starts a new polygon: the earlier one keeps its fan.
  if (PolyCount == 0) FClosed = false;
  ++PolyCount;
  PolyPoints.resize(static_cast<size_t>(PolyCount));
  PolyPoints[static_cast<size_t>(PolyCount) - 1] = TPoint{X, Y};
}

// The polygon's fan goes in place of the one it got at an earlier right click.
void TPolygonMarking::CloseStoredPolygon(TBitmap& picture, TTriangles& FTriangles, const TRefBalls* FBalls) {
  CloseFan(PolyPoints, picture, FTriangles, FBalls, FClosed);
  FClosed = true;
}

bool TPolygonMarking::RemoveLastVertex(TBitmap& picture) {
  if (FMarks.empty()) return false;
  const TVertexMark mark = FMarks.back();
  FMarks.pop_back();
  // Marks are undone last first, so a mark drawn over an earlier one shows
  // that one again; a pixel no longer in the mark's colour was drawn over
  // by something else and keeps that.
  TCanvas& canvas = picture.Canvas();
  if (mark.Drawn) {
    const std::array<TPoint, 4> covered = MarkPixels(mark.Vertex);
    for (size_t i = 0; i < covered.size(); ++i)
      if (canvas.GetPixel(covered[i].X, covered[i].Y) == clBlue)
        canvas.SetPixel(covered[i].X, covered[i].Y, mark.Covered[i]);
  }
  --PolyCount;
  PolyPoints.resize(static_cast<size_t>(PolyCount));
  return true;
}

int32_t TPolygonMarking::DropPolygon(TBitmap& picture) {
  int32_t dropped = 0;
  while (RemoveLastVertex(picture)) ++dropped;
  return dropped;
}
