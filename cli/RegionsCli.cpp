// korvella-cli regions: balls, pixel classes, regions, each one measured.
#include "cli/RegionsCli.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/BatchRun.h"
#include "cli/CliDiameters.h"
#include "cli/Options.h"
#include "cli/OverlayNames.h"
#include "cli/PictureList.h"
#include "cli/PictureRun.h"
#include "cli/RegionFiguresOutput.h"
#include "cli/TrueAreaCli.h"
#include "cli/OutputCheck.h"
#include "imaging/PictureSave.h"
#include "cli/JsonLine.h"
#include "platform/NumberText.h"
#include "platform/StderrGate.h"
#include "session/FoundRegions.h"

namespace {

// One picture's regions, each with its figures.
struct TMeasuredRegions {
  TRegionClass Class = TRegionClass::Auto;
  std::vector<TRegionOutline> Regions;
  std::vector<TRegionMeasure> Measures;
  std::vector<TRegionFigures> Figures;
  std::optional<TPerspectiveRun> Perspective;
  std::string Refusal;  // why the perspective model was refused; the plain figures stand
  bool Lesions = false;  // looked for
  std::string Unit;
};

// The regions need the picture as it was loaded: nothing is drawn into it.
TDrawings NothingDrawn() {
  TDrawings draw;
  draw.Accu = draw.Edge = draw.Marks = false;
  draw.Chart = TDrawings::NoChart;
  return draw;
}

// The session's balls at the diameters given, all of them valid.
void SetDiameters(const TRegionsOptions& o, const std::vector<std::pair<int32_t, double>>& rows,
                  TMeasurementSession& session, const std::string& path) {
  if (!session.HasAcceptedBall())
    throw ECliInput(path + ": Keine Referenzkugel akzeptiert; die Regionen lassen sich nicht skalieren");
  try {
    SetCliDiameters(o.Diameter, rows, session);
    session.CheckDiameters();
  } catch (const std::exception& e) {
    throw ECliInput(FileMessage(path, e.what()));
  }
}

TMeasuredRegions MeasurePicture(const TRegionsOptions& o, const std::vector<std::pair<int32_t, double>>& rows,
                                const TSettings& settings, const std::string& path, TPictureRun& run) {
  OpenPicture(path, run);
  TMeasurementSession session;
  session.OpenPicture(path, run.OrigWidth, run.OrigHeight, run.Picture);
  RunDetection(run, NothingDrawn());
  session.Objects() = run.Objects;
  session.TakeDetection(settings.BallDiameter);
  if (o.Flat) session.FitFlatBalls();
  SetDiameters(o, rows, session, path);
  const TRefBalls& balls = *session.Balls();
  TMeasuredRegions measured;
  measured.Unit = o.Unit.value_or(settings.Unit);
  measured.Lesions = o.Lesions;
  TRegionsFound found = FindRegions(run.Picture, balls, TRegionSearch{o.Class, 0, o.FillHoles, o.Split, o.Lesions});
  measured.Class = found.Class;
  if (o.Perspective) {
    measured.Perspective = session.Perspective(settings.FocalLength35, o.Focal35);
    measured.Refusal = PerspectiveFault(*measured.Perspective, path);
  }
  const TPerspective* model = measured.Perspective ? &measured.Perspective->Model : nullptr;
  for (TRegionOutline& region : found.Regions) {
    const TRegionMeasure measure = MeasureRegion(region, balls, model);
    if (measure.Area < o.MinArea) continue;
    measured.Figures.push_back(MeasureFigures(region, measure, balls, model));
    measured.Regions.push_back(std::move(region));
    measured.Measures.push_back(measure);
  }
  return measured;
}

// DIR/NAME.regions.png, NAME from OverlayNames
std::string OverlayPath(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / (name + ".regions.png")).string();
}

// The picture is drawn over, it is not needed again.
void SaveOverlay(const std::string& folder, const std::string& name, TBitmap& picture,
                 const std::vector<TRegionOutline>& regions) {
  DrawRegionOverlay(picture, regions);
  const std::string target = OverlayPath(folder, name);
  try {
    SavePictureByExtension(picture, target);
  } catch (const std::exception& e) {
    throw ECliInput(FileMessage(target, e.what()));
  }
}

TJson PolygonJson(const std::vector<TPoint>& polygon) {
  TJson points = TJson::array();
  for (const TPoint& p : polygon) points.push_back({p.X, p.Y});
  return points;
}

TJson RegionJson(const std::string& path, const TMeasuredRegions& m, size_t i) {
  const TRegionOutline& region = m.Regions[i];
  const TRegionMeasure& measure = m.Measures[i];
  TJson json = {{"file", path}, {"regions", m.Regions.size()}, {"region", i + 1}, {"class", RegionClassName(m.Class)},
                {"pixels", region.PixelCount}, {"centroid", {region.CentroidX, region.CentroidY}},
                {"area", measure.Area}, {"pixel_area", measure.PixelArea}, {"perimeter", measure.Perimeter},
                {"unit", m.Unit}};
  if (m.Perspective) {
    json["corrected_area"] = measure.Corrected ? TJson(measure.CorrectedArea) : TJson();
    json["corrected_perimeter"] = measure.Corrected ? TJson(measure.CorrectedPerimeter) : TJson();
    json["tilt"] = m.Refusal.empty() ? TJson(m.Perspective->Model.Plane.TiltDegrees()) : TJson();
    json["distance"] = m.Refusal.empty() ? TJson(m.Perspective->Model.Plane.AxisDistance()) : TJson();
  }
  json["polygon"] = PolygonJson(region.Outline);
  TJson holes = TJson::array();
  for (const std::vector<TPoint>& hole : region.Holes) holes.push_back(PolygonJson(hole));
  json["holes"] = std::move(holes);
  AddFiguresJson(json, region, m.Figures[i], m.Perspective.has_value(), m.Lesions);
  if (!m.Refusal.empty()) json["error"] = m.Refusal;
  return json;
}

std::string JsonLines(const std::string& path, const TMeasuredRegions& m) {
  if (m.Regions.empty()) {
    TJson none{{"file", path}, {"regions", 0}, {"class", RegionClassName(m.Class)}};
    if (!m.Refusal.empty()) none["error"] = m.Refusal;
    return JsonLine(none, kRegionsFormat);
  }
  std::string lines;
  for (size_t i = 0; i < m.Regions.size(); ++i) lines += JsonLine(RegionJson(path, m, i), kRegionsFormat);
  return lines;
}

std::string TextLines(const TMeasuredRegions& m) {
  const char* const noun = m.Regions.size() == 1 ? " region (" : " regions (";
  std::string text = IntToStr(static_cast<int>(m.Regions.size())) + noun + RegionClassName(m.Class) + ")\n";
  for (size_t i = 0; i < m.Regions.size(); ++i) {
    const TRegionOutline& region = m.Regions[i];
    const TRegionMeasure& measure = m.Measures[i];
    text += "region " + std::to_string(i + 1) + ": " + FormatFloat("#0.0000", measure.Area) + " q" + m.Unit +
            ", perimeter " + FormatFloat("#0.0000", measure.Perimeter) + " " + m.Unit + ", centroid " +
            FormatFloat("#0.0", region.CentroidX) + " " + FormatFloat("#0.0", region.CentroidY) + ", " +
            std::to_string(region.PixelCount) + " px";
    if (measure.Corrected)
      text += "; on the surface " + FormatFloat("#0.0000", measure.CorrectedArea) + " q" + m.Unit + ", perimeter " +
              FormatFloat("#0.0000", measure.CorrectedPerimeter) + " " + m.Unit;
    else if (m.Perspective && m.Refusal.empty())
      text += "; beyond the surface's horizon";
    text += "\n";
  }
  return text;
}

std::string CsvHeading(bool perspective, bool lesions) {
  return std::string("file,region,class,pixels,centroid_x,centroid_y,area,pixel_area,perimeter,unit") +
         (perspective ? ",corrected_area,corrected_perimeter,tilt,distance" : "") + FiguresCsvHeading(perspective, lesions);
}

std::string CsvRows(const std::string& path, const TMeasuredRegions& m) {
  std::string rows;
  for (size_t i = 0; i < m.Regions.size(); ++i) {
    const TRegionOutline& region = m.Regions[i];
    const TRegionMeasure& measure = m.Measures[i];
    rows += CsvField(path) + "," + std::to_string(i + 1) + "," + RegionClassName(m.Class) + "," +
            std::to_string(region.PixelCount) + "," + Double17(region.CentroidX) + "," + Double17(region.CentroidY) +
            "," + Double17(measure.Area) + "," + Double17(measure.PixelArea) + "," + Double17(measure.Perimeter) + "," +
            CsvField(m.Unit);
    if (m.Perspective)
      rows += "," + (measure.Corrected ? Double17(measure.CorrectedArea) : "") + "," +
              (measure.Corrected ? Double17(measure.CorrectedPerimeter) : "") + "," +
              (m.Refusal.empty() ? Double17(m.Perspective->Model.Plane.TiltDegrees()) + "," +
                                       Double17(m.Perspective->Model.Plane.AxisDistance())
                                 : ",");
    rows += FiguresCsvCells(region, m.Figures[i], m.Perspective.has_value(), m.Lesions) + "\n";
  }
  return rows;
}

TFileOutput RegionsOne(const TRegionsOptions& o, const std::vector<std::pair<int32_t, double>>& rows,
                       const TSettings& settings, const std::string& path, const std::string& overlayName,
                       bool batch, TPictureRun& run) {
  const TMeasuredRegions measured = MeasurePicture(o, rows, settings, path, run);
  if (!o.SaveOverlay.empty()) SaveOverlay(o.SaveOverlay, overlayName, run.Picture, measured.Regions);
  TFileOutput output;
  if (!o.Csv.empty()) output.Csv = CsvRows(path, measured);
  output.Text = o.Json ? JsonLines(path, measured) : (batch ? "==> " + path + " <==\n" : "") + TextLines(measured);
  output.Error = measured.Refusal;
  return output;
}

void MakeOverlayFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder))
    throw ECliInput(folder + ": Der Ordner für die Überlagerungsbilder kann nicht angelegt werden");
}

// Before anything is read or written: no table or overlay onto a picture given.
void CheckOutputs(const TRegionsOptions& o, const std::vector<std::string>& inputs,
                  const std::vector<std::string>& overlayNames) {
  std::vector<TCliOutput> outputs = {{"--csv", o.Csv, TFileContent::Other}};
  if (!o.SaveOverlay.empty())
    for (const std::string& name : overlayNames)
      outputs.push_back({"--save-overlay", OverlayPath(o.SaveOverlay, name), TFileContent::Picture});
  CheckCliOutputs(outputs, inputs);
}

}  // namespace

int RunRegionsCommand(const TRegionsOptions& options, const TSettings& settings) {
  const std::vector<std::pair<int32_t, double>> rows = DiameterRows(options.Diameters);
  const std::vector<TPictureEntry> entries =
      options.Batch ? ExpandPictures(options.Pictures, options.Source) : std::vector<TPictureEntry>{{options.Pictures.front(), ""}};
  std::vector<std::string> inputs;
  for (const TPictureEntry& entry : entries) inputs.push_back(entry.Path);
  // Two pictures of one name from different folders keep overlays of their own
  const std::vector<std::string> overlayNames = OverlayNames(inputs);
  CheckOutputs(options, inputs, overlayNames);
  MakeOverlayFolder(options.SaveOverlay);
  TCsvFile csv(options.Csv, CsvHeading(options.Perspective, options.Lesions), options.Append);
  int exitCode = 0;
  if (options.Batch) {
    exitCode = RunBatch(
        entries.size(), options.Jobs, options.Json, csv, [&](size_t index) { return entries[index].Path; },
        [&](size_t index, TPictureRun& run) {
          if (!entries[index].Error.empty()) throw ECliInput(entries[index].Error);
          return RegionsOne(options, rows, settings, entries[index].Path, overlayNames[index], true, run);
        });
  } else {
    TPictureRun run;
    const TFileOutput output =
        RegionsOne(options, rows, settings, entries.front().Path, overlayNames.front(), false, run);
    csv.Write(output.Csv);
    ReportStream(csv.ToStandardOutput()) << output.Text << std::flush;
    if (!output.Error.empty()) {
      WriteStderr("korvella-cli: " + output.Error + "\n");
      csv.WriteError(entries.front().Path, output.Error);
      exitCode = 1;
    }
  }
  csv.Close();
  return exitCode;
}
