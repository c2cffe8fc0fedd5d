#pragma once
// The perspective-corrected total of an area command, and the line the
// palette shows for it.
#include <functional>
#include <string>
#include <vector>

#include "camera/FocalLength.h"
#include "camera/TrueArea.h"

struct TPerspectiveRun {
  TFocalLength Focal;
  TPerspective Model;
  double Total = 0;  // square units; valid only when Model.Valid()
  double Uncertainty = 0;  // of Total, relative (0.012: ± 1.2 %); 0: not known

  // Whether the uncertainty is too large to trust the total plainly.
  bool Uncertain() const;
};

// How the model is fitted to the detection's objects and balls; the session
// passes its own to see when it fits.
using TModelFit = std::function<TPerspective(const tLabelObjcts& objects, const TRefBalls& balls,
                                             const TCamera& camera, const TBitmap* unmarkedPicture)>;

// The model for a focal length already chosen, without totals: refused
// before it is fitted when the focal length lies outside what cameras have;
// Focal becomes the balls' when the model takes theirs.
TPerspectiveRun FitPerspective(const TFocalLength& focal, const tLabelObjcts& objects, const TRefBalls& balls,
                               int32_t origWidth, int32_t origHeight, const TBitmap* unmarkedPicture,
                               const TModelFit& fit = BuildPerspective);
// The corrected total and its uncertainty of the triangles on the fitted
// model of fitted (which is left as it is); a vertex beyond the horizon
// leaves the model invalid.
TPerspectiveRun MeasureOnModel(const TPerspectiveRun& fitted, const TTriangles& triangles);

// After the area command: the focal length for the picture file
// (commandLineFocal35, EXIF, then settingFocal35), the model from the detection's
// objects and the ball list with its diameters applied, and the corrected
// total of the triangles. unmarkedPicture: the halved picture before any
// detection marked it (may be null).
TPerspectiveRun RunPerspective(const tLabelObjcts& objects, const TRefBalls& balls, const TTriangles& triangles,
                               const std::string& picturePath, int32_t origWidth, int32_t origHeight,
                               const TBitmap* unmarkedPicture, double settingFocal35, double commandLineFocal35);

// "Perspektivisch korrigiert: 12554,3 qmm ± 1,2 % (Neigung 31°, Abstand 330 mm)",
// or why there is no corrected total; further lines name the focal length's
// source when the balls gave it, balls left out, and a large uncertainty.
std::string PerspectiveLine(const TPerspectiveRun& run, const std::string& unit);

// Why there is no corrected total ("braucht die Brennweite ..."), as the
// palette says it after "Perspektivisch korrigiert: "; empty when there is one.
std::string PerspectiveFaultText(const TPerspectiveRun& run);
// The notes PerspectiveLine puts below the total, one a line.
std::vector<std::string> PerspectiveNotes(const TPerspectiveRun& run);
// What PerspectiveLine says after the total: "± 1,2 % (Neigung 31°, Abstand
// 330 mm)" and its further lines, or why there is no corrected total.
std::string PerspectiveDetails(const TPerspectiveRun& run, const std::string& unit);

// "± 1,2 %": the uncertainty with the user's separator, empty when unknown.
std::string UncertaintyText(const TPerspectiveRun& run);
