#include "cli/TrueAreaCli.h"

#include <string>

#include "cli/Options.h"
#include "platform/StderrGate.h"
#include "platform/NumberText.h"

namespace {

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

}  // namespace

// The palette's words for the same faults and notes, the file named first;
// the notes (which name the balls left out) before the fault.
std::string PerspectiveFault(const TPerspectiveRun& run, const std::string& path) {
  for (const std::string& note : PerspectiveNotes(run)) WriteStderr("korvella-cli: Hinweis: " + path + ": " + note + "\n");
  if (run.Model.Valid()) return "";
  std::string fault = path + ": Perspektivisch korrigiert: " + PerspectiveFaultText(run);
  if (run.Model.Fault == TPerspectiveFault::NoFocalLength) fault += " oder --focal-35mm MM";
  return fault;
}

void CheckPerspective(const TPerspectiveRun& run, const std::string& path, double /*commandLineFocal35*/) {
  if (const std::string fault = PerspectiveFault(run, path); !fault.empty()) throw ECliInput(fault);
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
