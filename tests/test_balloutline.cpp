// The outline fit of balls found at other scales: sub-pixel circles from
// rough guesses, guesses kept where no rim can be seen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "detection/BallOutline.h"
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

}  // namespace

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
