#include "cli/PerspectiveCli.h"

#include <iostream>

#include "cli/Options.h"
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
    case TFocalSource::None: break;
  }
  return "none";
}

}  // namespace

void CheckPerspective(const TPerspectiveRun& run, const std::string& path, double commandLineFocal35) {
  if (!run.Model.Valid()) throw ECliInput(path + ": " + FaultText(run.Model.Fault));
  if (commandLineFocal35 > 0 && run.Focal.Source != TFocalSource::CommandLine)
    std::cerr << "korvella-cli: note: --focal-35mm is not used; the focal length comes from the "
              << (run.Focal.Source == TFocalSource::Exif ? "picture's EXIF data" : "settings") << " ("
              << FloatToStr(run.Focal.Focal35) << " mm)\n";
  for (const int row : run.Model.OffSurfaceRows())
    std::cerr << "korvella-cli: warning: ball " << row
              << " lies far off the surface the other balls lie on and is left out\n";
}

std::string CorrectedLabel(const TPerspectiveRun& run, const std::string& unit) {
  return FormatFloat("#0.0000", run.Total) + " q" + unit;
}

void WritePerspectiveJson(TJsonWriter& json, const TPerspectiveRun& run, const std::string& unit) {
  json.Key("model").String("perspective");
  json.Key("focal_length_px").Double(run.Focal.Pixels).Key("focal_35mm").Double(run.Focal.Focal35);
  json.Key("focal_source").String(SourceName(run.Focal.Source));
  json.Key("corrected_label").String(CorrectedLabel(run, unit)).Key("corrected_total").Double(run.Total);
  json.Key("tilt").Double(run.Model.Plane.TiltDegrees());
  json.Key("distance").Double(run.Model.Plane.AxisDistance());
  json.Key("normal_distance").Double(run.Model.Plane.NormalDistance());
  json.Key("ball_heights").BeginArray();
  for (const TPerspectiveBall& b : run.Model.Balls) {
    json.BeginObject().Key("row").Int(b.Row).Key("distance_from_plane").Double(b.Height);
    json.Key("used").Bool(b.Used).Key("pixel_diameter").Double(b.Cone.PixelDiameter(run.Focal.Pixels));
    json.EndObject();
  }
  json.EndArray();
}
