#include "results/ResultRow.h"

#include <algorithm>
#include <set>

#include "platform/NumberText.h"

namespace {

// Number texts are made with the user's separator; exports may ask for another.
std::string WithSeparator(std::string text, char decimalSeparator) {
  std::replace(text.begin(), text.end(), DecimalSeparator(), decimalSeparator);
  return text;
}

std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string BallsText(const TResultRow& row, char decimalSeparator) {
  std::string text;
  for (const TResultBall& ball : row.Balls) {
    if (!text.empty()) text += "; ";
    text += "Kugel " + IntToStr(ball.Number) + ": " +
            WithSeparator(FloatToStr(ball.RealDiameter), decimalSeparator) + " " + row.LengthUnit +
            " = " + WithSeparator(FormatFloat("#0.##", ball.PixelDiameter), decimalSeparator) +
            " px";
  }
  return text;
}

// Corrected area, tilt and distance, or three empty cells.
std::vector<std::string> PerspectiveTexts(const TResultRow& row, char decimalSeparator) {
  if (!row.Perspective) return {"", "", ""};
  const TResultPerspective& p = *row.Perspective;
  return {WithSeparator(FormatFloat("#0.0000", p.Area), decimalSeparator),
          WithSeparator(FormatFloat("#0.0", p.TiltDegrees), decimalSeparator),
          WithSeparator(FormatFloat("#0.0", p.Distance), decimalSeparator)};
}

std::string NumberOrEmpty(const std::optional<double>& value, char decimalSeparator) {
  return value ? WithSeparator(FormatFloat("#0.0000", *value), decimalSeparator) : "";
}

// "± 1,2 %", empty without a known uncertainty.
std::string UncertaintyText(const TResultRow& row, char decimalSeparator) {
  if (!row.Perspective || !(row.Perspective->Uncertainty > 0)) return "";
  return "± " + WithSeparator(FormatFloat("#0.0", 100 * row.Perspective->Uncertainty), decimalSeparator) + " %";
}

}  // namespace

int32_t CountPolygons(const TTriangles& triangles) {
  return static_cast<int32_t>(triangles.FanPolygons().size());
}

std::vector<TResultBall> BallsUsed(const TRefBalls* balls, const TTriangles& triangles) {
  return BallsUsed(balls, triangles, 0, triangles.Count());
}

std::vector<TResultBall> BallsUsed(const TRefBalls* balls, const TTriangles& triangles, int first, int end) {
  std::set<int32_t> indices;
  for (int t = first; t < end; ++t) indices.insert(triangles[t].BallIndex);
  std::vector<TResultBall> used;
  for (const int32_t index : indices) {
    if (!balls || index < 0 || index >= balls->Count()) continue;
    const TRefBall& ball = (*balls)[index];
    if (ball.IsBall) used.push_back({index + 1, ball.RealDiameter, ball.PixelDiameter});
  }
  return used;
}

TResultRow MakeResultRow(const std::string& picturePath, const std::string& when,
                         const TRefBalls* balls, const TTriangles& triangles,
                         const std::string& lengthUnit,
                         const std::optional<TResultPerspective>& perspective) {
  return TResultRow{FileNameOf(picturePath),  when,
                    triangles.TotalArea(),    lengthUnit,
                    CountPolygons(triangles), BallsUsed(balls, triangles),
                    perspective};
}

std::vector<TResultRow> MakeResultRows(const std::string& picturePath, const std::string& when,
                                       const TRefBalls* balls, const TTriangles& triangles,
                                       const std::vector<TRegionResult>& regions, const std::string& lengthUnit,
                                       const std::optional<TResultPerspective>& perspective,
                                       const std::optional<TResultLineScale>& lineScale) {
  const std::vector<std::pair<int, int>> ranges = FanRanges(triangles);
  std::vector<TResultRow> rows;
  for (size_t k = 0; k < regions.size() && k < ranges.size(); ++k) {
    const TRegionResult& r = regions[k];
    TResultRow& row = rows.emplace_back();
    row.Picture = FileNameOf(picturePath);
    row.When = when;
    row.Area = r.Area;
    row.LengthUnit = lengthUnit;
    row.Polygons = 1;
    row.Balls = BallsUsed(balls, triangles, ranges[k].first, ranges[k].second);
    // The tilt and distance are the surface's, the same for every region
    if (perspective && r.Corrected)
      row.Perspective =
          TResultPerspective{r.CorrectedArea, perspective->TiltDegrees, perspective->Distance, r.Uncertainty};
    row.Region = r.Number;
    row.Name = r.Name;
    row.Perimeter = r.Perimeter;
    if (perspective && r.Corrected) row.CorrectedPerimeter = r.CorrectedPerimeter;
    row.LineScale = lineScale;
  }
  TResultRow& total = rows.emplace_back(MakeResultRow(picturePath, when, balls, triangles, lengthUnit, perspective));
  total.LineScale = lineScale;
  return rows;
}

std::string LineScaleText(const TResultLineScale& scale, const std::string& lengthUnit) {
  return "Strecke " + FloatToStr(scale.Length) + " " + lengthUnit + " = " + FormatFloat("#0.0", scale.Pixels) + " px";
}

std::vector<std::string> ResultHeadings() {
  // The corrected area is the true one on a tilted photo, so it comes first
  // and is named so; the ball-scaled area beside it. The distance is in the
  // length unit of the row's "Einheit", so its heading names no unit.
  return {"Bild",     "Datum/Zeit", "Wahre Fläche (perspektivisch korrigiert)", "Fläche (ohne Perspektive)",
          "Einheit",  "Neigung (°)", "Abstand", "Polygone", "Kugeln", "Unsicherheit perspektivisch",
          "Nr.",      "Name",        "Umfang",  "Umfang (perspektivisch korrigiert)", "Maßstab"};
}

std::vector<std::string> ResultFields(const TResultRow& row, char decimalSeparator) {
  const std::vector<std::string> perspective = PerspectiveTexts(row, decimalSeparator);
  return {row.Picture,
          row.When,
          perspective[0],
          WithSeparator(FormatFloat("#0.0000", row.Area), decimalSeparator),
          "q" + row.LengthUnit,
          perspective[1],
          perspective[2],
          IntToStr(row.Polygons),
          BallsText(row, decimalSeparator),
          UncertaintyText(row, decimalSeparator),
          row.Region > 0 ? IntToStr(row.Region) : "",
          row.Region > 0 ? TRegionResult{row.Region, row.Name}.ShownName() : "Gesamt",
          NumberOrEmpty(row.Perimeter, decimalSeparator),
          NumberOrEmpty(row.CorrectedPerimeter, decimalSeparator),
          row.LineScale ? WithSeparator(LineScaleText(*row.LineScale, row.LengthUnit), decimalSeparator) : "Kugeln"};
}
