// korvella-cli detect: the detection run and what it found.
#include <charconv>
#include <cstdio>
#include <span>

#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/PictureRun.h"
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

void SaveOutputs(const TDetectOptions& o, TPictureRun& run) {
  if (!o.SaveChart.empty() && !run.ChartDrawn)
    throw ECliInput("there is no chart " + std::to_string(o.ChartIndex) + ": the run drew charts 0 to " +
                    std::to_string(static_cast<int64_t>(run.Objects.size()) - 1));
  const std::pair<const std::string&, const TBitmap&> outputs[] = {
      {o.SaveAccu, run.Accu}, {o.SaveEdge, run.Edge}, {o.SaveMarked, run.Picture}, {o.SaveChart, run.Chart}};
  for (const auto& [path, bitmap] : outputs) {
    if (path.empty()) continue;
    try {
      bitmap.SaveToFile(path);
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
                  HistMax(3, 16, votes), o.IsBall ? "yes" : "no");
    text += line;
  }
  return text;
}

void WriteObjectFields(TJsonWriter& json, const tLabelObs& o) {
  json.Key("X").Int(o.X).Key("Y").Int(o.Y);
  json.Key("Count").Int(o.Count).Key("BorderCount").Int(o.BorderCount);
  json.Key("RMin").Double(o.RMin).Key("RMax").Double(o.RMax);
}

std::string JsonReport(const TPictureRun& run) {
  TJsonWriter json;
  json.BeginObject();
  json.Key("orig_width").Int(run.OrigWidth).Key("orig_height").Int(run.OrigHeight);
  json.Key("width").Int(run.Picture.Width()).Key("height").Int(run.Picture.Height());
  json.Key("duration_ms").Int(DurationOf(run.ReportLine));
  json.Key("report").String(run.ReportLine);
  json.Key("centres").BeginArray();
  for (size_t k = 0; k < run.Details.Centres.size(); ++k) {
    json.BeginObject().Key("label").Int(static_cast<int64_t>(k));
    WriteObjectFields(json, run.Details.Centres[k]);
    json.EndObject();
  }
  json.EndArray();
  json.Key("matched").BeginArray();
  for (size_t i = 0; i < run.Objects.size(); ++i) {
    const tLabelObs& o = run.Objects[i];
    const std::span<const int32_t> votes = VotesOf(run, i);
    json.BeginObject().Key("index").Int(static_cast<int64_t>(i));
    WriteObjectFields(json, o);
    json.Key("IsBall").Bool(o.IsBall);
    json.Key("HistWidth").Int(HistWidth(votes)).Key("HistMax").Int(HistMax(3, 16, votes));
    json.Key("title").String(i < run.Details.ChartTitles.size() ? run.Details.ChartTitles[i] : "");
    json.Key("votes").BeginObject();
    for (size_t bin = 0; bin < votes.size(); ++bin)
      if (votes[bin] != 0) json.Key(std::to_string(bin)).Int(votes[bin]);
    json.EndObject().EndObject();
  }
  json.EndArray().EndObject();
  return json.Text() + "\n";
}

}  // namespace

std::string RunDetectCommand(const TDetectOptions& options) {
  TPictureRun run;
  OpenPicture(options.Picture, run);
  RunDetection(run, DrawingsFor(options));
  SaveOutputs(options, run);
  return options.Json ? JsonReport(run) : TextReport(run);
}
