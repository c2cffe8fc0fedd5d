#include "camera/TrueAreaRun.h"

#include <algorithm>
#include <cmath>

#include "camera/FocalRange.h"
#include "platform/NumberText.h"

namespace {

constexpr double kUncertain = 0.03;

// "Kugel 3" or "Kugeln 3, 5".
std::string BallList(const std::vector<int>& rows) {
  std::string text = rows.size() == 1 ? "Kugel " : "Kugeln ";
  for (size_t i = 0; i < rows.size(); ++i) text += (i ? ", " : "") + IntToStr(rows[i]);
  return text;
}

// ", die Kugeln legen sie nicht fest (64 mm ± 18 %)" when they gave a weak one.
std::string WeakBallFocal(const TPerspective& model) {
  if (!(model.BallFocal.F > 0)) return "";
  const double focal35 = model.BallFocal.F * FilmDiagonal35() / model.Camera.Diagonal();
  return ", die Kugeln legen sie nicht fest (" + FormatFloat("#0", focal35) + " mm ± " +
         FormatFloat("#0", 100 * model.BallFocal.Error) + " %)";
}

// Whether balls with unsure outlines are among those missing for the surface.
bool OutlinesUnusable(const TPerspectiveRun& run) {
  return run.Model.Fault == TPerspectiveFault::TooFewBalls && !run.Model.UnsureRows().empty();
}

// The lines below the corrected total: where the focal length came from when
// the balls gave it or disagree with it, balls left out, a large uncertainty.
std::string NoteLines(const TPerspectiveRun& run) {
  const TPerspective& model = run.Model;
  std::string lines;
  const double per35 = model.Camera.Focal35() / model.Camera.F;
  if (model.FocalFromBalls)
    lines += "\nBrennweite " + FormatFloat("#0", model.Camera.Focal35()) + " mm (Kleinbild), aus den Kugeln geschätzt";
  if (model.FocalDisagrees())
    lines += "\nDie Kugeln passen zu " + FormatFloat("#0", model.BallFocal.F * per35) + " mm Brennweite, nicht zu " +
             FormatFloat("#0", model.Camera.Focal35()) + " mm (Kleinbild)";
  if (!OutlinesUnusable(run))
    for (const int row : model.UnsureRows()) lines += "\nKugel " + IntToStr(row) + ": Umriss unsicher, nicht verwendet";
  const std::vector<int> off = model.OffSurfaceRows();
  if (!off.empty()) lines += "\nNicht auf der Fläche, ausgelassen: " + BallList(off);
  if (run.Uncertain()) lines += "\nUnsicher: die Fehlerschranke liegt über 3 %";
  return lines;
}

std::string FaultText(const TPerspectiveRun& run) {
  switch (run.Model.Fault) {
    case TPerspectiveFault::NoFocalLength:
      return "braucht die Brennweite" + WeakBallFocal(run.Model) +
             ": \"Ansicht\" → \"Brennweite (35 mm)…\" (oder ein Bild mit EXIF-Brennweite)";
    case TPerspectiveFault::TooFewBalls:
      if (OutlinesUnusable(run))
        return "nicht möglich, Umriss unbrauchbar (keine Kugelform): " + BallList(run.Model.UnsureRows()) +
               "; braucht mindestens 3 erkannte Kugeln mit Durchmesser und brauchbarem Umriss";
      return "braucht mindestens 3 erkannte Kugeln mit Durchmesser";
    case TPerspectiveFault::OnOneLine:
      return "nicht möglich, die Kugeln liegen auf einer Linie";
    case TPerspectiveFault::BeyondHorizon:
      return "nicht möglich, das Polygon reicht über den Horizont der Fläche";
    case TPerspectiveFault::FocalOutOfRange:
      return "nicht möglich, " + FocalOutOfRange(run.Focal).value_or("");
    case TPerspectiveFault::None:
      break;
  }
  return "";
}

}  // namespace

TPerspectiveRun FitPerspective(const TFocalLength& focal, const tLabelObjcts& objects, const TRefBalls& balls,
                               int32_t origWidth, int32_t origHeight, const TBitmap* unmarkedPicture,
                               const TModelFit& fit) {
  TPerspectiveRun run;
  run.Focal = focal;
  // Refused before the model: an absurd focal length must not pass for too few balls.
  if (FocalOutOfRange(run.Focal)) {
    run.Model.Fault = TPerspectiveFault::FocalOutOfRange;
    return run;
  }
  run.Model = fit(objects, balls, run.Focal.CameraFor(origWidth, origHeight), unmarkedPicture);
  if (run.Model.FocalFromBalls) run.Focal = BallFocalLength(run.Model.Camera.F, origWidth, origHeight);
  return run;
}

TPerspectiveRun MeasureOnModel(const TPerspectiveRun& fitted, const TTriangles& triangles) {
  TPerspectiveRun run = fitted;
  if (run.Model.Valid()) run.Total = CorrectedTotal(run.Model, triangles);
  if (run.Model.Valid()) run.Uncertainty = CorrectedUncertainty(run.Model, triangles);
  return run;
}

TPerspectiveRun RunPerspective(const tLabelObjcts& objects, const TRefBalls& balls, const TTriangles& triangles,
                               const std::string& picturePath, int32_t origWidth, int32_t origHeight,
                               const TBitmap* unmarkedPicture, double settingFocal35, double commandLineFocal35) {
  const TFocalLength focal = ResolveFocalLength(picturePath, origWidth, origHeight, settingFocal35, commandLineFocal35);
  return MeasureOnModel(FitPerspective(focal, objects, balls, origWidth, origHeight, unmarkedPicture), triangles);
}

std::string PerspectiveFaultText(const TPerspectiveRun& run) { return FaultText(run); }

std::vector<std::string> PerspectiveNotes(const TPerspectiveRun& run) {
  std::vector<std::string> notes;
  const std::string lines = NoteLines(run);
  for (size_t begin = 1; begin < lines.size();) {  // each line starts with its break
    const size_t end = std::min(lines.find('\n', begin), lines.size());
    notes.push_back(lines.substr(begin, end - begin));
    begin = end + 1;
  }
  return notes;
}

bool TPerspectiveRun::Uncertain() const { return Uncertainty > kUncertain; }

std::string UncertaintyText(const TPerspectiveRun& run) {
  if (!(run.Uncertainty > 0)) return "";
  return "± " + FormatFloat("#0.0", 100 * run.Uncertainty) + " %";
}

std::string PerspectiveDetails(const TPerspectiveRun& run, const std::string& unit) {
  if (!run.Model.Valid()) return FaultText(run) + NoteLines(run);
  const std::string uncertainty = UncertaintyText(run);
  return (uncertainty.empty() ? "" : uncertainty + " ") + "(Neigung " + FormatFloat("#0", run.Model.Plane.TiltDegrees()) +
         "°, Abstand " + FormatFloat("#0", run.Model.Plane.AxisDistance()) + " " + unit + ")" + NoteLines(run);
}

std::string PerspectiveLine(const TPerspectiveRun& run, const std::string& unit) {
  const std::string prefix = "Perspektivisch korrigiert: ";
  if (!run.Model.Valid()) return prefix + PerspectiveDetails(run, unit);
  return prefix + FormatFloat("#0.0", run.Total) + " q" + unit + " " + PerspectiveDetails(run, unit);
}
