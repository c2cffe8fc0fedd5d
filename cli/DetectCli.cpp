// korvella-cli detect: the detection run and what it found.
#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <thread>
#include <cstdio>
#include <span>

#include "cli/Commands.h"
#include "cli/OrderedRun.h"
#include "cli/PictureList.h"
#include "cli/Progress.h"
#include "json/JsonText.h"
#include "cli/PictureRun.h"
#include "detection/Statistic.h"
#include "platform/PlaneCache.h"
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
  json["HistMax"] = HistMax(3, 16, votes);
  json["title"] = i < run.Details.ChartTitles.size() ? run.Details.ChartTitles[i] : "";
  TJson bins = TJson::object();
  for (size_t bin = 0; bin < votes.size(); ++bin)
    if (votes[bin] != 0) bins[std::to_string(bin)] = votes[bin];
  json["votes"] = std::move(bins);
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
  return json;
}

// "file,index,X,Y,diameter,HistWidth,HistMax,accepted" rows.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string CsvRows(const std::string& file, const TPictureRun& run) {
  std::string rows;
  for (size_t i = 0; i < run.Objects.size(); ++i) {
    const tLabelObs& o = run.Objects[i];
    const std::span<const int32_t> votes = VotesOf(run, i);
    rows += CsvField(file) + "," + std::to_string(i) + "," + std::to_string(o.X) + "," + std::to_string(o.Y) + "," +
            Double17(o.RMin + o.RMax) + "," + std::to_string(HistWidth(votes)) + "," +
            std::to_string(HistMax(3, 16, votes)) + "," + (o.IsBall ? "yes" : "no") + "\n";
  }
  return rows;
}

// What one picture adds to standard output and to the table.
struct TPictureOutput {
  std::string Text, Csv, Error;
};

TPictureOutput DetectOne(const TDetectOptions& options, const std::string& path, bool batch, TPictureRun& run) {
  OpenPicture(path, run);
  RunDetection(run, options.SaveChart.empty() ? -1 : options.ChartIndex);
  SaveOutputs(options, run);
  TPictureOutput output;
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

// The failure of one picture of many, as the batch reports it.
TPictureOutput DetectOneOfMany(const TDetectOptions& options, const TPictureEntry& entry, TPictureRun& run) {
  TPictureOutput output;
  try {
    if (!entry.Error.empty()) throw ECliInput(entry.Error);
    output = DetectOne(options, entry.Path, true, run);
  } catch (const std::exception& e) {
    output.Error = e.what();
  }
  if (!output.Error.empty() && options.Json)
    output.Text = JsonText(TJson{{"file", entry.Path}, {"error", output.Error}}) + "\n";
  return output;
}

// The table's file, opened before any picture runs so that a wrong name
// costs no time.
class TCsvFile {
 public:
  explicit TCsvFile(const std::string& path) : FPath(path) {
    if (path.empty()) return;
    FStream.open(path, std::ios::binary | std::ios::trunc);
    FStream << "file,index,X,Y,diameter,HistWidth,HistMax,accepted\n";
    Check();
  }
  void Write(const std::string& rows) {
    if (FPath.empty()) return;
    FStream << rows << std::flush;
    Check();
  }
  void Close() {
    if (FPath.empty()) return;
    FStream.close();
    Check();
  }

 private:
  void Check() {
    if (!FStream) throw ECliInput(FPath + ": the table cannot be written");
  }
  std::string FPath;
  std::ofstream FStream;
};

size_t JobCount(const TDetectOptions& options) {
  if (options.Jobs > 0) return static_cast<size_t>(options.Jobs);
  return std::max(1u, std::thread::hardware_concurrency());
}

int RunBatch(const TDetectOptions& options, TCsvFile& csv) {
  const std::vector<TPictureEntry> entries = ExpandPictures(options.Pictures);
  const size_t workers = std::min(JobCount(options), entries.size());
  // Each worker's pictures reuse its pictures and planes.
  std::vector<TPictureRun> runs(workers);
  std::vector<TPlaneCache> planes(workers);
  TProgress progress(entries.size());
  bool failed = false, written = false;
  RunInOrder<TPictureOutput>(
      entries.size(), workers,
      [&](size_t index, size_t worker) {
        const TPlaneCache::TUse use(planes[worker]);
        return DetectOneOfMany(options, entries[index], runs[worker]);
      },
      [&](size_t, TPictureOutput& output) {
        progress.Clear();
        failed = failed || !output.Error.empty();
        if (!output.Error.empty() && !options.Json) std::cerr << "korvella-cli: " << output.Error << "\n";
        if (!output.Text.empty()) {
          // Text reports are set apart by an empty line.
          std::cout << (options.Json || !written ? "" : "\n") << output.Text << std::flush;
          written = true;
        }
        csv.Write(output.Csv);

      },
      [&](size_t done) { progress.Show(done); });
  return failed ? 1 : 0;
}

}  // namespace

int RunDetectCommand(const TDetectOptions& options) {
  TCsvFile csv(options.Csv);
  int exitCode = 0;
  if (IsBatch(options.Pictures)) {
    exitCode = RunBatch(options, csv);
  } else {
    TPictureRun run;
    const TPictureOutput output = DetectOne(options, options.Pictures.front(), false, run);
    csv.Write(output.Csv);
    std::cout << output.Text << std::flush;
  }
  csv.Close();
  return exitCode;
}
