#include "measurement/LineScale.h"

#include <cmath>

#include "platform/Errors.h"

double TLineScale::Pixels() const { return std::hypot(double(B.X) - A.X, double(B.Y) - A.Y); }

double TLineScale::Scale() const {
  const double perPixel = Length / Pixels();
  return perPixel * perPixel;
}

// As a ball's scale is applied to lengths
double TLineScale::Units(double pixels) const { return pixels * std::sqrt(Scale()); }

TLineScale MakeLineScale(TPoint a, TPoint b, double length) {
  if (a.X == b.X && a.Y == b.Y)
    throw EKorvellaError("Die Strecke für den Maßstab hat keine Länge: Anfang und Ende sind derselbe Punkt.");
  if (!std::isfinite(length) || !(length > 0))
    throw EKorvellaError("Die Länge der Strecke muss eine Zahl größer als 0 sein.");
  return {a, b, length};
}
