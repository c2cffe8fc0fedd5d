#include "settings/Settings.h"

#include <cmath>

#include "platform/NumberText.h"
#include "settings/Utils.h"

TSettings ReadSettings() {
  const TSettings defaults;
  TSettings settings;
  std::string fault;
  settings.BallDiameter = ReadIniNumber("General", "BallDiameter", fault).value_or(defaults.BallDiameter);
  if (!fault.empty())
    settings.BallDiameterFault = fault + "; es gilt der Durchmesser " + FloatToStr(defaults.BallDiameter);
  settings.Unit = ReadIniString("General", "Unit", defaults.Unit);
  settings.FocalLength35 =
      FocalSettingValue(ReadIniString("Camera", "FocalLength35mm", ""), settings.FocalLengthFault);
  settings.ToolsLeft = ReadIniInteger("Tools", "Left", defaults.ToolsLeft);
  settings.ToolsTop = ReadIniInteger("Tools", "Top", defaults.ToolsTop);
  return settings;
}

void SayFaults(const TSettings& settings) {
  for (const std::string* fault : {&settings.BallDiameterFault, &settings.FocalLengthFault})
    if (!fault->empty()) IniNotice(*fault);
}

void WriteToolsPosition(int32_t left, int32_t top) {
  WriteIniInteger("Tools", "Left", left);
  WriteIniInteger("Tools", "Top", top);
}

double FocalSettingValue(const std::optional<std::string>& text, std::string& note) {
  note.clear();
  if (!text || text->empty()) return 0;
  double value = 0;
  if (IniTextToFloat(*text, value) && value > 0) return value;
  note = "Die Einstellung \"FocalLength35mm\" im Abschnitt \"Camera\" ist keine Brennweite in mm (\"" +
         text->substr(0, 40) + "\") und bleibt unbeachtet";
  return 0;
}
