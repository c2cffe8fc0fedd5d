// Error of the area command's total and of the perspective-corrected total
// against the true area of the clicked outline. First the plain renders by
// tilt (2400 x 1600, 30 mm in 35 mm terms, 10 mm balls, 330 mm away), then
// photos under real light (ray-cast balls, sky and lamp with soft shadows,
// blur, gamma, noise; 3000 x 2000, 7.5 mm balls) over tilt, distance, lens,
// ball count, lamp and the leaf's place, with and without a known focal
// length. Arguments: "plain" or "lit" runs only that table; "lit scales"
// finds the balls at every picture scale, as the program's default does.
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "BenchSupport.h"
#include "tools/photocheck/MeasurePhoto.h"

namespace {

void PlainTable() {
  std::printf("| tilt | balls | true area mm² | text total | corrected | corrected, outline pixels | tilt found | distance found | rim rms px |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const int balls : {6, 8})
    for (int tilt = 0; tilt <= 40; tilt += 5) {
      const TPhotoMeasurement m = MeasurePhoto(LeafPhoto(tilt, balls));
      double rms = 0;
      for (const TPerspectiveBall& b : m.Model.Balls) rms += b.Cone.RmsPixels * b.Cone.RmsPixels;
      rms = m.Model.Balls.empty() ? 0 : std::sqrt(rms / m.Model.Balls.size());
      std::printf("| %d° | %d/%d | %.1f | %+.2f %% | %+.2f %% | %+.2f %% | %.2f° | %.1f mm | %.2f |\n", tilt, m.AcceptedBalls, balls,
                  m.TrueArea, 100 * m.TextError(), 100 * m.CorrectedError(), 100 * m.PixelCorrectedError(),
                  m.Model.Valid() ? m.Model.Plane.TiltDegrees() : NAN,
                  m.Model.Valid() ? m.Model.Plane.AxisDistance() : NAN, rms);
      std::fflush(stdout);
    }
}

struct TLitCase {
  const char* Name;
  TScenePlan Plan;
  TLighting Light;
  bool FocalKnown = true;
};

TLighting Soft(double elevation, double radius) {
  TLighting light = LampLight(elevation);
  light.LampRadius = radius;
  return light;
}

// The detection finds balls of up to 20 halved pixels radius: the picture
// is sized (1200 to 4000 pixels wide) for balls of about 50 loaded pixels.
TScenePlan Plan(double tilt, double distance = 400, double focal35 = 35, int balls = 7, bool beside = false) {
  TScenePlan plan;
  const double focalPixels = focal35 * std::hypot(3000.0, 2000.0) / std::hypot(36.0, 24.0);
  const double diameter = focalPixels * plan.BallDiameter / distance;
  plan.Width = 2 * int(std::clamp(1500 * 50 / diameter, 600.0, 2000.0));
  plan.Height = plan.Width * 2 / 3;
  plan.Tilt = tilt;
  plan.Distance = distance;
  plan.Focal35 = focal35;
  plan.Balls = balls;
  plan.Beside = beside;
  return plan;
}

const TLitCase kLitCases[] = {
    {"evenly lit", Plan(25), EvenLight()},
    {"soft shadows", Plan(25), Soft(60, 8)},
    {"tilt 0°", Plan(0), Soft(60, 8)},
    {"tilt 20°", Plan(20), Soft(60, 8)},
    {"tilt 40°", Plan(40), Soft(60, 8)},
    {"200 mm away", Plan(25, 200), Soft(60, 8)},
    {"800 mm away", Plan(25, 800), Soft(60, 8)},
    {"24 mm lens", Plan(25, 400, 24), Soft(60, 8)},
    {"30 mm lens", Plan(25, 400, 30), Soft(60, 8)},
    {"85 mm lens", Plan(25, 400, 85), Soft(60, 8)},
    {"4 balls", Plan(25, 400, 35, 4), Soft(60, 8)},
    {"10 balls", Plan(25, 400, 35, 10), Soft(60, 8)},
    {"leaf beside the balls", Plan(25, 400, 35, 7, true), Soft(60, 8)},
    {"leaf beside, tilt 40°", Plan(40, 400, 35, 8, true), Soft(60, 8)},
    {"side lamp 60°", Plan(25), LampLight(60)},
    {"side lamp 40°", Plan(25), LampLight(40)},
    {"side lamp 60°, tilt 40°, 800 mm", Plan(40, 800), LampLight(60)},
    {"no focal length, evenly lit", Plan(25), EvenLight(), false},
    {"no focal length, 6 balls", Plan(20, 400, 35, 6), EvenLight(), false},
    {"no focal length, 24 mm, tilt 0°", Plan(0, 400, 24, 8), EvenLight(), false},
    {"no focal length, 85 mm", Plan(25, 400, 85, 8), EvenLight(), false},
    {"no focal length, side lamp 60°", Plan(25, 400, 35, 8), LampLight(60), false},
};

std::string Refusal(const TPhotoMeasurement& m) {
  if (m.AcceptedBalls == 0) return "no ball accepted";
  switch (m.Model.Fault) {
    case TPerspectiveFault::NoFocalLength: return "refused: no focal length";
    case TPerspectiveFault::TooFewBalls: return "refused: too few balls";
    case TPerspectiveFault::OnOneLine: return "refused: balls on a line";
    case TPerspectiveFault::BeyondHorizon: return "refused: beyond the horizon";
    case TPerspectiveFault::None: break;
  }
  return "";
}

void LitTable(bool scaleSearch) {
  std::printf("\n| scene | balls used/found/placed | true area mm² | text total | corrected | error bar | "
              "tilt true / found | distance true / found | focal mm true / used |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const TLitCase& c : kLitCases) {
    const TCameraPhoto photo = PlannedPhoto(c.Plan);
    const TPhotoMeasurement m = MeasurePhoto(photo, c.FocalKnown ? 0 : -1, &c.Light, scaleSearch);
    int used = 0;
    for (const TPerspectiveBall& b : m.Model.Balls) used += b.Used;
    const double focal35 = m.Model.Camera.F * std::hypot(36.0, 24.0) / std::hypot(double(photo.Width), double(photo.Height));
    const std::string corrected = m.Model.Valid() ? std::to_string(m.CorrectedTotal) : Refusal(m);
    std::printf("| %s | %d/%d/%d | %.1f | %.1f (%+.2f %%) | %s (%+.2f %%) | ± %.2f %% | %.0f° / %.1f° | %.0f / %.1f mm | %.0f / %.1f |\n",
                c.Name, used, m.AcceptedBalls, c.Plan.Balls, m.TrueArea, m.TextTotal, 100 * m.TextError(),
                corrected.c_str(), m.Model.Valid() ? 100 * m.CorrectedError() : NAN, 100 * m.Uncertainty, c.Plan.Tilt,
                m.Model.Valid() ? m.Model.Plane.TiltDegrees() : NAN, c.Plan.Distance,
                m.Model.Valid() ? m.Model.Plane.AxisDistance() : NAN, c.Plan.Focal35, focal35);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenUnlessDisplayed();
  // The detection writes numbers into the picture, which needs fonts.
  QGuiApplication app(argc, argv);
  const char* only = argc > 1 ? argv[1] : "";
  if (std::strcmp(only, "lit") != 0) PlainTable();
  if (std::strcmp(only, "plain") != 0) LitTable(argc > 2 && std::strcmp(argv[2], "scales") == 0);
}
