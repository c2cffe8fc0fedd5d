#include "settings/Settings.h"

#include "settings/Utils.h"

TSettings ReadSettings() {
  const TSettings defaults;
  TSettings settings;
  settings.BallDiameter = ReadIniFloat("General", "BallDiameter", defaults.BallDiameter);
  settings.Unit = ReadIniString("General", "Unit", defaults.Unit);
  settings.FocalLength35 = ReadIniFloat("Camera", "FocalLength35mm", defaults.FocalLength35);
  settings.ToolsLeft = ReadIniInteger("Tools", "Left", defaults.ToolsLeft);
  settings.ToolsTop = ReadIniInteger("Tools", "Top", defaults.ToolsTop);
  return settings;
}

void WriteToolsPosition(int32_t left, int32_t top) {
  WriteIniInteger("Tools", "Left", left);
  WriteIniInteger("Tools", "Top", top);
}
