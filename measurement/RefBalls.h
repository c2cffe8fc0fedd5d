#pragma once
// The reference-ball list: one entry per detected label, rejected ones
// included, and the scale factor of every accepted ball.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/Vision.h"
#include "platform/ObjectList.h"

// An entry that is not a ball keeps every field zero.
class TRefBall {
 public:
  bool IsBall = false;
  int32_t X = 0, Y = 0;       // ball centre in picture pixels
  double PixelDiameter = 0;   // RMin + RMax of the object
  double RealDiameter = 0;    // as entered in the ball table
  double PixelArea = 0;       // square pixels
  double RealArea = 0;        // square units
  double Scale = 0;           // square units per square pixel
};

// Index i belongs to label i + 1.
class TRefBalls : public TObjectList<TRefBall> {
 public:
  TRefBalls() = default;
  explicit TRefBalls(const tLabelObjcts& objects);

  // Appends one entry per label 1..High of the object table.
  void LoadFromObjects(const tLabelObjcts& objects);
  // Reads every accepted ball's real diameter from the ball table's column 1
  // (row 0 the heading, row i + 1 entry i) and sets its real area and scale.
  // A text that is not a number stops it with EConvertError, a number that is
  // not a valid diameter with EKorvellaError (DiameterMessage): earlier
  // entries keep their new values, that one and later ones their previous values.
  void ApplyDiameters(const std::vector<std::string>& column);
  // Entry i's real diameter with its real area and scale; the caller has
  // checked it with IsValidDiameter.
  void SetRealDiameter(int i, double diameter);
};

// A real diameter is a finite number greater than 0: zero or a negative
// value would give an area of nothing or of the absolute value.
bool IsValidDiameter(double diameter);
// "Der Durchmesser in Zeile <row> der Kugeltabelle ..." for the cell's text.
std::string DiameterMessage(int row, const std::string& text);
