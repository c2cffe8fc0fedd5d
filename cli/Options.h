#pragma once
// The command line of korvella-cli: two commands and their options.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/PictureList.h"
#include "cli/RegionsOptions.h"
#include "imaging/Vision.h"

// Wrong arguments: the usage is shown, exit code 2.
class ECliUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value an option cannot take (or an option its neighbours exclude): exit
// code 2, said in one line with a pointer to --help, since the line names
// what to change.
class ECliValue : public ECliUsage {
 public:
  using ECliUsage::ECliUsage;
};

// Input the command cannot work with (a file, a polygon, a number): exit code 1.
class ECliInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

// The --append option's help, for every command with a table.
inline constexpr const char* kAppendHelp =
    "with --csv FILE: add the rows to an existing table of the same columns (the heading only to a new one)";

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

// "ROW=D,ROW=D ..." (also separated by ';' or blanks). Each D must be a
// number with a decimal point; a decimal comma stays with its number
// ("1=6,5,2=7" is rows 1 and 2) to be refused with a hint. Throws ECliUsage.
std::vector<std::pair<int32_t, std::string>> ParseDiameters(const std::string& text);

// A diameter text as the ball table will read it, a finite number greater
// than 0 with a decimal point. Throws ECliUsage.
void CheckDiameter(const std::string& text);
// A --diameters row the run's ball table has (1 .. rows). Throws ECliInput.
void CheckTableRow(int32_t row, int rows);

// --diameter (when given) and every --diameters text. Throws ECliUsage.
void CheckDiameterTexts(const std::string* diameter, const std::vector<std::string>& diameters);
