#pragma once
// korvella-cli area: each closed polygon's own figures as a text line, a CSV
// row and a JSON object, beside the total the single label gives; and the
// lengths of --line.
#include <string>
#include <vector>

#include "json/JsonText.h"
#include "session/MeasurementSession.h"
#include "session/RegionResults.h"

// "region 2 Blatt: 12.3456 qmm, perimeter 14.2000 mm", with the figures on
// the surface when the perspective model was asked for.
std::string RegionText(const TRegionResult& region, const std::string& unit, bool perspective);

// With a line scale the rows end with the scale's source and the line.
std::string RegionCsvHeading(bool perspective, bool lineScale = false);
std::string RegionCsvRow(const std::string& path, const TRegionResult& region, const std::string& unit,
                         bool perspective, const TLineScale* lineScale = nullptr);

// The "scale" object of a line scale: source, ends, length, pixels.
TJson LineScaleJson(const TLineScale& scale);
// "scale: line 5,200 405,200 = 100 mm (400 px)"
std::string LineScaleLine(const TLineScale& scale, const std::string& unit);

// The "regions" array: number, name (null when unnamed), area, perimeter,
// corrected figures with the perspective model (null beyond the horizon), polygon.
TJson RegionsJson(const std::vector<TRegionResult>& regions, bool perspective);

// A measured line ("Strecke") with its ends.
struct TMeasuredLine {
  TPoint From, To;
  TMeasurementSession::TLength Length;
};

// "line 1: 41.2345 mm (ball 2)" ("(line scale)" without a ball), on the
// surface too with the perspective model.
std::string LineText(size_t number, const TMeasuredLine& line, const std::string& unit, bool perspective);
// The "lines" array: number, ends, length, ball row (null with a line
// scale), corrected length with the perspective model (null beyond the horizon).
TJson LinesJson(const std::vector<TMeasuredLine>& lines, bool perspective);
