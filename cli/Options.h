#pragma once
// The command line of korvella-cli: two commands and their options.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/CliErrors.h"
#include "cli/DiameterOptions.h"
#include "cli/PictureList.h"
#include "cli/RegionsOptions.h"
#include "imaging/Vision.h"

struct TDetectOptions {
  std::vector<std::string> Pictures;  // picture files and folders, in order given
  TPictureSource Source;              // --files-from, -0, --recursive
  bool Json = false;
  std::string Csv;   // empty: no table written
  int32_t Jobs = 0;  // pictures run at once; 0: DefaultJobs()
  bool Batch = false;  // results name their file even for a single picture (--batch, several, a folder)
  std::string SaveAccu, SaveEdge, SaveMarked, SaveChart;  // empty: not saved
  int32_t ChartIndex = -1;                                // with SaveChart
  std::optional<double> Reduction;  // --reduction N: that scale alone; none (auto): every scale
  bool Append = false;              // --append: rows added to an existing table
};

struct TAreaOptions {
  std::string Picture;
  std::vector<std::string> Polygons;   // "X,Y X,Y ..." each, one region each, in order given
  std::vector<std::string> Names;      // the regions' names in the same order; fewer: the rest unnamed
  std::vector<std::string> Lines;      // "X,Y X,Y" each: a length to measure ("Strecke")
  std::optional<std::string> Diameter;  // every accepted ball
  std::vector<std::string> Diameters;   // "ROW=D,ROW=D ..." texts, in order given
  std::optional<std::string> Unit;
  bool Json = false;
  bool Perspective = false;  // --model perspective (default text)
  double Focal35 = 0;        // --focal-35mm; 0: not given
  std::vector<std::string> Measurements;  // saved measurements to recompute instead
  std::string Csv;                        // one row per region; with Measurements one per file
  std::optional<double> Reduction;        // as TDetectOptions::Reduction
  bool Append = false;                    // --append: rows added to an existing table
  std::optional<std::string> Scale;       // --scale "X,Y X,Y=LENGTH": a line's scale instead of the balls'
};

struct THelpRequest {};
struct TVersionRequest {};

using TCommand = std::variant<THelpRequest, TDetectOptions, TAreaOptions, TRegionsOptions, TVersionRequest>;

// Throws ECliUsage.
TCommand ParseCommandLine(const std::vector<std::string>& args);

// The synopsis shown with an argument error.
std::string UsageText();
// The synopsis, every command and option, examples and exit codes (--help).
std::string HelpText();

// "X,Y X,Y ...": whole pixel coordinates separated by blanks. Throws ECliUsage.
std::vector<TPoint> ParsePolygon(const std::string& text);

// "X,Y X,Y": the two ends of a line. Throws ECliUsage.
std::pair<TPoint, TPoint> ParseLine(const std::string& text);

// --scale "X,Y X,Y=LENGTH": a line over a known length, its ends in pixels
// of the halved picture, its length in the unit. Throws ECliUsage.
struct TScaleLine {
  TPoint From, To;
  double Length = 0;
};
TScaleLine ParseScale(const std::string& text);

