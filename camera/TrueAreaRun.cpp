#include "camera/TrueAreaRun.h"

#include "platform/NumberText.h"

TPerspectiveRun RunPerspective(const tLabelObjcts& objects, const TRefBalls& balls, const TTriangles& triangles,
                               const std::string& picturePath, int32_t origWidth, int32_t origHeight,
                               const TBitmap* unmarkedPicture, double settingFocal35, double commandLineFocal35) {
  TPerspectiveRun run;
  run.Focal = ResolveFocalLength(picturePath, origWidth, origHeight, settingFocal35, commandLineFocal35);
  run.Model = BuildPerspective(objects, balls, run.Focal.CameraFor(origWidth, origHeight), unmarkedPicture);
  if (run.Model.Valid()) run.Total = CorrectedTotal(run.Model, triangles);
  return run;
}

std::string PerspectiveLine(const TPerspectiveRun& run, const std::string& unit) {
  const std::string prefix = "Perspektivisch korrigiert: ";
  switch (run.Model.Fault) {
    case TPerspectiveFault::NoFocalLength:
      return prefix + "braucht die Brennweite (EXIF des Bildes oder \"FocalLength35mm\" im Abschnitt \"Camera\")";
    case TPerspectiveFault::TooFewBalls:
      return prefix + "braucht mindestens 3 erkannte Kugeln mit Durchmesser";
    case TPerspectiveFault::OnOneLine:
      return prefix + "nicht möglich, die Kugeln liegen auf einer Linie";
    case TPerspectiveFault::BeyondHorizon:
      return prefix + "nicht möglich, das Polygon reicht über den Horizont der Fläche";
    case TPerspectiveFault::None:
      break;
  }
  std::string line = prefix + FormatFloat("#0.0", run.Total) + " q" + unit + " (Neigung " +
                     FormatFloat("#0", run.Model.Plane.TiltDegrees()) + "°, Abstand " +
                     FormatFloat("#0", run.Model.Plane.AxisDistance()) + " " + unit + ")";
  const std::vector<int> off = run.Model.OffSurfaceRows();
  if (!off.empty()) {
    line += off.size() == 1 ? "\nNicht auf der Fläche, ausgelassen: Kugel " : "\nNicht auf der Fläche, ausgelassen: Kugeln ";
    for (size_t i = 0; i < off.size(); ++i) line += (i ? ", " : "") + IntToStr(off[i]);
  }
  return line;
}
