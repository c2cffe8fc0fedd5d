#include "cli/AreaRegions.h"

#include "cli/BatchRun.h"
#include "platform/NumberText.h"

namespace {

TJson RegionJson(const TRegionResult& r, bool perspective) {
  TJson polygon = TJson::array();
  for (const TPoint& p : r.Polygon) polygon.push_back({p.X, p.Y});
  TJson json = {{"region", r.Number}, {"name", r.Name.empty() ? TJson() : TJson(r.Name)}, {"area", r.Area},
                {"perimeter", r.Perimeter}};
  if (perspective) {
    json["corrected_area"] = r.Corrected ? TJson(r.CorrectedArea) : TJson();
    json["corrected_perimeter"] = r.Corrected ? TJson(r.CorrectedPerimeter) : TJson();
  }
  json["polygon"] = std::move(polygon);
  return json;
}

}  // namespace

std::string RegionText(const TRegionResult& r, const std::string& unit, bool perspective) {
  std::string text = "region " + std::to_string(r.Number) + (r.Name.empty() ? "" : " " + r.Name) + ": " +
                     FormatFloat("#0.0000", r.Area) + " q" + unit + ", perimeter " +
                     FormatFloat("#0.0000", r.Perimeter) + " " + unit;
  if (r.Corrected)
    text += "; on the surface " + FormatFloat("#0.0000", r.CorrectedArea) + " q" + unit + ", perimeter " +
            FormatFloat("#0.0000", r.CorrectedPerimeter) + " " + unit;
  else if (perspective)
    text += "; beyond the surface's horizon";
  return text + "\n";
}

std::string RegionCsvHeading(bool perspective, bool lineScale) {
  return std::string("file,region,name,area,perimeter,unit") + (perspective ? ",corrected_area,corrected_perimeter" : "") +
         (lineScale ? ",scale,scale_length,scale_pixels" : "");
}

std::string RegionCsvRow(const std::string& path, const TRegionResult& r, const std::string& unit, bool perspective,
                         const TLineScale* lineScale) {
  std::string row = CsvField(path) + "," + std::to_string(r.Number) + "," + CsvField(r.Name) + "," + Double17(r.Area) +
                    "," + Double17(r.Perimeter) + "," + CsvField(unit);
  if (perspective)
    row += "," + (r.Corrected ? Double17(r.CorrectedArea) : "") + "," + (r.Corrected ? Double17(r.CorrectedPerimeter) : "");
  if (lineScale) row += ",line," + Double17(lineScale->Length) + "," + Double17(lineScale->Pixels());
  return row + "\n";
}

TJson LineScaleJson(const TLineScale& scale) {
  return {{"source", "line"},
          {"from", {scale.A.X, scale.A.Y}},
          {"to", {scale.B.X, scale.B.Y}},
          {"length", scale.Length},
          {"pixels", scale.Pixels()}};
}

std::string LineScaleLine(const TLineScale& scale, const std::string& unit) {
  return "scale: line " + std::to_string(scale.A.X) + "," + std::to_string(scale.A.Y) + " " +
         std::to_string(scale.B.X) + "," + std::to_string(scale.B.Y) + " = " + FloatToStr(scale.Length) + " " + unit +
         " (" + FormatFloat("#0.0", scale.Pixels()) + " px), no balls\n";
}

TJson RegionsJson(const std::vector<TRegionResult>& regions, bool perspective) {
  TJson list = TJson::array();
  for (const TRegionResult& r : regions) list.push_back(RegionJson(r, perspective));
  return list;
}

std::string LineText(size_t number, const TMeasuredLine& line, const std::string& unit, bool perspective) {
  std::string text = "line " + std::to_string(number) + ": " + FormatFloat("#0.0000", line.Length.Length) + " " + unit +
                     (line.Length.Ball < 0 ? " (line scale)" : " (ball " + std::to_string(line.Length.Ball + 1) + ")");
  if (perspective && line.Length.Corrected)
    text += "; on the surface " + FormatFloat("#0.0000", line.Length.CorrectedLength) + " " + unit;
  else if (perspective)
    text += "; beyond the surface's horizon";
  return text + "\n";
}

TJson LinesJson(const std::vector<TMeasuredLine>& lines, bool perspective) {
  TJson list = TJson::array();
  for (size_t k = 0; k < lines.size(); ++k) {
    const TMeasuredLine& line = lines[k];
    TJson json = {{"line", k + 1},
                  {"from", {line.From.X, line.From.Y}},
                  {"to", {line.To.X, line.To.Y}},
                  {"length", line.Length.Length},
                  {"ball", line.Length.Ball < 0 ? TJson() : TJson(line.Length.Ball + 1)}};
    if (perspective) json["corrected_length"] = line.Length.Corrected ? TJson(line.Length.CorrectedLength) : TJson();
    list.push_back(std::move(json));
  }
  return list;
}
