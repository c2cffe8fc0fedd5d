#include "session/MeasurementSession.h"

#include <cmath>
#include <utility>

#include "camera/SurfacePerimeter.h"
#include "measurement/AreaCommand.h"
#include "measurement/FanPerimeter.h"
#include "measurement/Marking.h"
#include "measurement/NearestBall.h"

EVertexOffPicture::EVertexOffPicture(size_t polygon, size_t vertex, TPoint at, int32_t width, int32_t height)
    : EKorvellaError("der Eckpunkt " + std::to_string(at.X) + "," + std::to_string(at.Y) +
                     " liegt nicht auf dem Bild (" + std::to_string(width) + " x " + std::to_string(height) +
                     " Pixel)"),
      Polygon(polygon),
      Vertex(vertex),
      At(at),
      Width(width),
      Height(height) {}

void TMeasurementSession::OpenPicture(const std::string& path, int32_t origWidth, int32_t origHeight,
                                      const TBitmap& halved) {
  FPicturePath = path;
  FOrigWidth = origWidth;
  FOrigHeight = origHeight;
  FUnmarked.Assign(halved.Image());
  FTriangles.Clear();
  FObjects.clear();
  FBalls.reset();
  FRegionNames.clear();
  FLineScale.reset();
}

std::unique_ptr<TRefBalls> TMeasurementSession::TakeDetection() {
  std::unique_ptr<TRefBalls> before = std::exchange(FBalls, std::make_unique<TRefBalls>(FObjects));
  FTriangles.AssignNewBalls(FBalls.get());
  return before;
}

bool TMeasurementSession::HasAcceptedBall() const {
  for (int i = 0; FBalls && i < FBalls->Count(); ++i)
    if ((*FBalls)[i].IsBall) return true;
  return false;
}

void TMeasurementSession::FillBallTable(TBallTable& table, double defaultDiameter) const {
  if (FBalls) FillBallGrid(*FBalls, table, defaultDiameter);
}

void TMeasurementSession::CheckOnPicture(const std::vector<std::vector<TPoint>>& polygons) const {
  const int32_t width = FUnmarked.Width(), height = FUnmarked.Height();
  for (size_t p = 0; p < polygons.size(); ++p)
    for (size_t v = 0; v < polygons[p].size(); ++v) {
      const TPoint& at = polygons[p][v];
      if (at.X < 0 || at.Y < 0 || at.X >= width || at.Y >= height) throw EVertexOffPicture(p, v, at, width, height);
    }
}

namespace {

// A left click on every vertex with marking on, then a right click.
void ClickRegion(const std::vector<TPoint>& vertices, TBitmap& picture, TTriangles& triangles, const TRefBalls* balls) {
  if (vertices.empty()) return;
  TPolygonMarking marking;
  marking.ToggleAreaMarking();
  for (const TPoint& v : vertices) marking.Image1MouseDown(TMouseButton::mbLeft, v.X, v.Y, picture, triangles, balls);
  const TPoint last = vertices.back();
  marking.Image1MouseDown(TMouseButton::mbRight, last.X, last.Y, picture, triangles, balls);
}

}  // namespace

void TMeasurementSession::CloseRegion(const std::vector<TPoint>& vertices, TBitmap& picture) {
  ClickRegion(vertices, picture, FTriangles, FBalls.get());
}

void TMeasurementSession::RedrawRegions(TBitmap& picture) const {
  TTriangles drawn;
  for (const std::vector<TPoint>& polygon : FTriangles.FanPolygons()) ClickRegion(polygon, picture, drawn, FBalls.get());
}

std::string TMeasurementSession::ComputeArea(const TBallTable& table, const std::string& unit, TBitmap& picture) {
  if (FLineScale) return ScaledAreaCommand(FTriangles, FLineScale->Scale(), unit);
  return AreaCommand(FBalls.get(), FTriangles, table, picture, unit);
}

TPerspectiveRun TMeasurementSession::Perspective(double settingFocal35, double commandLineFocal35) const {
  if (FLineScale) return {};
  const TRefBalls none;
  return RunPerspective(FObjects, FBalls ? *FBalls : none, FTriangles, FPicturePath, FOrigWidth, FOrigHeight,
                        &FUnmarked, settingFocal35, commandLineFocal35);
}

void TMeasurementSession::SetRegionName(size_t region, const std::string& name) {
  if (FRegionNames.size() <= region) FRegionNames.resize(region + 1);
  FRegionNames[region] = name;
}

void TMeasurementSession::DeleteRegion(size_t region) {
  const std::vector<std::pair<int, int>> ranges = FanRanges(FTriangles);
  if (region >= ranges.size()) return;
  // The fans after it are built again in their order: their triangles, fan
  // numbers apart, are what they were, and every ball is assigned anew.
  std::vector<std::vector<TPoint>> later;
  for (size_t k = region + 1; k < ranges.size(); ++k) {
    std::vector<TPoint>& polygon = later.emplace_back();
    for (int t = ranges[k].first; t < ranges[k].second; ++t) polygon.push_back(FTriangles[t].P2);
  }
  FTriangles.DeleteFrom(ranges[region].first);
  for (const std::vector<TPoint>& polygon : later) FTriangles.AddFan(polygon);
  FTriangles.AssignBalls(FBalls.get());
  if (region < FRegionNames.size()) FRegionNames.erase(FRegionNames.begin() + static_cast<std::ptrdiff_t>(region));
}

std::vector<TRegionResult> TMeasurementSession::Regions(const TPerspectiveRun* perspective) const {
  const TRefBalls none;
  if (!FLineScale)
    return RegionResults(FTriangles, FBalls ? *FBalls : none, FRegionNames, perspective ? &perspective->Model : nullptr);
  std::vector<TRegionResult> regions = RegionResults(FTriangles, none, FRegionNames, nullptr);
  for (TRegionResult& r : regions) r.Perimeter = ScaledPerimeter(r.Polygon, FLineScale->Scale());
  return regions;
}

TMeasurementSession::TLength TMeasurementSession::MeasureLength(TPoint a, TPoint b, const TBallTable& table,
                                                               double settingFocal35, double commandLineFocal35) {
  TLength length;
  if (FLineScale) {
    length.Length = FLineScale->Units(std::hypot(double(b.X) - a.X, double(b.Y) - a.Y));
    return length;
  }
  if (!HasAcceptedBall()) throw EKorvellaError(kNoAcceptedBallMessage);
  FBalls->ApplyDiameters(table.Column(1));
  length.Ball = NearestBall({(a.X + b.X) / 2, (a.Y + b.Y) / 2}, FBalls.get());
  length.Length = std::hypot(double(b.X) - a.X, double(b.Y) - a.Y) * std::sqrt((*FBalls)[length.Ball].Scale);
  const TPerspectiveRun perspective = Perspective(settingFocal35, commandLineFocal35);
  if (perspective.Model.Valid()) length.Corrected = SurfaceLength(perspective.Model, a, b, length.CorrectedLength);
  return length;
}
