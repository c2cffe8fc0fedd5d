#include "regions/BallDiscs.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

double BallDiscRadius(double pixelDiameter) { return pixelDiameter / 2 * 1.15 + 2; }

void ClearBallDiscs(cv::Mat1b& mask, const TRefBalls& balls) {
  for (int i = 0; i < balls.Count(); ++i) {
    const TRefBall& ball = balls[i];
    if (!ball.IsBall) continue;
    const int radius = static_cast<int>(std::ceil(BallDiscRadius(ball.PixelDiameter)));
    cv::circle(mask, cv::Point(ball.X, ball.Y), radius, cv::Scalar(0), cv::FILLED, cv::LINE_8);
  }
}

bool InBallDisc(const TRefBalls& balls, cv::Point p) {
  for (int i = 0; i < balls.Count(); ++i) {
    const TRefBall& ball = balls[i];
    if (!ball.IsBall) continue;
    const double radius = std::ceil(BallDiscRadius(ball.PixelDiameter));
    if (std::hypot(p.x - ball.X, p.y - ball.Y) <= radius) return true;
  }
  return false;
}
