#include "cli/SettingsFaults.h"

#include "cli/Options.h"
#include "settings/Utils.h"

void CheckAreaSettings(const TAreaOptions& options, const TSettings& settings) {
  if (!settings.BallDiameterFault.empty()) {
    if (options.Measurements.empty() && !options.Diameter)
      throw ECliInput(settings.BallDiameterFault + "; give --diameter D or correct the setting");
    IniNotice(settings.BallDiameterFault);
  }
  if (!settings.FocalLengthFault.empty() && !options.Perspective) IniNotice(settings.FocalLengthFault);
}

void CheckFocalSetting(const TPerspectiveRun& run, const TSettings& settings, const std::string& path) {
  if (settings.FocalLengthFault.empty()) return;
  if (run.Focal.Source == TFocalSource::CommandLine || run.Focal.Source == TFocalSource::Exif) return;
  throw ECliInput(path + ": " + settings.FocalLengthFault + "; give --focal-35mm MM or correct the setting");
}
