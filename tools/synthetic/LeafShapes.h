#pragma once
// Outlines of leaf kinds around a centre, in any unit: the leaf sheets round
// them to whole pixels, the camera photos lay them on the surface in mm.
#include <vector>

struct TShapePoint {
  double X = 0, Y = 0;
};

// Five rounded lobes: radius size * (0.72 + 0.28 cos 5a), turned by `turn`
// radians, `steps` vertices.
std::vector<TShapePoint> LobedOutline(double cx, double cy, double size, double turn, int steps);

// The outer arc of a circle of radius size and the inner arc of one of
// 0.75 size beside it (0.45 size off): a crescent that opens to one side,
// concave, so that its fan centre sees some edges from outside; about
// `steps` vertices.
std::vector<TShapePoint> CrescentOutline(double cx, double cy, double size, double turn, int steps);
