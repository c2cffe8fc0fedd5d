// Closing long polygons: a right click on an outline of 14,000 vertices (a
// traced contour of a large region), then a second polygon of 14,000
// vertices closed beside it, with eight accepted balls; and the area
// command's self-intersection check of such an outline. Prints the best of a
// few runs in milliseconds.
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "measurement/Marking.h"
#include "measurement/SelfIntersection.h"

namespace {

constexpr int kVertices = 14000;

// A wavy closed outline around (cx, cy), inside a 2000 x 1500 picture.
std::vector<TPoint> Outline(int32_t cx, int32_t cy, double radius) {
  std::vector<TPoint> v;
  for (int i = 0; i < kVertices; ++i) {
    const double t = 2.0 * 3.141592653589793 * i / kVertices;
    const double r = radius * (1.0 + 0.15 * std::sin(9 * t));
    v.push_back({cx + static_cast<int32_t>(std::lround(r * std::cos(t))),
                 cy + static_cast<int32_t>(std::lround(r * std::sin(t)))});
  }
  return v;
}

TRefBalls EightBalls() {
  TRefBalls balls;
  for (int i = 0; i < 8; ++i) {
    auto ball = std::make_unique<TRefBall>();
    ball->IsBall = i % 2 == 0 || i == 7;
    ball->X = 100 + 230 * i;
    ball->Y = i % 2 ? 100 : 1400;
    balls.Add(std::move(ball));
  }
  return balls;
}

double CloseMs(const std::vector<TPoint>& polygon, TBitmap& picture, TTriangles& triangles,
               const TRefBalls& balls) {
  TPolygonMarking marking;
  marking.ToggleAreaMarking();
  for (const TPoint& p : polygon)
    marking.Image1MouseDown(TMouseButton::mbLeft, p.X, p.Y, picture, triangles, &balls);
  const auto start = std::chrono::steady_clock::now();
  marking.Image1MouseDown(TMouseButton::mbRight, 0, 0, picture, triangles, &balls);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // the canvas draws with Qt's painter
  const TRefBalls balls = EightBalls();
  const std::vector<TPoint> first = Outline(600, 750, 400), second = Outline(1400, 750, 400);
  double bestFirst = 1e300, bestSecond = 1e300;
  for (int run = 0; run < 3; ++run) {
    TBitmap picture;
    picture.SetSize(2000, 1500);
    TTriangles triangles;
    bestFirst = std::min(bestFirst, CloseMs(first, picture, triangles, balls));
    bestSecond = std::min(bestSecond, CloseMs(second, picture, triangles, balls));
  }
  double bestCheck = 1e300;
  bool intersects = true;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    intersects = SelfIntersects(first);
    bestCheck = std::min(bestCheck, std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
  }
  std::printf("close %d vertices: %.1f ms; a second polygon of %d beside it: %.1f ms\n", kVertices,
              bestFirst, kVertices, bestSecond);
  std::printf("self-intersection check of %d vertices: %.2f ms (%s)\n", kVertices, bestCheck,
              intersects ? "intersects" : "simple");
  std::fflush(stdout);
  return 0;
}
