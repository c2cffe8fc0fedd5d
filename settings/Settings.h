#pragma once
// The settings as plain values: read from korvella.ini where a program
// starts or a command begins, and handed down to the code that uses them, so
// that nothing below the window and the command line opens the file.
#include <cstdint>
#include <string>

struct TSettings {
  double BallDiameter = 5.0;  // "General"/"BallDiameter": offered for every accepted ball
  std::string Unit = "mm";    // "General"/"Unit": the length unit the areas name
  double FocalLength35 = 0;   // "Camera"/"FocalLength35mm": 0 for none
  int32_t ToolsLeft = 0;      // "Tools"/"Left" and "Top": the palette's place
  int32_t ToolsTop = 0;
};

// Every value from the settings file; a missing file, section or key gives
// the default above.
TSettings ReadSettings();

// Writes the palette's place. Throws EIniFileException when the file cannot
// be written.
void WriteToolsPosition(int32_t left, int32_t top);
