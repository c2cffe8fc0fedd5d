#pragma once
// A point or direction in camera space: x to the right, y down, z along the
// optical axis away from the camera; lengths in the user's unit or unitless.
#include <cmath>

struct TVec3 {
  double X = 0, Y = 0, Z = 0;

  friend TVec3 operator+(TVec3 a, TVec3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
  friend TVec3 operator-(TVec3 a, TVec3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
  friend TVec3 operator*(double s, TVec3 a) { return {s * a.X, s * a.Y, s * a.Z}; }
  friend double Dot(TVec3 a, TVec3 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
  friend TVec3 Cross(TVec3 a, TVec3 b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
  }
  friend double Length(TVec3 a) { return std::sqrt(Dot(a, a)); }
  friend TVec3 Unit(TVec3 a) { return (1.0 / Length(a)) * a; }
};
