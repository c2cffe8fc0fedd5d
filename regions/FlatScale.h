#pragma once
// Scans and pictures taken straight on: no perspective to correct, so each
// ball's scale is all there is to an area, and the pixel diameter the ball
// list takes from its edge object (RMin + RMax) is good to a pixel only. The
// outline fit the scale search uses gives it to a small fraction of one.
#include "measurement/RefBalls.h"
#include "platform/Raster.h"

// Sets PixelDiameter and PixelArea (and Scale, once a real diameter is
// applied) of every accepted ball whose outline fits on the halved picture
// as it was before the detection drew into it; the others keep theirs.
void FitFlatDiameters(const TBitmap& unmarkedPicture, TRefBalls& balls);
