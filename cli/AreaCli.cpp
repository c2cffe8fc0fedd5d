// korvella-cli area: the polygon's area, each fan triangle scaled by its ball.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>

#include "cli/AreaRegions.h"
#include "cli/BatchRun.h"
#include "cli/CliDiameters.h"
#include "cli/Commands.h"
#include "cli/JsonLine.h"
#include "cli/OutputCheck.h"
#include "cli/PictureRun.h"
#include "cli/SettingsFaults.h"
#include "cli/TrueAreaCli.h"
#include "platform/StderrGate.h"
#include "session/MeasurementSession.h"
#include "measurementfile/SessionFile.h"
#include "platform/NumberText.h"

namespace {

// The diameters given on the command line; a row that is no accepted ball is named.
void SetDiameters(const TAreaOptions& o, const std::vector<std::pair<int32_t, double>>& rows,
                  TMeasurementSession& session) {
  for (const int32_t row : SetCliDiameters(o.Diameter, rows, session))
    WriteStderr("korvella-cli: Hinweis: Zeile " + std::to_string(row) +
                " ist keine akzeptierte Kugel; ihr Durchmesser wird nicht verwendet\n");
}

// Polygons are drawn over the marked picture, as in the window; no page
// picture or chart is needed.
TDrawings MarksOnly() {
  TDrawings draw;
  draw.Accu = draw.Edge = false;
  draw.Chart = TDrawings::NoChart;
  return draw;
}

// Vertices are clicks on the halved picture: each lies on one of its pixels.
// The session checks them; the command line says it in its own words.
void CheckVerticesInside(const std::vector<TPoint>& vertices, const TMeasurementSession& session) {
  try {
    session.CheckOnPicture({vertices});
  } catch (const EVertexOffPicture& off) {
    if (off.Width <= 0 || off.Height <= 0)
      throw ECliInput("Das halbierte Bild ist leer: kein Eckpunkt kann darauf liegen");
    throw ECliInput("Der Eckpunkt " + std::to_string(off.At.X) + "," + std::to_string(off.At.Y) +
                    " liegt außerhalb des halbierten Bildes (" + std::to_string(off.Width) + " x " +
                    std::to_string(off.Height) + " Pixel, 0,0 bis " + std::to_string(off.Width - 1) + "," +
                    std::to_string(off.Height - 1) + ")");
  }
}

// The picture opened into a new session: its file, size and unmarked halves.
void OpenSessionPicture(const TPictureRun& run, TMeasurementSession& session) {
  session.OpenPicture(run.Path, run.OrigWidth, run.OrigHeight, run.Picture);
}

// The detection on the run's picture, its objects and balls into the
// session, every accepted ball at offeredDiameter.
void DetectInto(const TAreaOptions& options, double offeredDiameter, TPictureRun& run, TMeasurementSession& session) {
  ChooseScales(run, options.Reduction);
  RunDetection(run, MarksOnly());
  session.Objects() = run.Objects;
  session.TakeDetection(offeredDiameter);
}

std::string TextResult(const std::string& label, const TTriangles& triangles) {
  std::string text = label + "\n";
  for (int t = 0; t < triangles.Count(); ++t) {
    const TTriangle& tr = triangles[t];
    char line[200];
    std::snprintf(line, sizeof line, "triangle %d: centroid %d,%d  ball %d  area %s\n", t + 1, tr.CX, tr.CY,
                  tr.BallIndex + 1, FloatToStr(tr.Area).c_str());
    text += line;
  }
  return text;
}

TJson BallObject(const TRefBall& b, int row) {
  return {{"row", row}, {"IsBall", b.IsBall}, {"X", b.X}, {"Y", b.Y}, {"PixelDiameter", b.PixelDiameter},
          {"RealDiameter", b.RealDiameter}, {"Scale", b.Scale}};
}

TJson TriangleObject(const TTriangle& tr) {
  TJson json = TJson::object();
  for (const auto& [name, p] : {std::pair{"P1", tr.P1}, std::pair{"P2", tr.P2}, std::pair{"P3", tr.P3}})
    json[name] = {p.X, p.Y};
  json["CX"] = tr.CX;
  json["CY"] = tr.CY;
  json["BallIndex"] = tr.BallIndex;
  json["Area"] = tr.Area;
  return json;
}

TJson JsonResult(const TPictureRun& run, const std::string& label, const std::string& unit,
                 const TRefBalls& balls, const TTriangles& triangles, const TPerspectiveRun* perspective,
                 const std::optional<TJson>& regions) {
  TJson json = {{"orig_width", run.OrigWidth}, {"orig_height", run.OrigHeight},
                {"width", run.Picture.Width()}, {"height", run.Picture.Height()},
                {"label", label}, {"unit", unit}, {"total", triangles.TotalArea()}};
  TJson ballList = TJson::array();
  for (int i = 0; i < balls.Count(); ++i) ballList.push_back(BallObject(balls[i], i + 1));
  json["balls"] = std::move(ballList);
  TJson triangleList = TJson::array();
  for (int t = 0; t < triangles.Count(); ++t) triangleList.push_back(TriangleObject(triangles[t]));
  json["triangles"] = std::move(triangleList);
  if (regions) json["regions"] = *regions;
  if (perspective) AddPerspectiveJson(json, *perspective, unit);
  json["file"] = run.Path;
  return json;
}

// The area of a saved measurement, recomputed as the window computes it when
// the measurement is opened.
TFileOutput RecomputeMeasurement(const TAreaOptions& options, const TSettings& settings, const std::string& path,
                                 TPictureRun& run) {
  const TMeasurement m = ReadMeasurementFile(path);
  const std::string picture = ResolvedPicturePath(path, m.Picture);
  OpenPicture(picture, run);
  TMeasurementSession session;
  OpenSessionPicture(run, session);
  CheckPolygonsOnPicture(m, session, path);
  DetectInto(options, settings.BallDiameter, run, session);
  ApplyMeasurement(m, path, session, run.Picture, HalvedRunEntries(run.ScaleReport));
  const double total = session.ComputeArea(run.Picture);
  const std::string label = AreaLabel(total, m.Unit);
  TJson json{{"file", path}, {"picture", picture}, {"label", label}, {"unit", m.Unit},
             {"total", total}, {"saved_total", m.Total}};
  std::string text = path + ": " + label + "\n";
  std::string csv = CsvField(path) + "," + CsvField(picture) + "," + Double17(total) + "," + CsvField(m.Unit);
  if (options.Perspective) {
    // The focal length of the picture the measurement was made on
    const TPerspectiveRun perspective = session.Perspective(settings.FocalLength35, options.Focal35);
    CheckFocalSetting(perspective, settings, path);
    CheckPerspective(perspective, path, options.Focal35);
    AddPerspectiveJson(json, perspective, m.Unit);
    text = path + ": " + CorrectedLabel(perspective, m.Unit) + " (perspektivisch korrigiert), " + label + "\n";
    csv += "," + Double17(perspective.Total) + "," + Double17(perspective.Model.Plane.TiltDegrees()) + "," +
           Double17(perspective.Model.Plane.AxisDistance()) + "," + Double17(100 * perspective.Uncertainty);
    json["regions"] = RegionsJson(session.Regions(&perspective), true);
  } else {
    json["regions"] = RegionsJson(session.Regions(), false);
  }
  TFileOutput output;
  output.Text = options.Json ? JsonLine(std::move(json), kRemeasureFormat) : text;
  output.Csv = csv + "\n";
  return output;
}

int RecomputeMeasurements(const TAreaOptions& options, const TSettings& settings) {
  CheckCliOutputs({{"--csv", options.Csv, TFileContent::Other}}, options.Measurements);
  TCsvFile csv(options.Csv, options.Perspective ? "file,picture,total,unit,corrected_total,tilt,distance,uncertainty_percent"
                                                : "file,picture,total,unit",
               options.Append);
  const int exitCode = RunBatch(
      options.Measurements.size(), 0, options.Json, csv, [&](size_t index) { return options.Measurements[index]; },
      [&](size_t index, TPictureRun& run) {
        return RecomputeMeasurement(options, settings, options.Measurements[index], run);
      });
  csv.Close();
  return exitCode;
}

// The polygons' area: the total label and the triangles as a single polygon
// always gave them, then each region and each line; CSV: a row per region.
TFileOutput AreaOfPolygons(const TAreaOptions& options, const TSettings& settings) {
  // Checked with the arguments, before the picture is opened.
  std::vector<std::vector<TPoint>> polygons;
  for (const std::string& text : options.Polygons) polygons.push_back(ParsePolygon(text));
  std::vector<std::pair<TPoint, TPoint>> lines;
  for (const std::string& text : options.Lines) lines.push_back(ParseLine(text));
  const std::vector<std::pair<int32_t, double>> rows = DiameterRows(options.Diameters);

  const std::optional<TScaleLine> scale = options.Scale ? std::optional(ParseScale(*options.Scale)) : std::nullopt;

  TPictureRun run;
  OpenPicture(options.Picture, run);
  TMeasurementSession session;
  OpenSessionPicture(run, session);
  for (const std::vector<TPoint>& vertices : polygons) CheckVerticesInside(vertices, session);
  for (const auto& [from, to] : lines) CheckVerticesInside({from, to}, session);
  if (scale) {
    // The window's "Maßstab aus Strecke setzen…": no ball takes part
    CheckVerticesInside({scale->From, scale->To}, session);
    session.SetLineScale(MakeLineScale(scale->From, scale->To, scale->Length));
  } else {
    DetectInto(options, settings.BallDiameter, run, session);
    if (!session.HasAcceptedBall())
      throw ECliInput(run.Path + ": Keine Referenzkugel akzeptiert; die Fläche lässt sich nicht skalieren");
    SetDiameters(options, rows, session);
  }
  for (size_t k = 0; k < polygons.size(); ++k) {
    session.CloseRegion(polygons[k], run.Picture);
    if (k < options.Names.size()) session.SetRegionName(k, options.Names[k]);
  }

  const std::string unit = options.Unit.value_or(settings.Unit);
  std::string label;
  try {
    label = AreaLabel(session.ComputeArea(run.Picture), unit);
  } catch (const std::exception& e) {
    throw ECliInput(e.what());
  }
  const TRefBalls none;
  const TRefBalls& balls = session.Balls() ? *session.Balls() : none;
  const TTriangles& triangles = session.Triangles();
  const TLineScale* lineScale = session.LineScale() ? &*session.LineScale() : nullptr;
  std::optional<TPerspectiveRun> perspective;
  std::string perspectiveFault;
  if (options.Perspective) {
    perspective = session.Perspective(settings.FocalLength35, options.Focal35);
    CheckFocalSetting(*perspective, settings, run.Path);
    // Without a corrected total the text model's is still printed, then why
    perspectiveFault = PerspectiveFault(*perspective, run.Path);
    if (!perspectiveFault.empty()) perspective.reset();
  }
  const std::vector<TRegionResult> regions = session.Regions(perspective ? &*perspective : nullptr);
  std::vector<TMeasuredLine> measuredLines;
  for (const auto& [from, to] : lines)
    measuredLines.push_back({from, to, session.MeasureLength(from, to, settings.FocalLength35, options.Focal35)});
  TFileOutput output;
  output.Error = perspectiveFault;
  if (perspectiveFault.empty())
    for (const TRegionResult& r : regions)
      output.Csv += RegionCsvRow(run.Path, r, unit, options.Perspective, lineScale);
  // A single unnamed polygon prints what it always printed
  const bool eachRegion = regions.size() > 1 || !options.Names.empty();
  if (options.Json) {
    TJson json = JsonResult(run, label, unit, balls, triangles, perspective ? &*perspective : nullptr,
                            eachRegion ? std::optional(RegionsJson(regions, perspective.has_value())) : std::nullopt);
    if (!lines.empty()) json["lines"] = LinesJson(measuredLines, options.Perspective);
    if (lineScale) json["scale"] = LineScaleJson(*lineScale);
    output.Text = JsonLine(std::move(json), kAreaFormat);
    return output;
  }
  // The corrected total first, then everything the text model prints; two
  // totals each say which they are.
  if (perspective) output.Text = "corrected: " + CorrectedLabel(*perspective, unit) + "\n";
  output.Text += TextResult(perspective ? "plain: " + label : label, triangles);
  if (eachRegion)
    for (const TRegionResult& r : regions) output.Text += RegionText(r, unit, perspective.has_value());
  for (size_t k = 0; k < measuredLines.size(); ++k)
    output.Text += LineText(k + 1, measuredLines[k], unit, options.Perspective);
  if (lineScale) output.Text += LineScaleLine(*lineScale, unit);
  return output;
}

}  // namespace

int RunAreaCommand(const TAreaOptions& options, const TSettings& settings) {
  CheckAreaSettings(options, settings);
  if (!options.Measurements.empty()) return RecomputeMeasurements(options, settings);
  // The table is checked and opened before the picture, as for the other commands
  CheckCliOutputs({{"--csv", options.Csv, TFileContent::Other}}, {options.Picture});
  TCsvFile csv(options.Csv, RegionCsvHeading(options.Perspective, options.Scale.has_value()), options.Append);
  const TFileOutput output = AreaOfPolygons(options, settings);
  csv.Write(output.Csv);
  csv.Close();
  ReportStream(csv.ToStandardOutput()) << output.Text << std::flush;
  if (!output.Error.empty()) throw ECliInput(output.Error);
  return 0;
}

std::string AreaOfPolygon(const TAreaOptions& options, const TSettings& settings) {
  return AreaOfPolygons(options, settings).Text;
}
