#include "regions/FlatScale.h"

#include <numbers>
#include <optional>

#include "detection/BallOutline.h"

void FitFlatDiameters(const TBitmap& unmarkedPicture, TRefBalls& balls) {
  for (int i = 0; i < balls.Count(); ++i) {
    TRefBall& ball = balls[i];
    if (!ball.IsBall) continue;
    const std::optional<TBallCircle> circle =
        FindBallOutline(unmarkedPicture, TBallCircle{double(ball.X), double(ball.Y), ball.PixelDiameter / 2});
    if (!circle || !(circle->Radius > 0)) continue;
    ball.PixelDiameter = 2 * circle->Radius;
    ball.PixelArea = ball.PixelDiameter * ball.PixelDiameter * std::numbers::pi / 4;
    if (ball.RealArea > 0) ball.Scale = ball.RealArea / ball.PixelArea;
  }
}
