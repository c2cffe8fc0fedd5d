#pragma once
// The perspective-corrected total of an area command, and the line the
// palette shows for it.
#include <string>

#include "camera/FocalLength.h"
#include "camera/TrueArea.h"

struct TPerspectiveRun {
  TFocalLength Focal;
  TPerspective Model;
  double Total = 0;  // square units; valid only when Model.Valid()
};

// After the area command: the focal length for the picture file (EXIF,
// settingFocal35, then commandLineFocal35), the model from the detection's
// objects and the ball list with its diameters applied, and the corrected
// total of the triangles. unmarkedPicture: the halved picture before any
// detection marked it (may be null).
TPerspectiveRun RunPerspective(const tLabelObjcts& objects, const TRefBalls& balls, const TTriangles& triangles,
                               const std::string& picturePath, int32_t origWidth, int32_t origHeight,
                               const TBitmap* unmarkedPicture, double settingFocal35, double commandLineFocal35);

// "Perspektivisch korrigiert: 12554,3 qmm (Neigung 31°, Abstand 330 mm)",
// or why there is no corrected total; a second line names balls left out.
std::string PerspectiveLine(const TPerspectiveRun& run, const std::string& unit);
