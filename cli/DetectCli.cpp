// korvella-cli detect: the detection run and what it found.
#include <charconv>
#include <cmath>
#include <iostream>
#include <cstdio>
#include <span>

#include "cli/Commands.h"
#include "cli/BatchRun.h"
#include "cli/OutputCheck.h"
#include "cli/PictureList.h"
#include "imaging/PictureSave.h"
#include "json/JsonText.h"
#include "cli/PictureRun.h"
#include "detection/DetectionParameters.h"
#include "detection/Statistic.h"
#include "platform/NumberText.h"

namespace {

std::span<const int32_t> VotesOf(const TPictureRun& run, size_t i) {
  if (i >= run.Details.RadiusVotes.size()) return {};
  return run.Details.RadiusVotes[i];
}

// The milliseconds at the end of the report line.
int64_t DurationOf(const std::string& reportLine) {
  const size_t bar = reportLine.rfind(" | ");
  int64_t ms = -1;
  if (bar != std::string::npos)
    std::from_chars(reportLine.data() + bar + 3, reportLine.data() + reportLine.size(), ms);
  return ms;
}

// By the name's extension, BMP without one; an empty page as one black pixel,
// as a bitmap file needs at least one.
void SaveByName(const TBitmap& bitmap, const std::string& path) {
  if (!bitmap.Empty()) return SavePictureByExtension(bitmap, path, "BMP");
  TBitmap pixel;
  pixel.SetSize(1, 1);
  SavePictureByExtension(pixel, path, "BMP");
}

void SaveOutputs(const TDetectOptions& o, TPictureRun& run) {
  if (!o.SaveChart.empty() && !run.ChartDrawn)
    throw ECliInput("there is no chart " + std::to_string(o.ChartIndex) + ": the run drew charts 0 to " +
                    std::to_string(static_cast<int64_t>(run.Objects.size()) - 1));
  const std::pair<const std::string&, const TBitmap&> outputs[] = {
      {o.SaveAccu, run.Accu}, {o.SaveEdge, run.Edge}, {o.SaveMarked, run.Picture}, {o.SaveChart, run.Chart}};
  for (const auto& [path, bitmap] : outputs) {
    if (path.empty()) continue;
    try {
      SaveByName(bitmap, path);
    } catch (const std::exception& e) {
      throw ECliInput(FileMessage(path, e.what()));
    }
  }
}

// Only the pictures that are saved are drawn.
TDrawings DrawingsFor(const TDetectOptions& o) {
  TDrawings draw;
  draw.Accu = !o.SaveAccu.empty();
  draw.Edge = !o.SaveEdge.empty();
  draw.Marks = !o.SaveMarked.empty();
  draw.Chart = o.SaveChart.empty() ? TDrawings::NoChart : o.ChartIndex;
  return draw;
}

// The halved picture alone is reported as it always was.
bool SearchedScales(const TPictureRun& run) { return run.Scales.Automatic || run.Scales.Reduction != HalvedReduction; }

// Whole reductions as whole numbers.
TJson ReductionJson(double reduction) {
  if (reduction == std::floor(reduction)) return static_cast<int64_t>(reduction);
  return reduction;
}

std::string TextReport(const TPictureRun& run) {
  std::string text = run.ReportLine + "\n";
  text += "index  centre        diameter  width    max  ball\n";
  for (size_t i = 0; i < run.Objects.size(); ++i) {
    const tLabelObs& o = run.Objects[i];
    const std::span<const int32_t> votes = VotesOf(run, i);
    const std::string centre = IntToStr(o.X) + "," + IntToStr(o.Y);
    char line[160];
    std::snprintf(line, sizeof line, "%5zu  %-12s  %8s  %5d  %5d  %s\n", i, centre.c_str(),
                  FormatFloat("#0.00", o.RMin + o.RMax).c_str(), HistWidth(votes),
                  HistMax(BallBinFrom, BallBinTo, votes), o.IsBall ? "yes" : "no");
    text += line;
  }
  // Named once balls come from other scales than the halved picture's; when
  // none is found, standard error tells why.
  const std::vector<double>& found = run.ScaleReport.Found;
  if (SearchedScales(run) && !found.empty() && found != std::vector<double>{HalvedReduction}) {
    std::string scales;
    for (double reduction : found) scales += " " + ReductionText(reduction);
    text += "reductions:" + scales + "\n";
  }
  return text;
}

TJson ObjectFields(const tLabelObs& o) {
  return {{"X", o.X}, {"Y", o.Y}, {"Count", o.Count}, {"BorderCount", o.BorderCount},
          {"RMin", o.RMin}, {"RMax", o.RMax}};
}

TJson MatchedObject(const TPictureRun& run, size_t i) {
  const tLabelObs& o = run.Objects[i];
  const std::span<const int32_t> votes = VotesOf(run, i);
  TJson json = {{"index", i}};
  json.update(ObjectFields(o));
  json["IsBall"] = o.IsBall;
  json["HistWidth"] = HistWidth(votes);
  json["HistMax"] = HistMax(BallBinFrom, BallBinTo, votes);
  json["title"] = i < run.Details.ChartTitles.size() ? run.Details.ChartTitles[i] : "";
  TJson bins = TJson::object();
  for (size_t bin = 0; bin < votes.size(); ++bin)
    if (votes[bin] != 0) bins[std::to_string(bin)] = votes[bin];
  json["votes"] = std::move(bins);
  if (SearchedScales(run) && i < run.ScaleReport.Reductions.size())
    json["reduction"] = ReductionJson(run.ScaleReport.Reductions[i]);
  return json;
}

TJson JsonReport(const TPictureRun& run) {
  TJson json = {{"orig_width", run.OrigWidth}, {"orig_height", run.OrigHeight},
                {"width", run.Picture.Width()}, {"height", run.Picture.Height()},
                {"duration_ms", DurationOf(run.ReportLine)}, {"report", run.ReportLine}};
  TJson centres = TJson::array();
  for (size_t k = 0; k < run.Details.Centres.size(); ++k) {
    TJson centre = {{"label", k}};
    centre.update(ObjectFields(run.Details.Centres[k]));
    centres.push_back(std::move(centre));
  }
  json["centres"] = std::move(centres);
  TJson matched = TJson::array();
  for (size_t i = 0; i < run.Objects.size(); ++i) matched.push_back(MatchedObject(run, i));
  json["matched"] = std::move(matched);
  if (SearchedScales(run)) {
    TJson found = TJson::array();
    for (double reduction : run.ScaleReport.Found) found.push_back(ReductionJson(reduction));
    json["reductions"] = std::move(found);
  }
  return json;
}

std::string CsvRows(const std::string& file, const TPictureRun& run) {
  std::string rows;
  for (size_t i = 0; i < run.Objects.size(); ++i) {
    const tLabelObs& o = run.Objects[i];
    const std::span<const int32_t> votes = VotesOf(run, i);
    rows += CsvField(file) + "," + std::to_string(i) + "," + std::to_string(o.X) + "," + std::to_string(o.Y) + "," +
            Double17(o.RMin + o.RMax) + "," + std::to_string(HistWidth(votes)) + "," +
            std::to_string(HistMax(BallBinFrom, BallBinTo, votes)) + "," + (o.IsBall ? "yes" : "no") + "\n";
  }
  return rows;
}

TFileOutput DetectOne(const TDetectOptions& options, const std::string& path, bool batch, TPictureRun& run) {
  OpenPicture(path, run);
  ChooseScales(run, options.Reduction);
  RunDetection(run, DrawingsFor(options));
  SaveOutputs(options, run);
  TFileOutput output;
  if (SearchedScales(run) && !run.ScaleReport.AnyBall())
    output.Notice = batch ? FileMessage(path, NoBallMessage(run.Scales)) : NoBallMessage(run.Scales);
  if (!options.Csv.empty()) output.Csv = CsvRows(path, run);
  if (!options.Json) {
    output.Text = (batch ? "==> " + path + " <==\n" : "") + TextReport(run);
  } else if (batch) {
    TJson line = {{"file", path}};
    line.update(JsonReport(run));
    output.Text = JsonText(line) + "\n";
  } else {
    output.Text = JsonText(JsonReport(run)) + "\n";
  }
  return output;
}

constexpr const char* kCsvHeading = "file,index,X,Y,diameter,HistWidth,HistMax,accepted";

int RunMany(const TDetectOptions& options, TCsvFile& csv) {
  const std::vector<TPictureEntry> entries = ExpandPictures(options.Pictures);
  return RunBatch(
      entries.size(), options.Jobs, options.Json, csv, [&](size_t index) { return entries[index].Path; },
      [&](size_t index, TPictureRun& run) {
        if (!entries[index].Error.empty()) throw ECliInput(entries[index].Error);
        return DetectOne(options, entries[index].Path, true, run);
      });
}

}  // namespace

// Before anything is read or written: no output onto a picture.
void CheckOutputs(const TDetectOptions& o) {
  std::vector<std::string> inputs;
  for (const TPictureEntry& entry : ExpandPictures(o.Pictures)) inputs.push_back(entry.Path);
  CheckCliOutputs({{"--csv", o.Csv, TFileContent::Other},
                   {"--save-accu", o.SaveAccu, TFileContent::Picture},
                   {"--save-edge", o.SaveEdge, TFileContent::Picture},
                   {"--save-marked", o.SaveMarked, TFileContent::Picture},
                   {"--save-chart", o.SaveChart, TFileContent::Picture}},
                  inputs);
}

int RunDetectCommand(const TDetectOptions& options) {
  CheckOutputs(options);
  TCsvFile csv(options.Csv, kCsvHeading, options.Append);
  int exitCode = 0;
  if (options.Batch) {
    exitCode = RunMany(options, csv);
  } else {
    TPictureRun run;
    const TFileOutput output = DetectOne(options, options.Pictures.front(), false, run);
    csv.Write(output.Csv);
    ReportStream(csv.ToStandardOutput()) << output.Text << std::flush;
    if (!output.Notice.empty()) std::cerr << output.Notice << "\n" << std::flush;
  }
  csv.Close();
  return exitCode;
}
