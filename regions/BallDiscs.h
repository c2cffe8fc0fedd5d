#pragma once
// The reference balls are never part of a region: their discs, a little
// larger than measured so that the soft rim and its shadow go too, are
// cleared from every region mask.
#include <opencv2/core.hpp>

#include "measurement/RefBalls.h"

// Radius of the disc cleared around an accepted ball of the given pixel diameter.
double BallDiscRadius(double pixelDiameter);

// Sets the disc of every accepted ball to 0 in a mask of the halved picture.
void ClearBallDiscs(cv::Mat1b& mask, const TRefBalls& balls);

// Whether the point lies in the disc of an accepted ball.
bool InBallDisc(const TRefBalls& balls, cv::Point p);
