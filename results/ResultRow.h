#pragma once
// One row of the results table: what a successful area command measured, on
// which picture, when, and with which balls.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"
#include "session/RegionResults.h"

struct TResultBall {
  int32_t Number = 0;       // row of the ball table, label of the ball
  double RealDiameter = 0;  // in the length unit
  double PixelDiameter = 0;
  friend bool operator==(const TResultBall&, const TResultBall&) = default;
};

// The perspective-corrected figures of an area command that had them.
struct TResultPerspective {
  double Area = 0;         // square units
  double TiltDegrees = 0;  // of the surface against the picture plane
  double Distance = 0;     // of the surface from the camera, in the length unit
  double Uncertainty = 0;  // of Area, relative (0.012: ± 1.2 %); 0: not known
  friend bool operator==(const TResultPerspective&, const TResultPerspective&) = default;
};

// A picture without balls scaled by a line over a known length.
struct TResultLineScale {
  double Length = 0;  // in the length unit
  double Pixels = 0;  // of the halved picture
  friend bool operator==(const TResultLineScale&, const TResultLineScale&) = default;
};

// A row measures one region, or is the total of all regions of an area
// command (the only kind rows stored before regions had rows of their own).
struct TResultRow {
  std::string Picture;     // file name without folder
  std::string When;        // "yyyy-MM-dd HH:mm:ss", local time
  double Area = 0;         // square units
  std::string LengthUnit;  // the "Unit" setting, e.g. "mm"
  int32_t Polygons = 0;
  std::vector<TResultBall> Balls;  // ascending by number
  std::optional<TResultPerspective> Perspective;  // none: empty cells
  int32_t Region = 0;     // the region's number; 0: the total row
  std::string Name;       // the region's name as typed; empty: unnamed
  std::optional<double> Perimeter, CorrectedPerimeter;  // units; none for the total
  std::optional<TResultLineScale> LineScale;  // none: scaled by the balls
};

// The polygons whose fans the triangle list holds.
int32_t CountPolygons(const TTriangles& triangles);

// The accepted balls the triangles are scaled by, each once; of the
// triangles first .. end - 1 only.
std::vector<TResultBall> BallsUsed(const TRefBalls* balls, const TTriangles& triangles);
std::vector<TResultBall> BallsUsed(const TRefBalls* balls, const TTriangles& triangles, int first, int end);

// The row for the triangles as the area command has just computed them.
TResultRow MakeResultRow(const std::string& picturePath, const std::string& when,
                         const TRefBalls* balls, const TTriangles& triangles,
                         const std::string& lengthUnit,
                         const std::optional<TResultPerspective>& perspective = std::nullopt);

// The rows of one area command: one per region (regions as RegionResults
// gives them after the command, with the perspective model when it was
// valid), then the total row of MakeResultRow. perspective: the total's.
std::vector<TResultRow> MakeResultRows(const std::string& picturePath, const std::string& when,
                                       const TRefBalls* balls, const TTriangles& triangles,
                                       const std::vector<TRegionResult>& regions, const std::string& lengthUnit,
                                       const std::optional<TResultPerspective>& perspective,
                                       const std::optional<TResultLineScale>& lineScale);

// "Strecke 100 mm = 812,4 px" with the user's separator.
std::string LineScaleText(const TResultLineScale& scale, const std::string& lengthUnit);

// Column headings and the row's texts, numbers with the given decimal
// separator: the corrected area first, then the area with four decimals as
// the result label shows it, the area unit as "q" + length unit; tilt and
// distance with one decimal; corrected area, tilt and distance empty
// without a corrected total. Appended: the region's number and name
// ("Gesamt" on the total row), perimeter and corrected perimeter with four
// decimals, and the scale ("Kugeln" or the line's).
std::vector<std::string> ResultHeadings();
std::vector<std::string> ResultFields(const TResultRow& row, char decimalSeparator);
