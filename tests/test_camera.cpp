// The perspective model: cone fits of ball outlines, the surface plane, real
// triangle areas, focal lengths from EXIF and settings, and whole camera
// photos measured end to end against the true area of the clicked outline.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <numbers>

#include "SettingsFixture.h"
#include "camera/FocalRange.h"
#include "camera/RimProfile.h"
#include "reference/RimProfile.h"
#include "TestSupport.h"
#include "camera/TrueAreaRun.h"
#include "settings/Settings.h"
#include "platform/NumberText.h"
#include "tools/photocheck/ExifJpeg.h"
#include "tools/photocheck/MeasurePhoto.h"

namespace {

constexpr double kPi = std::numbers::pi;
const TCamera kCamera = TCamera::FromFocal35(30, 2400, 1600);  // F = 2000

// Places (halved picture) on the exact outline of a sphere of radius r at
// centre c, n of them around the cone of grazing rays.
std::vector<TSubPixel> SphereOutline(TVec3 c, double r, int n) {
  const TVec3 axis = Unit(c);
  const double half = std::asin(r / Length(c));
  const TVec3 e1 = Unit(Cross(axis, TVec3{0, 1, 0})), e2 = Cross(axis, e1);
  std::vector<TSubPixel> places;
  for (int k = 0; k < n; ++k) {
    const double phi = 2 * kPi * k / n;
    const TVec3 ray = std::cos(half) * axis + std::sin(half) * (std::cos(phi) * e1 + std::sin(phi) * e2);
    const double u = kCamera.CX + kCamera.F * ray.X / ray.Z, v = kCamera.CY + kCamera.F * ray.Y / ray.Z;
    places.push_back({(u - 0.5) / 2, (v - 0.5) / 2});
  }
  return places;
}

void ExpectNear(TVec3 a, TVec3 b, double tolerance) {
  EXPECT_NEAR(a.X, b.X, tolerance);
  EXPECT_NEAR(a.Y, b.Y, tolerance);
  EXPECT_NEAR(a.Z, b.Z, tolerance);
}

}  // namespace

// ------------------------------------------------------------------ camera

TEST(PerspectiveCamera, FocalByTheDiagonalInEveryOrientation) {
  EXPECT_NEAR(kCamera.F, 2000, 1e-9);  // 30 mm x 2400 / 36 on a 3:2 picture
  EXPECT_NEAR(TCamera::FromFocal35(30, 1600, 2400).F, 2000, 1e-9);
  EXPECT_NEAR(TCamera::FromFocal35(26, 4000, 3000).F, 26 * 5000 / std::hypot(36.0, 24.0), 1e-9);
  EXPECT_EQ(kCamera.CX, 1199.5);
  EXPECT_EQ(kCamera.CY, 799.5);
  // Halved pixel (600, 400) is the block of loaded pixels 1200..1201, 800..801
  const TVec3 ray = kCamera.HalvedRay(TPoint{600, 400});
  EXPECT_NEAR(ray.X * kCamera.F, 1, 1e-12);
  EXPECT_NEAR(ray.Y * kCamera.F, 1, 1e-12);
}

// ------------------------------------------------------------------ one ball

TEST(PerspectiveBallCone, FindsTheCentreOfAnExactOutlineAnywhereInThePicture) {
  const struct {
    TVec3 Centre;
    double Radius;
  } cases[] = {{{0, 0, 330}, 5}, {{120, -80, 300}, 5}, {{-150, 95, 410}, 8}, {{60, 70, 250}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Centre.X);
    const auto cone = FitBallCone(SphereOutline(c.Centre, c.Radius, 90), kCamera);
    ASSERT_TRUE(cone);
    ExpectNear(cone->Centre(c.Radius), c.Centre, 1e-6 * c.Centre.Z);
    EXPECT_LT(cone->RmsPixels, 1e-6);
    // Across the direction to the picture centre the outline spans about 2 F R / Z
    EXPECT_NEAR(cone->PixelDiameter(kCamera.F), 2 * kCamera.F * c.Radius / c.Centre.Z,
                0.01 * kCamera.F * c.Radius / c.Centre.Z);
  }
}

TEST(PerspectiveBallCone, StraysLeftOutAndRingsTooSmallRefused) {
  const TVec3 centre{100, 50, 330};
  std::vector<TSubPixel> outline = SphereOutline(centre, 5, 80);
  const TSubPixel first = outline[0];
  outline.push_back({first.X + 6, first.Y + 6});  // a touching edge's pixels
  outline.push_back({first.X + 7, first.Y + 5});
  const auto cone = FitBallCone(outline, kCamera);
  ASSERT_TRUE(cone);
  EXPECT_EQ(cone->Pixels, 80);
  ExpectNear(cone->Centre(5), centre, 1e-6 * 330);
  EXPECT_FALSE(FitBallCone(SphereOutline(centre, 5, 7), kCamera));
  EXPECT_FALSE(FitBallCone(SphereOutline(centre, 5, 40), TCamera{}));
  EXPECT_FALSE(FitBallCone(std::vector<TSubPixel>(20, first), kCamera));
}

// A third of the outline runs round a touching shadow, well outside the
// ball: the cone still fits the ball's part alone. An outline of no sphere
// (two balls' halves) is fitted but not trusted.
TEST(PerspectiveBallCone, ShadowArcLeftOutAndAnOutlineOfNoBallNotTrusted) {
  const TVec3 centre{-120, 60, 380};
  std::vector<TSubPixel> outline = SphereOutline(centre, 5, 120);
  const TSubPixel middle{(kCamera.CX + kCamera.F * centre.X / centre.Z - 0.5) / 2,
                         (kCamera.CY + kCamera.F * centre.Y / centre.Z - 0.5) / 2};
  for (size_t k = 0; k < outline.size() / 3; ++k) {
    TSubPixel& p = outline[k];
    p = {middle.X + 1.4 * (p.X - middle.X), middle.Y + 1.4 * (p.Y - middle.Y)};
  }
  const auto cone = FitBallCone(outline, kCamera);
  ASSERT_TRUE(cone);
  EXPECT_EQ(cone->Pixels, 80);
  EXPECT_EQ(cone->Places, 120);
  ExpectNear(cone->Centre(5), centre, 1e-6 * centre.Z);
  EXPECT_TRUE(cone->Trusted());

  std::vector<TSubPixel> halves = SphereOutline({0, 0, 330}, 5, 60);
  const std::vector<TSubPixel> other = SphereOutline({0, 0, 330}, 7, 60);
  std::copy(other.begin() + 30, other.end(), halves.begin() + 30);
  const auto odd = FitBallCone(halves, kCamera);
  ASSERT_TRUE(odd);
  EXPECT_FALSE(odd->Trusted());
}

// ------------------------------------------------------------------ a rim's profile

namespace {

// A profile across a ball's rim as a halved 8-bit picture gives it, in
// linear light: the ball's level rising inward as a lit sphere's shading,
// the ground beyond, blurred, encoded, noisy and quantised.
struct TRimCase {
  double Rim, Radius, Blur, Ball, Shading, Ground, Noise;
  uint32_t Seed;
};

std::vector<double> RimProfileOf(const TRimCase& c, double step, int samples) {
  std::vector<double> light(samples);
  uint32_t state = c.Seed;
  for (int i = 0; i < samples; ++i) {
    const double s = i * step, z = (c.Rim - s) / c.Blur;
    const double inside = 0.5 * std::erfc(-z / std::numbers::sqrt2);
    const double shading = c.Shading * std::sqrt(std::max(0.0, 2 * (c.Rim - s + c.Blur) / c.Radius));
    state = state * 1664525u + 1013904223u;
    const double noise = c.Noise * (double(state >> 8) / (1 << 24) - 0.5);
    const double linear = c.Ground + inside * (c.Ball - c.Ground + shading);
    const double level = std::clamp(std::nearbyint(255 * std::pow(linear, 1 / 2.2) + noise), 0.0, 255.0);
    light[i] = std::pow(level / 255, 2.2);
  }
  return light;
}

}  // namespace

// The fit takes the shapes' tails, density and root rise from one table and
// encodes each fine point of the replay once: within a few thousandths of a
// pixel of what the plain fit gives, over found and refused rims, free and
// given blurs, guesses on and off the rim, and profiles too short or with no
// ball. The free fit without the replay's shift, which may end a round
// early, gives the same blur and contrast.
TEST(PerspectiveRimFit, AsAccurateAsThePlainFit) {
  const TRimCase cases[] = {
      {14, 20, 0.6, 0.7, 0.2, 0.08, 2, 1},   {10.3, 12, 0.9, 0.5, 0.4, 0.15, 4, 2},
      {21.7, 30, 0.3, 0.9, 0.05, 0.02, 1, 3}, {8.1, 9, 1.4, 0.35, 0.3, 0.2, 6, 4},
      {14, 20, 0.6, 0.1, 0, 0.4, 3, 5},      {14, 20, 0.6, 0.3, 0, 0.3, 8, 6},  // darker than the ground, none
      {3, 4, 0.5, 0.8, 0.1, 0.1, 2, 7},      {17.45, 25, 0.25, 0.6, 0.6, 0.05, 12, 8}};
  constexpr double kStep = 0.25, kGamma = 2.2;
  constexpr double kRimTolerance = 0.003, kBlurTolerance = 0.003, kContrastTolerance = 0.002;
  int found = 0, refused = 0;
  for (const TRimCase& c : cases)
    for (const int samples : {6, int((c.Rim + 6) / kStep)})
      for (const double off : {0.0, -0.6, 0.45})
        for (const double blur : {0.0, 0.4, c.Blur}) {
          SCOPED_TRACE(testing::Message() << "rim " << c.Rim << ", " << samples << " samples, guess off " << off
                                          << ", blur given " << blur);
          const std::vector<double> light = RimProfileOf(c, kStep, samples);
          const TRimFit fast = FitRim(light, kStep, c.Rim + off, c.Radius, kGamma, blur);
          const TRimFit plain = PlainFitRim(light, kStep, c.Rim + off, c.Radius, kGamma, blur);
          ASSERT_EQ(std::isfinite(fast.Rim), std::isfinite(plain.Rim));
          ++(std::isfinite(plain.Rim) ? found : refused);
          if (!std::isfinite(plain.Rim)) continue;
          EXPECT_NEAR(fast.Rim, plain.Rim, kRimTolerance);
          EXPECT_NEAR(fast.Blur, plain.Blur, kBlurTolerance);
          EXPECT_NEAR(fast.Contrast, plain.Contrast, kContrastTolerance * plain.Contrast);
          if (blur > 0) continue;
          const TRimFit shape = FitRimShape(light, kStep, c.Rim + off, c.Radius);
          ASSERT_TRUE(std::isfinite(shape.Rim));
          EXPECT_NEAR(shape.Blur, plain.Blur, kBlurTolerance);
          EXPECT_NEAR(shape.Contrast, plain.Contrast, kContrastTolerance * plain.Contrast);
        }
  // both outcomes compared, not only refusals
  EXPECT_GT(found, 20);
  EXPECT_GT(refused, 20);
}

// ------------------------------------------------------------------ the surface

namespace {

// Balls of radius r touching the plane through (0, 0, distance) with the
// given tilt about the x axis, at surface positions (s, t).
std::vector<TBallOnSurface> BallsOnTiltedPlane(double tiltDegrees, double distance, double r,
                                               const std::vector<std::pair<double, double>>& at) {
  const double t = tiltDegrees * kPi / 180;
  const TVec3 e1{1, 0, 0}, e2{0, std::cos(t), -std::sin(t)}, normal{0, -std::sin(t), -std::cos(t)};
  std::vector<TBallOnSurface> balls;
  for (const auto& [s, u] : at) balls.push_back({TVec3{0, 0, distance} + s * e1 + u * e2 + r * normal, r});
  return balls;
}

const std::vector<std::pair<double, double>> kSpots = {{-100, -60}, {90, -70}, {110, 50}, {-80, 65}, {0, 80}};

}  // namespace

TEST(PerspectiveSurface, TiltAndDistanceOfBallsOnAPlane) {
  for (const double tilt : {0.0, 15.0, 40.0}) {
    SCOPED_TRACE(tilt);
    const TSurfacePlane plane = FitSurfacePlane(BallsOnTiltedPlane(tilt, 330, 5, kSpots));
    ASSERT_EQ(plane.Fault, TPlaneFault::None);
    EXPECT_NEAR(plane.TiltDegrees(), tilt, 1e-9);
    EXPECT_NEAR(plane.AxisDistance(), 330, 1e-9);
    EXPECT_NEAR(plane.NormalDistance(), 330 * std::cos(tilt * kPi / 180), 1e-9);
    EXPECT_LT(plane.Normal.Z, 0);  // faces the camera
    for (const double h : plane.Heights) EXPECT_NEAR(h, 0, 1e-9);
  }
  // Balls of different sizes touch the same plane
  std::vector<TBallOnSurface> mixed = BallsOnTiltedPlane(25, 300, 5, kSpots);
  const std::vector<TBallOnSurface> big = BallsOnTiltedPlane(25, 300, 12, {{30, -20}, {-40, 10}});
  mixed.insert(mixed.end(), big.begin(), big.end());
  const TSurfacePlane plane = FitSurfacePlane(mixed);
  EXPECT_NEAR(plane.TiltDegrees(), 25, 1e-9);
  EXPECT_NEAR(plane.AxisDistance(), 300, 1e-9);
}

TEST(PerspectiveSurface, BallFarOffTheSurfaceLeftOutAndNamed) {
  std::vector<TBallOnSurface> balls = BallsOnTiltedPlane(20, 330, 5, kSpots);
  balls[2].Centre = balls[2].Centre + 12.0 * Unit(TVec3{0, -std::sin(20 * kPi / 180), -std::cos(20 * kPi / 180)});
  const TSurfacePlane plane = FitSurfacePlane(balls);
  ASSERT_EQ(plane.Fault, TPlaneFault::None);
  EXPECT_EQ(plane.Used, (std::vector<bool>{true, true, false, true, true}));
  EXPECT_NEAR(plane.Heights[2], 12, 1e-6);
  EXPECT_NEAR(plane.TiltDegrees(), 20, 1e-9);
  // A ball a little off (noise) stays in
  balls = BallsOnTiltedPlane(20, 330, 5, kSpots);
  balls[2].Centre.Z += 2;
  EXPECT_EQ(FitSurfacePlane(balls).Used, std::vector<bool>(5, true));
}

// Two of seven balls far off, one above and one below, on the same side of
// the picture: the plane is the other five's and names exactly the two.
TEST(PerspectiveSurface, TwoBadBallsCannotPullThePlane) {
  std::vector<std::pair<double, double>> spots = kSpots;
  spots.push_back({-60, -20});
  spots.push_back({40, 20});
  std::vector<TBallOnSurface> balls = BallsOnTiltedPlane(30, 400, 4, spots);
  const TVec3 up = Unit(TVec3{0, -std::sin(30 * kPi / 180), -std::cos(30 * kPi / 180)});
  balls[1].Centre = balls[1].Centre + 25.0 * up;
  balls[2].Centre = balls[2].Centre - 30.0 * up;
  const TSurfacePlane plane = FitSurfacePlane(balls);
  ASSERT_EQ(plane.Fault, TPlaneFault::None);
  EXPECT_EQ(plane.Used, (std::vector<bool>{true, false, false, true, true, true, true}));
  EXPECT_NEAR(plane.TiltDegrees(), 30, 1e-9);
  EXPECT_NEAR(plane.AxisDistance(), 400, 1e-9);
}

TEST(PerspectiveSurface, TooFewBallsOrBallsOnOneLineGiveNoPlane) {
  EXPECT_EQ(FitSurfacePlane(BallsOnTiltedPlane(10, 330, 5, {{0, 0}, {50, 50}})).Fault, TPlaneFault::TooFewBalls);
  EXPECT_EQ(FitSurfacePlane(BallsOnTiltedPlane(10, 330, 5, {{0, 0}, {50, 50}, {100, 101}})).Fault,
            TPlaneFault::OnOneLine);
  EXPECT_EQ(FitSurfacePlane(BallsOnTiltedPlane(10, 330, 5, {{-100, 0}, {0, 4}, {100, 0}})).Fault,
            TPlaneFault::OnOneLine);  // across the line less than a ball's diameter
  EXPECT_EQ(FitSurfacePlane(BallsOnTiltedPlane(10, 330, 5, {{-100, 0}, {0, 30}, {100, 0}})).Fault,
            TPlaneFault::None);
}

// ------------------------------------------------------------------ areas

TEST(PerspectiveArea, TriangleAreasOnTheSurfaceKeepThePicturesTurn) {
  TPerspective model;
  model.Fault = TPerspectiveFault::None;
  model.Camera = kCamera;
  model.Plane.Normal = {0, 0, -1};
  model.Plane.Offset = -400;  // straight down from 400 mm: 1 halved pixel = 2 x 400 / 2000 mm
  const TTriangle clockwise({100, 100}, {200, 100}, {100, 300});
  double area = 0;
  ASSERT_TRUE(SurfaceTriangleArea(model, clockwise, area));
  EXPECT_NEAR(area, 10000 * 0.4 * 0.4, 1e-9);
  ASSERT_TRUE(SurfaceTriangleArea(model, TTriangle({100, 100}, {100, 300}, {200, 100}), area));
  EXPECT_NEAR(area, -1600, 1e-9);
  TTriangles fan;
  fan.Add(std::make_unique<TTriangle>(clockwise));
  fan.Add(std::make_unique<TTriangle>(TTriangle({100, 100}, {100, 300}, {200, 100})));
  EXPECT_NEAR(CorrectedTotal(model, fan), 3200, 1e-9);  // lone triangles count as they turn
  // A concave polygon's fan, its centre outside: the polygon's area, either way round
  std::vector<TPoint> arrow = {{100, 100}, {400, 100}, {400, 400}, {300, 400}, {300, 150}, {100, 150}};
  for (int turn = 0; turn < 2; ++turn) {
    TTriangles arrowFan;
    arrowFan.AddFan(arrow);
    EXPECT_NEAR(CorrectedTotal(model, arrowFan), (300 * 50 + 100 * 250) * 0.16, 1e-6);
    std::reverse(arrow.begin(), arrow.end());
  }
  // Tilted 70° about x: rows toward the top recede; row 0 lies beyond the horizon
  const double t = 70 * kPi / 180;
  model.Plane.Normal = {0, -std::sin(t), -std::cos(t)};
  model.Plane.Offset = -400 * std::cos(t);
  fan.Add(std::make_unique<TTriangle>(TTriangle({600, 100}, {700, 0}, {600, 300})));
  EXPECT_FALSE(SurfaceTriangleArea(model, fan[2], area));
  EXPECT_EQ(CorrectedTotal(model, fan), 0);
  EXPECT_EQ(model.Fault, TPerspectiveFault::BeyondHorizon);
}

// ------------------------------------------------------------------ focal length

namespace {

// A small JPEG picture with the EXIF entries.
void WriteExifFile(const std::string& path, const std::vector<TExifValue>& entries) {
  QImage picture(16, 16, QImage::Format_RGB888);
  picture.fill(Qt::gray);
  ASSERT_TRUE(WriteExifJpeg(path, picture, entries));
}

}  // namespace

class PerspectiveFocal : public OwnSettingsTest {
 protected:
  // As the window and the command line resolve it: the setting read now.
  static TFocalLength Resolve(const std::string& path, int32_t w, int32_t h, double commandLine = 0) {
    return ResolveFocalLength(path, w, h, ReadSettings().FocalLength35, commandLine);
  }
};

// A value typed on the command line wins, also over a wrong EXIF entry; then
// the picture's EXIF data, then the setting.
TEST_F(PerspectiveFocal, CommandLineThenExifThenSetting) {
  const std::string plain = Dir + "/plain.bmp", with35 = Dir + "/f35.jpg", withSensor = Dir + "/sensor.jpg";
  std::ofstream(plain) << "BM";
  WriteExifFile(with35, {{EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, EXIF_FORMAT_SHORT, 28},
                         {EXIF_TAG_FOCAL_LENGTH, EXIF_FORMAT_RATIONAL, 4.25}});
  // 6.4 mm lens, 250 pixels per mm on a 4000 x 3000 sensor, picture scaled to 2000 x 1500
  WriteExifFile(withSensor, {{EXIF_TAG_FOCAL_LENGTH, EXIF_FORMAT_RATIONAL, 6.4},
                             {EXIF_TAG_FOCAL_PLANE_X_RESOLUTION, EXIF_FORMAT_RATIONAL, 2500},
                             {EXIF_TAG_FOCAL_PLANE_RESOLUTION_UNIT, EXIF_FORMAT_SHORT, 3},
                             {EXIF_TAG_PIXEL_X_DIMENSION, EXIF_FORMAT_LONG, 4000},
                             {EXIF_TAG_PIXEL_Y_DIMENSION, EXIF_FORMAT_SHORT, 3000}});
  TFocalLength f = Resolve(with35, 2400, 1600, 50);
  EXPECT_EQ(f.Source, TFocalSource::CommandLine);
  EXPECT_EQ(f.Focal35, 50);
  f = Resolve(with35, 2400, 1600);
  EXPECT_EQ(f.Source, TFocalSource::Exif);
  EXPECT_EQ(f.Focal35, 28);
  EXPECT_NEAR(f.Pixels, 28 * 2400 / 36.0, 1e-9);
  f = Resolve(withSensor, 2000, 1500);
  EXPECT_EQ(f.Source, TFocalSource::Exif);
  EXPECT_NEAR(f.Pixels, 6.4 * 250 / 2, 1e-9);
  EXPECT_EQ(Resolve(plain, 2400, 1600).Source, TFocalSource::None);
  f = Resolve(plain, 2400, 1600, 50);
  EXPECT_EQ(f.Source, TFocalSource::CommandLine);
  EXPECT_NEAR(f.Pixels, 50 * 2400 / 36.0, 1e-9);
  WriteSettings("[camera]\nfocallength35mm=24,5\n");
  EXPECT_EQ(Resolve(plain, 2400, 1600, 50).Source, TFocalSource::CommandLine);
  f = Resolve(plain, 2400, 1600);
  EXPECT_EQ(f.Source, TFocalSource::Settings);
  EXPECT_EQ(f.Focal35, 24.5);
  EXPECT_EQ(Resolve(with35, 2400, 1600).Source, TFocalSource::Exif);
  EXPECT_EQ(Resolve(Dir + "/missing.jpg", 2400, 1600).Source, TFocalSource::Settings);
}

// Exact outlines of six balls spread over the picture give the focal length
// they were made with; fewer than three balls, or balls all near the
// picture's centre (outlines hardly stretched), give none.
TEST(PerspectiveBallFocal, FocalLengthFromTheBallsOutlines) {
  std::vector<std::vector<TSubPixel>> outlines;
  for (const TVec3 c : {TVec3{-150, -90, 400}, TVec3{150, -95, 420}, TVec3{160, 90, 380}, TVec3{-140, 100, 390},
                        TVec3{0, -100, 410}, TVec3{10, 95, 395}})
    outlines.push_back(SphereOutline(c, 4, 100));
  TCamera unknown = kCamera;
  unknown.F = 0;
  const TBallFocal focal = FocalFromBalls(outlines, unknown);
  EXPECT_NEAR(focal.F, kCamera.F, 0.002 * kCamera.F);
  EXPECT_LT(focal.Error, 0.01);
  outlines.resize(2);
  EXPECT_EQ(FocalFromBalls(outlines, unknown).F, 0);
}

// What no camera has is refused, named with its value and source, before
// any model is built; a setting that is no number is said, not skipped.
TEST_F(PerspectiveFocal, AbsurdFocalLengthsAreRefusedNamingTheirSource) {
  const std::string plain = Dir + "/plain.bmp", absurd = Dir + "/absurd.jpg";
  std::ofstream(plain) << "BM";
  WriteExifFile(absurd, {{EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, EXIF_FORMAT_SHORT, 65535}});
  struct Case {
    std::string picture, setting;
    double commandLine;
    std::string reason;  // empty: usable
  };
  const Case cases[] = {
      {absurd, "", 0, "die Brennweite 65535 mm (Kleinbild) aus den EXIF-Daten des Bildes liegt außerhalb"},
      {plain, "", 1, "die Brennweite 1 mm (Kleinbild) von der Befehlszeile (--focal-35mm) liegt außerhalb"},
      {plain, "7.9", 0, "die Brennweite 7.9 mm (Kleinbild) aus der Einstellung \"FocalLength35mm\""},
      {plain, "2000.5", 0, "aus der Einstellung"},
      {plain, "inf", 50, ""},  // noted, then the command line's value
      {plain, "8", 0, ""},
      {plain, "2000", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting + " " + std::to_string(c.commandLine));
    WriteSettings(c.setting.empty() ? "" : "[Camera]\nFocalLength35mm=" + c.setting + "\n");
    const TPerspectiveRun run = RunPerspective({}, TRefBalls(), TTriangles(), c.picture, 2400, 1600, nullptr,
                                               ReadSettings().FocalLength35, c.commandLine);
    const std::optional<std::string> reason = FocalOutOfRange(run.Focal);
    if (c.reason.empty()) {
      EXPECT_FALSE(reason) << *reason;
      EXPECT_NE(run.Model.Fault, TPerspectiveFault::FocalOutOfRange);
      continue;
    }
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
    EXPECT_NE(reason->find("(8 bis 2000 mm)"), std::string::npos) << *reason;
    EXPECT_EQ(run.Model.Fault, TPerspectiveFault::FocalOutOfRange);  // not "too few balls"
    EXPECT_EQ(PerspectiveLine(run, "mm"), "Perspektivisch korrigiert: nicht möglich, " + *reason);
  }
  for (const char* text : {"nan", "inf", "-5", "1e309", "30 mm", "0"}) {
    SCOPED_TRACE(text);
    std::string note;
    EXPECT_EQ(FocalSettingValue(std::string(text), note), 0);
    EXPECT_NE(note.find(std::string("(\"") + text + "\") und bleibt unbeachtet"), std::string::npos) << note;
  }
  std::string note = "old";
  EXPECT_EQ(FocalSettingValue(std::string("30"), note), 30);
  EXPECT_TRUE(note.empty());
  EXPECT_EQ(FocalSettingValue(std::nullopt, note), 0);
  EXPECT_TRUE(note.empty());
}

// ------------------------------------------------------------------ whole photos

// Photos 330 mm away at 30 mm (35 mm terms), 10 mm balls around a leaf: the
// corrected total within 2 % at every tilt, 1 % straight down, where the
// area command's total is off by 4 to 24 %.
TEST(PerspectivePhotos, CorrectedTotalWithinTwoPercentAtEveryTilt) {
  const struct {
    double Tilt, Azimuth;
    int Balls;
    double Tolerance;
  } cases[] = {{0, 0, 8, 0.01}, {0, 0, 6, 0.01}, {10, 0, 7, 0.02}, {20, 0, 8, 0.02},
               {30, 0, 6, 0.02}, {30, 45, 8, 0.02}, {40, 0, 8, 0.02}, {35, 120, 7, 0.02}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Tilt << "° toward " << c.Azimuth << "°, " << c.Balls << " balls");
    const TPhotoMeasurement m = MeasurePhoto(LeafPhoto(c.Tilt, c.Balls, c.Azimuth));
    ASSERT_EQ(m.AcceptedBalls, c.Balls);
    ASSERT_TRUE(m.Model.Valid());
    EXPECT_LT(std::abs(m.CorrectedError()), c.Tolerance) << m.CorrectedError();
    EXPECT_LT(std::abs(m.CorrectedError()), std::abs(m.TextError()));
    EXPECT_NEAR(m.Model.Plane.TiltDegrees(), c.Tilt, 1);
    EXPECT_NEAR(m.Model.Plane.AxisDistance(), 330, 3.3);
    EXPECT_TRUE(m.Model.OffSurfaceRows().empty());
  }
}

TEST(PerspectivePhotos, BallOnABlockNamedAndLeftOut) {
  TCameraPhoto photo = LeafPhoto(25, 7);
  photo.Lifts = {0, 0, 0, 15};
  const TPhotoMeasurement m = MeasurePhoto(photo);
  ASSERT_TRUE(m.Model.Valid());
  ASSERT_EQ(m.Model.OffSurfaceRows().size(), 1u);
  // The one left out is the ball placed on the block
  double u = 0, v = 0;
  photo.Project(photo.Balls[3], u, v);
  for (const TPerspectiveBall& b : m.Model.Balls) {
    const TVec3 a = b.Cone.Axis;
    const bool there = std::hypot(kCamera.CX + kCamera.F * a.X / a.Z - u, kCamera.CY + kCamera.F * a.Y / a.Z - v) < 150;
    EXPECT_EQ(b.Used, !there) << b.Row;
    if (!b.Used) {
      EXPECT_NEAR(b.Height, 15, 2);
    }
  }
  EXPECT_LT(std::abs(m.CorrectedError()), 0.02) << m.CorrectedError();
}

// The scale comes from the balls: a focal length 10 % long puts everything
// 10 % farther but changes the area only through the perspective.
TEST(PerspectivePhotos, FocalLengthOffByTenPercentMovesTheDistanceNotTheArea) {
  const TPhotoMeasurement m = MeasurePhoto(LeafPhoto(20, 8), 33);
  ASSERT_TRUE(m.Model.Valid());
  EXPECT_NEAR(m.Model.Plane.AxisDistance(), 363, 4);
  EXPECT_LT(std::abs(m.CorrectedError()), 0.02) << m.CorrectedError();
}

// Under a lamp at 60° casting soft shadows, with the leaf beside the balls
// or among them and no focal length given or one: the corrected total within
// 2 % (3 % with the focal length from the balls, which comes within 5 %),
// never off by more than its own error bar.
TEST(PerspectivePhotos, UnderALampWithShadowsWithOrWithoutAFocalLength) {
  const struct {
    double Tilt;
    bool Beside;
    double Focal35;  // 0: the photo's own, -1: none given
    double Tolerance;
  } cases[] = {{30, true, 0, 0.02}, {15, false, 0, 0.02}, {20, false, -1, 0.03}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Tilt << "°, leaf beside " << c.Beside << ", focal " << c.Focal35);
    TScenePlan plan;
    plan.Width = 1200;
    plan.Height = 800;
    plan.BallDiameter = 18;  // about 50 loaded pixels
    plan.Tilt = c.Tilt;
    plan.Balls = 7;
    plan.Beside = c.Beside;
    const TLighting light = LampLight(60);
    const TPhotoMeasurement m = MeasurePhoto(PlannedPhoto(plan), c.Focal35, &light);
    ASSERT_TRUE(m.Model.Valid());
    EXPECT_LT(std::abs(m.CorrectedError()), c.Tolerance) << m.CorrectedError();
    EXPECT_LT(std::abs(m.CorrectedError()), std::max(m.Uncertainty, 0.005)) << m.CorrectedError() << " ± " << m.Uncertainty;
    EXPECT_NEAR(m.Model.Plane.TiltDegrees(), c.Tilt, 1.5);
    EXPECT_EQ(m.Model.FocalFromBalls, c.Focal35 < 0);
    EXPECT_NEAR(m.Model.Camera.Focal35(), plan.Focal35, 0.05 * plan.Focal35);
  }
}

// Ray-cast renders: a sky-lit ball's shading rises steeply right at its
// rim, which must not move the rim (evenly lit, within 1 % with the focal
// length, as on the plain renders); without one, the balls' focal length
// within 5 % and the area within 3 %, even with a long lens whose outlines
// are nearly round. Under a lamp the shadows stretch the outlines each its
// own way and the balls' focal length can be far off: then it is too
// uncertain to measure by, and that is said. Never off by more than its own
// error bar.
TEST(PerspectivePhotos, RayCastRendersWithOrWithoutAFocalLength) {
  TLighting shadows = LampLight(60);
  shadows.LampRadius = 8;
  const struct {
    double Tilt, Focal35;
    int Balls;
    bool FocalKnown, Even;
    double Tolerance;  // 0: refused, the balls' focal length too uncertain
  } cases[] = {{25, 35, 7, true, true, 0.01},
               {25, 85, 8, false, true, 0.03},
               {0, 24, 8, false, true, 0.03},
               {25, 85, 8, false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Tilt << "°, " << c.Focal35 << " mm, focal known " << c.FocalKnown
                                    << ", evenly lit " << c.Even);
    TScenePlan plan;
    plan.Width = 1200;
    plan.Height = 800;
    plan.Focal35 = c.Focal35;
    plan.BallDiameter = 50 * plan.Distance / (c.Focal35 * std::hypot(1200.0, 800.0) / FilmDiagonal35());
    plan.Tilt = c.Tilt;
    plan.Balls = c.Balls;
    const TLighting light = c.Even ? EvenLight() : shadows;
    const TPhotoMeasurement m = MeasurePhoto(PlannedPhoto(plan), c.FocalKnown ? 0 : -1, &light);
    if (c.Tolerance == 0) {
      EXPECT_EQ(m.Model.Fault, TPerspectiveFault::NoFocalLength);
      EXPECT_GT(m.Model.BallFocal.Error, 0.1);
      continue;
    }
    ASSERT_TRUE(m.Model.Valid());
    EXPECT_LT(std::abs(m.CorrectedError()), c.Tolerance) << m.CorrectedError();
    EXPECT_LT(std::abs(m.CorrectedError()), std::max(m.Uncertainty, 0.005)) << m.CorrectedError() << " ± " << m.Uncertainty;
    EXPECT_EQ(m.Model.FocalFromBalls, !c.FocalKnown);
    EXPECT_NEAR(m.Model.Camera.Focal35(), c.Focal35, 0.05 * c.Focal35);
  }
}

// The renderers ask each leaf's box before its edges: the same answer as the
// even-odd rule over every leaf, on a grid across the leaves and beyond and
// on the outlines' corners, where the rule is most delicate.
TEST(PerspectivePhotos, LeafLookupAgreesWithTheEvenOddRule) {
  TCameraPhoto none = LeafPhoto(0, 6);
  none.Leaf.clear();
  for (const TCameraPhoto& photo : {LeafPhoto(0, 7), LeafPhoto(35, 8, 120), LeavesPhoto(20), none}) {
    const TLeafLookup onLeaf(photo);
    std::vector<TSurfacePoint> points;
    for (double s = -120; s <= 120; s += 0.7)
      for (double t = -90; t <= 90; t += 0.7) points.push_back({s, t});
    for (const std::vector<TSurfacePoint>& leaf : AllLeaves(photo))
      for (const TSurfacePoint& p : leaf)
        for (const double d : {0.0, 1e-12, -1e-12}) points.push_back({p.S + d, p.T}), points.push_back({p.S, p.T + d});
    int inside = 0;
    for (const TSurfacePoint& p : points) {
      ASSERT_EQ(onLeaf(p), OnLeaf(photo, p)) << p.S << " " << p.T;
      inside += OnLeaf(photo, p);
    }
    EXPECT_EQ(inside > 0, !photo.Leaf.empty() || !photo.MoreLeaves.empty());
  }
}

// The lit renders skip a ball's exact overlap with the lamp where it surely
// has none: wherever they skip, the overlap's own test (the discs' centres
// at least their radii apart) would have found none either; and they skip
// close to the shadow's edge, not only far from it.
TEST(PerspectivePhotos, LampOverlapSkippedOnlyWhereThereIsNone) {
  int skipped = 0, nearEdge = 0;
  for (const double degrees : {0.05, 3.0, 8.0, 20.0}) {
    const double lampRadius = degrees * kPi / 180;
    for (double seen = 0; seen <= 1; seen += 1.0 / 64)
      for (int k = -2000; k <= 2000; ++k) {
        const double cosApart = std::clamp(std::cos(kPi * (k + 2000) / 4000.0) + 1e-9 * (k % 3), -1.0, 1.0);
        if (!SurelyApart(cosApart, seen, lampRadius, std::sin(lampRadius))) continue;
        const double gap = std::acos(cosApart) - (lampRadius + std::asin(seen));
        ASSERT_GE(gap, 0) << degrees << "° lamp, seen " << seen << ", cosine " << cosApart;
        ++skipped;
        nearEdge += gap < 0.02;
      }
  }
  EXPECT_GT(skipped, 100000);
  EXPECT_GT(nearEdge, 100);
}

// ------------------------------------------------------------------ the line

TEST(PerspectiveLineText, TotalTiltDistanceOrWhyNot) {
  const char separator = DecimalSeparator();
  SetDecimalSeparator(',');
  TPerspectiveRun run;
  run.Model.Fault = TPerspectiveFault::None;
  run.Model.Plane.Normal = {0, -std::sin(31 * kPi / 180), -std::cos(31 * kPi / 180)};
  run.Model.Plane.Offset = -330 * std::cos(31 * kPi / 180);
  run.Total = 12554.2764;
  EXPECT_EQ(PerspectiveLine(run, "mm"), "Perspektivisch korrigiert: 12554,3 qmm (Neigung 31°, Abstand 330 mm)");
  TPerspectiveBall off;
  off.Row = 4;
  run.Model.Balls = {off, off};
  run.Model.Balls[1].Row = 7;
  EXPECT_EQ(PerspectiveLine(run, "cm"),
            "Perspektivisch korrigiert: 12554,3 qcm (Neigung 31°, Abstand 330 cm)\n"
            "Nicht auf der Fläche, ausgelassen: Kugeln 4, 7");
  // The uncertainty after the total; above 3 % said plainly; unsure balls and
  // the focal length's source named
  run.Uncertainty = 0.0449;
  run.Model.Balls[0].Unsure = true;
  run.Model.FocalFromBalls = true;
  run.Model.Camera = TCamera::FromFocal35(35, 3000, 2000);
  EXPECT_EQ(PerspectiveLine(run, "mm"),
            "Perspektivisch korrigiert: 12554,3 qmm ± 4,5 % (Neigung 31°, Abstand 330 mm)\n"
            "Brennweite 35 mm (Kleinbild), aus den Kugeln geschätzt\n"
            "Kugel 4: Umriss unsicher, nicht verwendet\n"
            "Nicht auf der Fläche, ausgelassen: Kugel 7\n"
            "Unsicher: die Fehlerschranke liegt über 3 %");
  run.Uncertainty = 0.012;
  EXPECT_EQ(UncertaintyText(run), "± 1,2 %");
  EXPECT_FALSE(run.Uncertain());
  // Outlines of no ball's shape, too few left: named in the reason, not again below it
  run.Model.Fault = TPerspectiveFault::TooFewBalls;
  run.Model.Balls[1].Unsure = true;
  EXPECT_EQ(PerspectiveLine(run, "mm"),
            "Perspektivisch korrigiert: nicht möglich, Umriss unbrauchbar (keine Kugelform): Kugeln 4, 7; braucht "
            "mindestens 3 erkannte Kugeln mit Durchmesser und brauchbarem Umriss\n"
            "Brennweite 35 mm (Kleinbild), aus den Kugeln geschätzt");
  run.Model.Balls[0].Unsure = run.Model.Balls[1].Unsure = false;
  // Balls whose focal length is too uncertain to measure by: said, with their value
  run.Model.Fault = TPerspectiveFault::NoFocalLength;
  run.Model.FocalFromBalls = false;
  run.Model.Balls.clear();  // no model is built without a focal length
  run.Model.BallFocal = {run.Model.Camera.F * 64 / 35, 0.182};
  run.Model.Camera.F = 0;
  EXPECT_EQ(PerspectiveLine(run, "mm"),
            "Perspektivisch korrigiert: braucht die Brennweite, die Kugeln legen sie nicht fest (64 mm ± 18 %): "
            "\"Ansicht\" → \"Brennweite (35 mm)…\" (oder ein Bild mit EXIF-Brennweite)");
  const std::pair<TPerspectiveFault, const char*> faults[] = {
      {TPerspectiveFault::NoFocalLength, "braucht die Brennweite"},
      {TPerspectiveFault::TooFewBalls, "braucht mindestens 3 erkannte Kugeln"},
      {TPerspectiveFault::OnOneLine, "Kugeln liegen auf einer Linie"},
      {TPerspectiveFault::BeyondHorizon, "über den Horizont"}};
  for (const auto& [fault, text] : faults) {
    run.Model.Fault = fault;
    const std::string line = PerspectiveLine(run, "mm");
    EXPECT_EQ(line.rfind("Perspektivisch korrigiert: ", 0), 0u);
    EXPECT_NE(line.find(text), std::string::npos) << line;
  }
  SetDecimalSeparator(separator);
}
