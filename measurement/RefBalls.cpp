#include "measurement/RefBalls.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "platform/Errors.h"
#include "platform/NumberText.h"

TRefBalls::TRefBalls(const tLabelObjcts& objects) { LoadFromObjects(objects); }

void TRefBalls::LoadFromObjects(const tLabelObjcts& objects) {
  // Entry 0 is the background label.
  for (size_t k = 1; k < objects.size(); ++k) {
    auto ball = std::make_unique<TRefBall>();
    const tLabelObs& object = objects[k];
    if (object.IsBall) {
      ball->IsBall = true;
      ball->X = object.X;
      ball->Y = object.Y;
      ball->PixelDiameter = (object.RMin + object.RMax) / 2 * 2;
      ball->PixelArea = ball->PixelDiameter * ball->PixelDiameter * std::numbers::pi / 4;
    }
    Add(std::move(ball));
  }
}

void TRefBalls::ApplyDiameters(const std::vector<std::string>& column) {
  for (int i = 0; i < Count(); ++i) {
    TRefBall& ball = Items(i);
    if (!ball.IsBall) continue;
    const size_t row = static_cast<size_t>(i) + 1;
    if (row >= column.size()) throw EListError(static_cast<int>(row));
    // Converted before anything of this entry changes.
    const double diameter = StrToFloat(column[row]);
    if (!IsValidDiameter(diameter))
      throw EKorvellaError(DiameterMessage(static_cast<int>(row), column[row]));
    SetRealDiameter(i, diameter);
  }
}

void TRefBalls::SetRealDiameter(int i, double diameter) {
  TRefBall& ball = Items(i);
  ball.RealDiameter = diameter;
  ball.RealArea = diameter * diameter * std::numbers::pi / 4;
  ball.Scale = ball.RealArea / ball.PixelArea;
}

bool IsValidDiameter(double diameter) { return std::isfinite(diameter) && diameter > 0; }

std::string DiameterMessage(int row, const std::string& text) {
  return "Der Durchmesser '" + text + "' in Zeile " + std::to_string(row) +
         " der Kugeltabelle ist ungültig: Geben Sie eine Zahl größer als 0 ein.";
}
