#pragma once
// A picture's scale from a line over a known length (a ruler in the photo),
// for pictures on which no ball is found: one scale for the whole picture,
// used as a ball's scale is.
#include "imaging/Vision.h"

struct TLineScale {
  TPoint A, B;        // the line's ends, pixels of the halved picture
  double Length = 0;  // its real length in the length unit

  double Pixels() const;  // its length in pixels
  double Scale() const;   // square units per square pixel, as TRefBall::Scale
  // Real length of a pixel length: times the square root of Scale().
  double Units(double pixels) const;
};

// The line's scale; EKorvellaError for ends that coincide or a length that
// is no finite number greater than 0.
TLineScale MakeLineScale(TPoint a, TPoint b, double length);
