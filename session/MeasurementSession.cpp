#include "session/MeasurementSession.h"

#include <cmath>
#include <utility>

#include "camera/SurfacePerimeter.h"
#include "measurement/AreaCommand.h"
#include "measurement/FanPerimeter.h"
#include "measurement/Marking.h"
#include "measurement/NearestBall.h"
#include "platform/NumberText.h"
#include "regions/FlatScale.h"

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
  FDiameters.clear();
  FRefusals.clear();
  FExifFocal.reset();
  ForgetModel();
}

std::unique_ptr<TRefBalls> TMeasurementSession::TakeDetection(double offeredDiameter) {
  std::unique_ptr<TRefBalls> before = std::exchange(FBalls, std::make_unique<TRefBalls>(FObjects));
  FTriangles.AssignNewBalls(FBalls.get());
  FDiameters.assign(static_cast<size_t>(FBalls->Count()), 0);
  FRefusals.assign(FDiameters.size(), nullptr);
  ForgetModel();
  SetEveryDiameter(offeredDiameter);
  return before;
}

void TMeasurementSession::FitFlatBalls() {
  if (!FBalls) return;
  FitFlatDiameters(FUnmarked, *FBalls);
  ForgetModel();
}

bool TMeasurementSession::HasAcceptedBall() const {
  for (int i = 0; FBalls && i < FBalls->Count(); ++i)
    if ((*FBalls)[i].IsBall) return true;
  return false;
}

void TMeasurementSession::FillBallTable(TBallTable& table) const {
  if (!FBalls) return;
  table.SetRowCount(FBalls->Count() + 1);
  for (int i = 0; i < FBalls->Count(); ++i) {
    table.SetCell(0, i + 1, IntToStr(i + 1));
    if ((*FBalls)[i].IsBall) table.SetCell(1, i + 1, FloatToStr(Diameter(i)));
  }
}

bool TMeasurementSession::TakesDiameter(int ball) const {
  if (!FBalls || ball < 0 || ball >= FBalls->Count()) throw EListError(ball + 1);
  return (*FBalls)[ball].IsBall;
}

void TMeasurementSession::SetDiameter(int ball, double diameter) {
  if (!TakesDiameter(ball)) return;
  const size_t i = static_cast<size_t>(ball);
  FDiameters[i] = diameter;
  if (!IsValidDiameter(diameter)) {
    FRefusals[i] = std::make_exception_ptr(EKorvellaError(DiameterMessage(ball + 1, FloatToStr(diameter))));
    return;
  }
  FRefusals[i] = nullptr;
  if ((*FBalls)[ball].RealDiameter == diameter) return;
  FBalls->SetRealDiameter(ball, diameter);
  ForgetModel();
}

void TMeasurementSession::SetEveryDiameter(double diameter) {
  for (int i = 0; FBalls && i < FBalls->Count(); ++i) SetDiameter(i, diameter);
}

void TMeasurementSession::RefuseDiameter(int ball, std::exception_ptr why) {
  if (TakesDiameter(ball)) FRefusals[static_cast<size_t>(ball)] = std::move(why);
}

double TMeasurementSession::Diameter(int ball) const {
  return ball >= 0 && static_cast<size_t>(ball) < FDiameters.size() ? FDiameters[static_cast<size_t>(ball)] : 0;
}

void TMeasurementSession::CheckDiameters() const {
  for (const std::exception_ptr& why : FRefusals)
    if (why) std::rethrow_exception(why);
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

// Every vertex's mark, then the polygon closed over them, as the window's
// clicks draw it.
void DrawRegion(const std::vector<TPoint>& vertices, TBitmap& picture, TTriangles& triangles, const TRefBalls* balls) {
  for (const TPoint& v : vertices) DrawVertexMark(picture, v);
  CloseFan(vertices, picture, triangles, balls, false);
}

}  // namespace

void TMeasurementSession::CloseRegion(const std::vector<TPoint>& vertices, TBitmap& picture) {
  DrawRegion(vertices, picture, FTriangles, FBalls.get());
}

void TMeasurementSession::RedrawRegions(TBitmap& picture) const {
  TTriangles drawn;
  for (const std::vector<TPoint>& polygon : FTriangles.FanPolygons()) DrawRegion(polygon, picture, drawn, FBalls.get());
}

double TMeasurementSession::ComputeArea(TBitmap& picture) {
  if (FLineScale) return ScaleTrianglesBy(FTriangles, FLineScale->Scale());
  return ScaleTriangles(FBalls.get(), FTriangles, picture, [this] { CheckDiameters(); });
}

const TPerspectiveRun& TMeasurementSession::FittedModel(double settingFocal35, double commandLineFocal35) {
  if (FFitted && FFitted->SettingFocal35 == settingFocal35 && FFitted->CommandLineFocal35 == commandLineFocal35)
    return FFitted->Run;
  // The file is read once, and only when the command line leaves it a say.
  if (!FExifFocal && !(commandLineFocal35 > 0))
    FExifFocal = FPicturePath.empty() ? std::nullopt : FSources.ExifFocal(FPicturePath, FOrigWidth, FOrigHeight);
  const TFocalLength focal = ChooseFocalLength(FExifFocal.value_or(std::nullopt), FOrigWidth, FOrigHeight,
                                               settingFocal35, commandLineFocal35);
  const TRefBalls none;
  FFitted = TFittedModel{settingFocal35, commandLineFocal35,
                         FitPerspective(focal, FObjects, FBalls ? *FBalls : none, FOrigWidth, FOrigHeight, &FUnmarked,
                                        FSources.FitModel)};
  return FFitted->Run;
}

TPerspectiveRun TMeasurementSession::Perspective(double settingFocal35, double commandLineFocal35) {
  if (FLineScale) return {};
  return MeasureOnModel(FittedModel(settingFocal35, commandLineFocal35), FTriangles);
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

TMeasurementSession::TLength TMeasurementSession::MeasureLength(TPoint a, TPoint b, double settingFocal35,
                                                               double commandLineFocal35) {
  TLength length;
  if (FLineScale) {
    length.Length = FLineScale->Units(std::hypot(double(b.X) - a.X, double(b.Y) - a.Y));
    return length;
  }
  if (!HasAcceptedBall()) throw EKorvellaError(kNoAcceptedBallMessage);
  CheckDiameters();
  length.Ball = NearestBall({(a.X + b.X) / 2, (a.Y + b.Y) / 2}, FBalls.get());
  length.Length = std::hypot(double(b.X) - a.X, double(b.Y) - a.Y) * std::sqrt((*FBalls)[length.Ball].Scale);
  const TPerspectiveRun& model = FittedModel(settingFocal35, commandLineFocal35);
  if (model.Model.Valid()) length.Corrected = SurfaceLength(model.Model, a, b, length.CorrectedLength);
  return length;
}
