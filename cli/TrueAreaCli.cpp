#include "cli/TrueAreaCli.h"

#include <string>

#include "camera/FocalRange.h"
#include "cli/Options.h"
#include "platform/StderrGate.h"
#include "platform/NumberText.h"

namespace {

std::string FaultText(TPerspectiveFault fault) {
  switch (fault) {
    case TPerspectiveFault::NoFocalLength:
      return "the perspective correction needs the focal length: the picture has no EXIF focal length; "
             "give --focal-35mm MM or set FocalLength35mm in section [Camera] of korvella.ini";
    case TPerspectiveFault::TooFewBalls:
      return "the perspective correction needs at least 3 accepted balls with a diameter";
    case TPerspectiveFault::OnOneLine:
      return "the perspective correction needs balls that do not lie on one line";
    case TPerspectiveFault::BeyondHorizon:
      return "the polygon reaches beyond the horizon of the surface the balls lie on";
    case TPerspectiveFault::FocalOutOfRange:  // named with its value by CheckPerspective
      break;
    case TPerspectiveFault::None:
      break;
  }
  return "";
}

const char* SourceName(TFocalSource source) {
  switch (source) {
    case TFocalSource::Exif: return "exif";
    case TFocalSource::Settings: return "settings";
    case TFocalSource::CommandLine: return "command line";
    case TFocalSource::Balls: return "balls";
    case TFocalSource::None: break;
  }
  return "none";
}

// What the model says about the balls and its own certainty.
void WriteBallNotes(const TPerspectiveRun& run, const std::string& path) {
  const std::string where = "korvella-cli: note: " + path + ": ";
  if (run.Model.FocalFromBalls)
    WriteStderr(where + "focal length " + FormatFloat("#0.0", run.Focal.Focal35) +
                " mm (35 mm terms) estimated from the balls\n");
  if (run.Model.FocalDisagrees())
    WriteStderr("korvella-cli: warning: " + path + ": the balls fit a focal length of " +
                FormatFloat("#0.0", run.Model.BallFocal.F * run.Focal.Focal35 / run.Focal.Pixels) +
                " mm (35 mm terms), not the " + FormatFloat("#0.0", run.Focal.Focal35) + " mm given\n");
  for (const int row : run.Model.UnsureRows())
    WriteStderr("korvella-cli: warning: " + path + ": ball " + std::to_string(row) +
                ": its outline fits no ball, so it is left out\n");
  if (run.Uncertain())
    WriteStderr("korvella-cli: warning: " + path + ": the corrected total is uncertain by " +
                FormatFloat("#0.0", 100 * run.Uncertainty) + " %, more than 3 %\n");
}

}  // namespace

void CheckPerspective(const TPerspectiveRun& run, const std::string& path, double /*commandLineFocal35*/) {
  if (const std::optional<std::string> focal = FocalOutOfRange(run.Focal))
    throw ECliInput(path + ": the perspective correction cannot use the focal length: " + *focal);
  if (!run.Model.Valid()) throw ECliInput(path + ": " + FaultText(run.Model.Fault));
  for (const int row : run.Model.OffSurfaceRows())
    WriteStderr("korvella-cli: warning: " + path + ": ball " + std::to_string(row) +
                " lies far off the surface the other balls lie on and is left out\n");
  WriteBallNotes(run, path);
}

std::string CorrectedLabel(const TPerspectiveRun& run, const std::string& unit) {
  return FormatFloat("#0.0000", run.Total) + " q" + unit;
}

void AddPerspectiveJson(TJson& json, const TPerspectiveRun& run, const std::string& unit) {
  json["model"] = "perspective";
  json["focal_length_px"] = run.Focal.Pixels;
  json["focal_35mm"] = run.Focal.Focal35;
  json["focal_source"] = SourceName(run.Focal.Source);
  json["corrected_label"] = CorrectedLabel(run, unit);
  json["corrected_total"] = run.Total;
  json["corrected_uncertainty_percent"] = 100 * run.Uncertainty;
  json["tilt"] = run.Model.Plane.TiltDegrees();
  json["distance"] = run.Model.Plane.AxisDistance();
  json["normal_distance"] = run.Model.Plane.NormalDistance();
  TJson heights = TJson::array();
  for (const TPerspectiveBall& b : run.Model.Balls)
    heights.push_back({{"row", b.Row}, {"distance_from_plane", b.Height}, {"used", b.Used},
                       {"pixel_diameter", b.Cone.PixelDiameter(run.Focal.Pixels)}, {"outline_unsure", b.Unsure}});
  json["ball_heights"] = std::move(heights);
}
