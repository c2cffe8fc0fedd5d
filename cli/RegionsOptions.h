#pragma once
// The options of korvella-cli regions and their place in the command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/PictureList.h"
#include "session/FoundRegions.h"

namespace CLI {
class App;
}

struct TRegionsOptions {
  std::vector<std::string> Pictures;  // picture files and folders, in order given
  TPictureSource Source;              // --files-from, -0, --recursive
  TRegionClass Class = TRegionClass::Auto;
  double MinArea = 0;       // square units; smaller regions are left out
  bool FillHoles = false;
  bool Split = false;  // touching objects apart
  bool Lesions = false;  // each region's dark or brown spots
  std::optional<std::string> Diameter;  // every accepted ball; else the setting
  std::vector<std::string> Diameters;   // "ROW=D,ROW=D" texts for single rows, in order given
  std::optional<std::string> Unit;
  bool Json = false;
  std::string Csv;          // empty: no table
  std::string SaveOverlay;  // folder for the overlay pictures; empty: none
  bool Perspective = false;
  bool Flat = false;  // --model flat: each ball's pixel diameter from its outline fit
  double Focal35 = 0;
  int32_t Jobs = 0;         // 0: DefaultJobs()
  bool Batch = false;
  bool Append = false;  // --append: rows added to an existing table
};

// The regions command's grammar, bound to the texts it fills.
class TRegionsGrammar {
 public:
  void AddTo(CLI::App& app);
  CLI::App* Command() const { return FCommand; }
  bool Parsed() const;
  // Values CLI11 cannot check by itself, then the filled record. Throws ECliUsage.
  TRegionsOptions Options();

 private:
  CLI::App* FCommand = nullptr;
  TRegionsOptions FOptions;
  std::string FClass, FMinArea, FDiameter, FUnit, FModel, FFocal35, FJobs;
};
