#pragma once
// The settings as plain values: read from korvella.ini where a program
// starts or a command begins, and handed down to the code that uses them, so
// that nothing below the window and the command line opens the file.
#include <cstdint>
#include <optional>
#include <string>

struct TSettings {
  double BallDiameter = 5.0;  // "General"/"BallDiameter": offered for every accepted ball
  std::string Unit = "mm";    // "General"/"Unit": the length unit the areas name
  double FocalLength35 = 0;   // "Camera"/"FocalLength35mm": 0 for none
  int32_t ToolsLeft = 0;      // "Tools"/"Left" and "Top": the palette's place
  int32_t ToolsTop = 0;
  // A number setting that is there but no number: the sentence that says so
  // (its value above is then the default, or 0 for the focal length); empty
  // when it was read or is missing.
  std::string BallDiameterFault, FocalLengthFault;
};

// Every value from the settings file; a missing file, section or key gives
// the default above. Numbers read with '.' or ',' alike. Values that are
// there but no usable number are left to the caller to say (SayFaults) or
// to refuse, when a command cannot do without them.
TSettings ReadSettings();
// Each fault of the settings as a notice (IniNotice), once.
void SayFaults(const TSettings& settings);

// The "FocalLength35mm" setting's text as a focal length: its value when it
// is a number above 0; else 0, and a note for a text that is there but no
// usable number ("30 mm", nan, inf, -5, 1e309).
double FocalSettingValue(const std::optional<std::string>& text, std::string& note);

// Writes the palette's place. Throws EIniFileException when the file cannot
// be written.
void WriteToolsPosition(int32_t left, int32_t top);
