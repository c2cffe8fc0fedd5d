/*
 * Builds closed leaf outlines as vertex lists around a centre, turned by an angle in radians;
 * callers round or scale the vertices into their own units.
 */
#include "tools/synthetic/LeafShapes.h"

#include <cmath>
#include <numbers>

std::vector<TShapePoint> LobedOutline(double cx, double cy, double size, double turn, int steps) {
  std::vector<TShapePoint> outline;
  for (int k = 0; k < steps; ++k) {
    const double a = 2 * std::numbers::pi * k / steps;
    // The radius swings from 0.44 size between the lobes to 1.0 size at their tips.
    const double r = size * (0.72 + 0.28 * std::cos(5 * a));
    outline.push_back({cx + r * std::cos(a + turn), cy + r * std::sin(a + turn)});
  }
  return outline;
}

std::vector<TShapePoint> CrescentOutline(double cx, double cy, double size, double turn, int steps) {
  std::vector<TShapePoint> outline;
  const double inner = 0.75 * size, shift = 0.45 * size;
  // Where the two circles meet, seen from each centre
  const double xMeet = (size * size - inner * inner + shift * shift) / (2 * shift);
  const double outerEnd = std::acos(xMeet / size), innerEnd = std::acos((xMeet - shift) / inner);
  auto add = [&](double x, double y) {
    outline.push_back({cx + x * std::cos(turn) - y * std::sin(turn), cy + x * std::sin(turn) + y * std::cos(turn)});
  };
  // The outer arc runs from one meeting point through the far side to the other, ends included;
  // for size 1 the ends lie at about ±44.7°.
  for (int k = 0; k <= steps / 2; ++k) {
    const double a = outerEnd + (2 * std::numbers::pi - 2 * outerEnd) * k / (steps / 2);
    add(size * std::cos(a), size * std::sin(a));
  }
  // The inner arc returns between the meeting points without its ends, which the outer arc already
  // holds, so an even steps gives exactly steps vertices.
  for (int k = 1; k < steps / 2; ++k) {
    const double a = 2 * std::numbers::pi - innerEnd - (2 * std::numbers::pi - 2 * innerEnd) * k / (steps / 2);
    add(shift + inner * std::cos(a), inner * std::sin(a));
  }
  return outline;
}
