#include "settings/Settings.h"

#include <cmath>

#include "platform/NumberText.h"
#include "settings/Utils.h"

TSettings ReadSettings() {
  const TSettings defaults;
  TSettings settings;
  settings.BallDiameter = ReadIniFloat("General", "BallDiameter", defaults.BallDiameter);
  settings.Unit = ReadIniString("General", "Unit", defaults.Unit);
  std::string note;
  settings.FocalLength35 = FocalSettingValue(ReadIniString("Camera", "FocalLength35mm", ""), note);
  if (!note.empty()) IniNotice(note);
  settings.ToolsLeft = ReadIniInteger("Tools", "Left", defaults.ToolsLeft);
  settings.ToolsTop = ReadIniInteger("Tools", "Top", defaults.ToolsTop);
  return settings;
}

void WriteToolsPosition(int32_t left, int32_t top) {
  WriteIniInteger("Tools", "Left", left);
  WriteIniInteger("Tools", "Top", top);
}

double FocalSettingValue(const std::optional<std::string>& text, std::string& note) {
  note.clear();
  if (!text || text->empty()) return 0;
  double value = 0;
  if (TryStrToFloat(*text, value) && std::isfinite(value) && value > 0) return value;
  note = "Die Einstellung \"FocalLength35mm\" im Abschnitt \"Camera\" ist keine Brennweite in mm (\"" +
         text->substr(0, 40) + "\") und bleibt unbeachtet";
  return 0;
}
