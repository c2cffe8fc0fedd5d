// korvella-cli area: the polygon's area, each fan triangle scaled by its ball.
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "cli/BatchRun.h"
#include "cli/Commands.h"
#include "cli/OutputCheck.h"
#include "json/JsonText.h"
#include "cli/PictureRun.h"
#include "cli/TrueAreaCli.h"
#include "platform/StderrGate.h"
#include "measurement/BallTable.h"
#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"
#include "measurementfile/SessionFile.h"
#include "platform/NumberText.h"
#include "session/MeasurementSession.h"

namespace {

// The ball table as the palette fills it, then the diameters given on the
// command line: one for every accepted ball, then single rows.
void FillDiameters(const TAreaOptions& o, const std::vector<std::pair<int32_t, std::string>>& rows,
                   const TRefBalls& balls, double defaultDiameter, TTextTable& table) {
  FillBallGrid(balls, table, defaultDiameter);
  if (o.Diameter)
    for (int i = 0; i < balls.Count(); ++i)
      if (balls[i].IsBall) table.SetCell(1, i + 1, *o.Diameter);
  for (const auto& [row, diameter] : rows) {
    if (row > balls.Count())
      throw ECliInput("ball table row " + std::to_string(row) + " does not exist: the run found " +
                      std::to_string(balls.Count()) + " objects");
    if (!balls[row - 1].IsBall)
      WriteStderr("korvella-cli: note: row " + std::to_string(row) +
                  " is not an accepted ball; its diameter is not used\n");
    table.SetCell(1, row, diameter);
  }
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
    if (off.Width <= 0 || off.Height <= 0) throw ECliInput("the halved picture is empty: no vertex can lie on it");
    throw ECliInput("polygon vertex " + std::to_string(off.At.X) + "," + std::to_string(off.At.Y) +
                    " lies outside the halved picture (" + std::to_string(off.Width) + " x " +
                    std::to_string(off.Height) + " pixels, 0,0 to " + std::to_string(off.Width - 1) + "," +
                    std::to_string(off.Height - 1) + ")");
  }
}

// The picture opened into a new session: its file, size and unmarked halves.
void OpenSessionPicture(const TPictureRun& run, TMeasurementSession& session) {
  session.OpenPicture(run.Path, run.OrigWidth, run.OrigHeight, run.Picture);
}

// The detection on the run's picture, its objects and balls into the session.
void DetectInto(const TAreaOptions& options, TPictureRun& run, TMeasurementSession& session) {
  ChooseScales(run, options.Reduction);
  RunDetection(run, MarksOnly());
  session.Objects() = run.Objects;
  session.TakeDetection();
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

std::string JsonResult(const TPictureRun& run, const std::string& label, const std::string& unit,
                       const TRefBalls& balls, const TTriangles& triangles,
                       const TPerspectiveRun* perspective) {
  TJson json = {{"orig_width", run.OrigWidth}, {"orig_height", run.OrigHeight},
                {"width", run.Picture.Width()}, {"height", run.Picture.Height()},
                {"label", label}, {"unit", unit}, {"total", triangles.TotalArea()}};
  TJson ballList = TJson::array();
  for (int i = 0; i < balls.Count(); ++i) ballList.push_back(BallObject(balls[i], i + 1));
  json["balls"] = std::move(ballList);
  TJson triangleList = TJson::array();
  for (int t = 0; t < triangles.Count(); ++t) triangleList.push_back(TriangleObject(triangles[t]));
  json["triangles"] = std::move(triangleList);
  if (perspective) AddPerspectiveJson(json, *perspective, unit);
  return JsonText(json) + "\n";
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
  DetectInto(options, run, session);
  TTextTable table;
  session.FillBallTable(table, settings.BallDiameter);
  ApplyMeasurement(m, path, session, table, run.Picture, HalvedRunEntries(run.ScaleReport));
  const std::string label = session.ComputeArea(table, m.Unit, run.Picture);
  const double total = session.Total();
  TJson json{{"file", path}, {"picture", picture}, {"label", label}, {"unit", m.Unit},
             {"total", total}, {"saved_total", m.Total}};
  std::string text = path + ": " + label + "\n";
  std::string csv = CsvField(path) + "," + CsvField(picture) + "," + Double17(total) + "," + CsvField(m.Unit);
  if (options.Perspective) {
    // The focal length of the picture the measurement was made on
    const TPerspectiveRun perspective = session.Perspective(settings.FocalLength35, options.Focal35);
    CheckPerspective(perspective, path, options.Focal35);
    AddPerspectiveJson(json, perspective, m.Unit);
    text = path + ": " + CorrectedLabel(perspective, m.Unit) + " (perspektivisch korrigiert), " + label + "\n";
    csv += "," + Double17(perspective.Total) + "," + Double17(perspective.Model.Plane.TiltDegrees()) + "," +
           Double17(perspective.Model.Plane.AxisDistance()) + "," + Double17(100 * perspective.Uncertainty);
  }
  TFileOutput output;
  output.Text = options.Json ? JsonText(json) + "\n" : text;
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

}  // namespace

int RunAreaCommand(const TAreaOptions& options, const TSettings& settings) {
  if (!options.Measurements.empty()) return RecomputeMeasurements(options, settings);
  std::cout << AreaOfPolygon(options, settings) << std::flush;
  return 0;
}

std::string AreaOfPolygon(const TAreaOptions& options, const TSettings& settings) {
  // Checked with the arguments, before the picture is opened.
  const std::vector<TPoint> vertices = ParsePolygon(options.Polygon);
  std::vector<std::pair<int32_t, std::string>> rows;
  for (const std::string& text : options.Diameters) {
    const auto parsed = ParseDiameters(text);
    rows.insert(rows.end(), parsed.begin(), parsed.end());
  }

  TPictureRun run;
  OpenPicture(options.Picture, run);
  TMeasurementSession session;
  OpenSessionPicture(run, session);
  CheckVerticesInside(vertices, session);
  DetectInto(options, run, session);
  if (!session.HasAcceptedBall())
    throw ECliInput(run.Path + ": no reference ball was accepted, so the area cannot be scaled");
  TTextTable table;
  FillDiameters(options, rows, *session.Balls(), settings.BallDiameter, table);
  session.CloseRegion(vertices, run.Picture);

  const std::string unit = options.Unit.value_or(settings.Unit);
  std::string label;
  try {
    label = session.ComputeArea(table, unit, run.Picture);
  } catch (const std::exception& e) {
    throw ECliInput(e.what());
  }
  const TRefBalls& balls = *session.Balls();
  const TTriangles& triangles = session.Triangles();
  if (!options.Perspective)
    return options.Json ? JsonResult(run, label, unit, balls, triangles, nullptr) : TextResult(label, triangles);
  // The corrected total first, then everything the text model prints
  const TPerspectiveRun perspective = session.Perspective(settings.FocalLength35, options.Focal35);
  CheckPerspective(perspective, run.Path, options.Focal35);
  if (options.Json) return JsonResult(run, label, unit, balls, triangles, &perspective);
  return CorrectedLabel(perspective, unit) + "\n" + TextResult(label, triangles);
}
