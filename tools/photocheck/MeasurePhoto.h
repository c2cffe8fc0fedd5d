#pragma once
// A camera photo measured as the user would: opened and halved, balls
// detected, every accepted ball given the photo's diameter, the leaf's outline
// clicked, the area command run; then the perspective model beside it.
#include "camera/TrueArea.h"
#include "tools/synthetic/CameraPhoto.h"
#include "tools/synthetic/LitPhoto.h"

struct TPhotoMeasurement {
  int AcceptedBalls = 0;
  double TrueArea = 0;       // mm^2 of the clicked outline on the surface
  double TextTotal = 0;      // the area command's total
  double CorrectedTotal = 0;
  TPerspective Model;          // outlines placed on the unmarked picture's rim
  double PixelCorrectedTotal = 0;  // the same with outlines at their pixels
  double Uncertainty = 0;          // of the corrected total, relative

  double TextError() const { return TextTotal / TrueArea - 1; }
  double CorrectedError() const { return CorrectedTotal / TrueArea - 1; }
  double PixelCorrectedError() const { return PixelCorrectedTotal / TrueArea - 1; }
};

// Focal length as the camera's (focal35 0: the photo's own; negative: none
// known, the model estimates it). Rendered under the light when there is
// one, else by the plain renderer. scaleSearch: balls are searched at every
// picture scale, as the window's "automatisch" does; else on the halved
// picture alone.
TPhotoMeasurement MeasurePhoto(const TCameraPhoto& photo, double focal35 = 0, const TLighting* light = nullptr,
                               bool scaleSearch = false);
