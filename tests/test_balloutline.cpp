// The outline fit of balls found at other scales: sub-pixel circles from
// rough guesses, guesses kept where no rim can be seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "detection/BallOutline.h"
#include "detection/BallOutlineProfile.h"
#include "tools/synthetic/SyntheticPicture.h"

namespace {

void Scene(TBitmap& picture, double x, double y, double radius, int32_t width, int32_t height) {
  TSyntheticScene scene;
  scene.Width = width;
  scene.Height = height;
  scene.GreyGround = true;
  scene.Seed = 3;
  scene.Balls.push_back({x, y, radius});
  RenderScene(scene, picture);
}

// The pixels around a ball of radius at (0.3, -0.2): each mixes the ground
// with the ball's light by the share of it the ball covers, which falls
// across 1.5 px around the outline; the light of a lit sphere, brighter on
// one side, and the ground darker in one quarter, as under a shadow.
std::vector<TRimSample> LitBallSamples(double radius, double ground, double light) {
  std::vector<TRimSample> samples;
  const double reach = radius + 6;
  for (int y = static_cast<int>(-reach); y <= reach; ++y)
    for (int x = static_cast<int>(-reach); x <= reach; ++x) {
      const double dx = x - 0.3, dy = y + 0.2, d = std::hypot(dx, dy), angle = std::atan2(dy, dx);
      const double cover = std::clamp((radius - d) / 1.5 + 0.5, 0.0, 1.0), q = std::min(d / radius, 1.0);
      const double under = angle > 0 && angle < 1.5 ? ground - 40 : ground;
      const double lit = light + 0.1 * light * std::cos(angle) + 40 * std::sqrt(1 - q * q);
      samples.push_back({d, angle, std::nearbyint(under + (lit - under) * cover)});
    }
  return samples;
}

}  // namespace

// The lit sphere's shading pulls the steepest fall of its light inwards;
// the fit of the light across the rim finds the outline itself.
TEST(ProfileRadius, FindsTheOutlineOfALitBallFromNearBy) {
  struct Case {
    double radius, start;
  };
  for (const Case c : {Case{10, 10.3}, Case{10, 9.7}, Case{18, 17.8}, Case{60, 60.4}}) {
    SCOPED_TRACE(c.start);
    const std::optional<double> r = ProfileRadius(LitBallSamples(c.radius, 104, 200), c.start, 4);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, c.radius, 0.03);  // the steepest fall lies 0.1 px inside at 10 px
  }
  // No ball: flat ground, or a dark disc on a bright one.
  EXPECT_FALSE(ProfileRadius(LitBallSamples(10, 104, 104 - 40), 10, 4));
  EXPECT_FALSE(ProfileRadius(LitBallSamples(10, 200, 60), 10, 4));
  EXPECT_FALSE(ProfileRadius({}, 10, 4));
}

TEST(FitBallOutline, FindsTheRimFromAGuessAQuarterOff) {
  struct Case {
    double x, y, radius, tolerance;  // tolerance: share of the radius
  };
  const Case cases[] = {{40.3, 41.7, 10, 0.015}, {80.25, 76.5, 24, 0.005}, {160.6, 150.1, 70, 0.005},
                        {330.2, 320.9, 190, 0.005}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    const int32_t side = static_cast<int32_t>(2 * c.x + 1);
    TBitmap picture;
    Scene(picture, c.x, c.y, c.radius, side, side);
    for (const double off : {-0.2, 0.2}) {
      const TBallCircle guess{c.x + off * c.radius / 2, c.y - off * c.radius / 3, c.radius * (1 + off)};
      const TBallCircle fit = FitBallOutline(picture, guess);
      EXPECT_NEAR(fit.X, c.x, 0.1 + 0.002 * c.radius);
      EXPECT_NEAR(fit.Y, c.y, 0.1 + 0.002 * c.radius);
      EXPECT_NEAR(fit.Radius, c.radius, c.tolerance * c.radius);
    }
  }
}

TEST(FitBallOutline, KeepsTheGuessWhereNoRimIsSeen) {
  const TBallCircle guess{50, 50, 20};
  // Flat ground, a picture too small for the rays, and a ball mostly outside.
  TBitmap flat, tiny, cut;
  Scene(flat, 0, 0, 0, 100, 100);
  Scene(tiny, 5, 5, 3, 10, 10);
  Scene(cut, -15, 50, 20, 100, 100);
  for (const TBitmap* picture : {&flat, &tiny, &cut}) {
    SCOPED_TRACE(picture->Width() + picture->Height());
    const TBallCircle around{picture == &cut ? -15.0 : 50.0, 50, 20};
    EXPECT_EQ(FitBallOutline(*picture, around).Radius, guess.Radius);
    EXPECT_FALSE(FindBallOutline(*picture, around));
  }
  const TBitmap empty;
  EXPECT_EQ(FitBallOutline(empty, guess).X, guess.X);
  EXPECT_FALSE(FindBallOutline(empty, guess));
}

TEST(CirclePixels, GoesRoundTheOutlineEachPixelOnce) {
  for (const TBallCircle c : {TBallCircle{10.3, 20.7, 0.4}, TBallCircle{10.3, 20.7, 5.5}, TBallCircle{-3, 400.5, 123.4}}) {
    SCOPED_TRACE(c.Radius);
    const std::vector<TPoint> pixels = CirclePixels(c);
    ASSERT_FALSE(pixels.empty());
    for (size_t k = 0; k < pixels.size(); ++k) {
      const TPoint p = pixels[k], q = pixels[(k + 1) % pixels.size()];
      EXPECT_LE(std::abs(std::hypot(p.X - c.X, p.Y - c.Y) - c.Radius), 0.75);
      if (pixels.size() > 1) {
        EXPECT_LE(std::max(std::abs(p.X - q.X), std::abs(p.Y - q.Y)), 1);  // neighbours
      }
      for (size_t j = k + 1; j < pixels.size(); ++j) EXPECT_FALSE(pixels[j] == p);
    }
  }
  EXPECT_TRUE(CirclePixels({5, 5, 0}).empty());
}
