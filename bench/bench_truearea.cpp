// Error of the area command's total and of the perspective-corrected total
// against the true area of the clicked outline. First the plain renders by
// tilt (2400 x 1600, 30 mm in 35 mm terms, 10 mm balls, 330 mm away), then
// photos under real light (ray-cast balls, sky and lamp with soft shadows,
// blur, gamma, noise; 3000 x 2000, 7.5 mm balls) over tilt, distance, lens,
// ball count, lamp and the leaf's place, with and without a known focal
// length. Arguments: "plain" or "lit" runs only that table; "lit scales"
// finds the balls at every picture scale, as the program's default does;
// a further argument runs only the scenes whose name holds it;
// "rims [scene]" tells per ball how far its rim lies off the true outline;
// "sharpness" measures one evenly lit scene rendered perfectly sharp and
// blurred up to 2.5 px, stored linear and gamma-encoded, with and without noise.
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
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
    {"no focal length, tilt 40°, soft shadows", Plan(40, 400, 35, 8), Soft(60, 8), false},
    {"no focal length, 85 mm, soft shadows", Plan(25, 400, 85, 8), Soft(60, 8), false},
    {"no focal length, 800 mm, 10 balls", Plan(25, 800, 35, 10), EvenLight(), false},
};

std::string Refusal(const TPhotoMeasurement& m) {
  if (m.AcceptedBalls == 0) return "no ball accepted";
  switch (m.Model.Fault) {
    case TPerspectiveFault::NoFocalLength:
      return m.Model.BallFocal.F > 0 ? "refused: the balls' focal length too uncertain" : "refused: no focal length";
    case TPerspectiveFault::TooFewBalls: return "refused: too few balls";
    case TPerspectiveFault::OnOneLine: return "refused: balls on a line";
    case TPerspectiveFault::BeyondHorizon: return "refused: beyond the horizon";
    case TPerspectiveFault::FocalOutOfRange: return "refused: focal length out of range";
    case TPerspectiveFault::None: break;
  }
  return "";
}

void LitTable(bool scaleSearch, const char* only) {
  std::printf("\n| scene | balls used/found/placed | true area mm² | text total | corrected | error bar | "
              "tilt true / found | distance true / found | focal mm true / used | balls' focal ± |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const TLitCase& c : kLitCases) {
    if (only && !std::strstr(c.Name, only)) continue;
    const TCameraPhoto photo = PlannedPhoto(c.Plan);
    const TPhotoMeasurement m = MeasurePhoto(photo, c.FocalKnown ? 0 : -1, &c.Light, scaleSearch);
    int used = 0;
    for (const TPerspectiveBall& b : m.Model.Balls) used += b.Used;
    const double focal35 = m.Model.Camera.F * std::hypot(36.0, 24.0) / std::hypot(double(photo.Width), double(photo.Height));
    const std::string corrected = m.Model.Valid() ? std::to_string(m.CorrectedTotal) : Refusal(m);
    std::printf("| %s | %d/%d/%d | %.1f | %.1f (%+.2f %%) | %s (%+.2f %%) | ± %.2f %% | %.0f° / %.1f° | %.0f / %.1f mm | %.0f / %.1f | %.1f %% |\n",
                c.Name, used, m.AcceptedBalls, c.Plan.Balls, m.TrueArea, m.TextTotal, 100 * m.TextError(),
                corrected.c_str(), m.Model.Valid() ? 100 * m.CorrectedError() : NAN, 100 * m.Uncertainty, c.Plan.Tilt,
                m.Model.Valid() ? m.Model.Plane.TiltDegrees() : NAN, c.Plan.Distance,
                m.Model.Valid() ? m.Model.Plane.AxisDistance() : NAN, c.Plan.Focal35, focal35,
                100 * m.Model.BallFocal.Error);
    std::fflush(stdout);
  }
}

// The rim fit across sharpness: the "evenly lit" scene blurred by sigma
// (loaded pixels), stored with the gamma, noisy or not.
void SharpnessTable() {
  std::printf("\n| blur px | gamma | noise | balls used/found | corrected | error bar | inside |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|:-:|\n");
  for (const double gamma : {1.0, 2.2})
    for (const double noise : {0.0, 1.5})
      for (const double blur : {0.0, 0.5, 1.0, 1.5, 2.0, 2.5}) {
        TLighting light = EvenLight();
        light.Gamma = gamma, light.Noise = noise, light.BlurSigma = blur;
        const TPhotoMeasurement m = MeasurePhoto(PlannedPhoto(Plan(25)), 0, &light);
        int used = 0;
        for (const TPerspectiveBall& b : m.Model.Balls) used += b.Used;
        const double error = m.Model.Valid() ? 100 * m.CorrectedError() : NAN;
        std::printf("| %.1f | %.1f | %.1f | %d/%d | %+.2f %% | ± %.2f %% | %s |\n", blur, gamma, noise, used,
                    m.AcceptedBalls, error, 100 * m.Uncertainty, std::abs(error) <= 100 * m.Uncertainty ? "yes" : "NO");
        std::fflush(stdout);
      }
}

// The true cone of each ball of the photo, camera space.
std::vector<TBallCone> TrueCones(const TCameraPhoto& photo) {
  const TFrame frame = FrameOf(photo);
  std::vector<TBallCone> cones;
  for (const TSurfacePoint& p : photo.Balls) {
    const V3 c = Add(Add(Add(frame.Origin, Mul(p.S, frame.E1)), Mul(p.T, frame.E2)), Mul(photo.BallDiameter / 2, frame.Normal));
    TBallCone cone;
    cone.Axis = Unit(TVec3{c.x, c.y, c.z});
    cone.HalfAngle = std::asin(photo.BallDiameter / 2 / std::sqrt(Dot3(c, c)));
    cones.push_back(cone);
  }
  return cones;
}

// Per ball: how far its rim places lie outside the true outline (loaded
// pixels), on average and in eight directions from the ball's middle, and
// its fitted diameter against the true one. Shows where a bias in the area
// comes from.
void RimTable(const TLitCase& c) {
  const TCameraPhoto photo = PlannedPhoto(c.Plan);
  const TPhotoMeasurement m = MeasurePhoto(photo, 0, &c.Light);
  const TCamera camera = TCamera::FromFocal35(photo.Focal35, photo.Width, photo.Height);
  const std::vector<TBallCone> truth = TrueCones(photo);
  std::printf("\n%s: corrected %+.2f %%\n| row | mean px | E | SE | S | SW | W | NW | N | NE | diameter |\n", c.Name,
              100 * m.CorrectedError());
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const TBallOutline& o : m.Model.Outlines) {
    if (o.Places.empty()) continue;
    const std::vector<TVec3> rays = PlaceRays(o.Places, camera);
    TVec3 mean;
    for (const TVec3& r : rays) mean = mean + r;
    const TBallCone* nearest = nullptr;
    for (const TBallCone& t : truth)
      if (!nearest || Dot(t.Axis, Unit(mean)) > Dot(nearest->Axis, Unit(mean))) nearest = &t;
    double sum = 0, sector[8] = {}, count[8] = {};
    TSubPixel middle;
    for (const TSubPixel& p : o.Places) middle.X += p.X / o.Places.size(), middle.Y += p.Y / o.Places.size();
    for (size_t i = 0; i < rays.size(); ++i) {
      const double off = OffsetPixels(*nearest, rays[i], camera.F);
      sum += off;
      const double a = std::atan2(o.Places[i].Y - middle.Y, o.Places[i].X - middle.X);
      const int k = (int(std::lround(a / (std::numbers::pi / 4))) + 8) % 8;
      sector[k] += off, count[k] += 1;
    }
    double diameter = NAN;
    for (const TPerspectiveBall& b : m.Model.Balls)
      if (b.Row == o.Row) diameter = b.Cone.PixelDiameter(camera.F) / nearest->PixelDiameter(camera.F) - 1;
    std::printf("| %d | %+.3f |", o.Row, sum / rays.size());
    for (int k = 0; k < 8; ++k) std::printf(" %+.2f |", count[k] ? sector[k] / count[k] : NAN);
    std::printf(" %+.2f %% |\n", 100 * diameter);
  }
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenUnlessDisplayed();
  // The detection writes numbers into the picture, which needs fonts.
  QGuiApplication app(argc, argv);
  const char* only = argc > 1 ? argv[1] : "";
  if (std::strcmp(only, "rims") == 0) {
    for (const TLitCase& c : kLitCases)
      if (argc <= 2 || std::strstr(c.Name, argv[2])) RimTable(c);
    return 0;
  }
  if (std::strcmp(only, "sharpness") == 0) {
    SharpnessTable();
    return 0;
  }
  if (std::strcmp(only, "lit") != 0) PlainTable();
  const bool scales = argc > 2 && std::strcmp(argv[2], "scales") == 0;
  if (std::strcmp(only, "plain") != 0) LitTable(scales, argc > (scales ? 3 : 2) ? argv[scales ? 3 : 2] : nullptr);
}
