#include "cli/BatchRun.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include "cli/JobCount.h"
#include "cli/OrderedRun.h"
#include "cli/OutputCheck.h"
#include "cli/PictureRun.h"
#include "cli/Progress.h"
#include "platform/StderrGate.h"
#include "cli/JsonLine.h"
#include "platform/ColumnBands.h"
#include "platform/PlaneCache.h"

TFileOutput CatchFailure(const std::function<TFileOutput()>& work) {
  try {
    return work();
  } catch (const std::exception& e) {
    return {{}, {}, e.what(), {}};
  } catch (...) {
    return {{}, {}, "unbekannter Fehler", {}};
  }
}

int RunBatch(size_t count, int32_t jobs, bool json, TCsvFile& csv, const std::function<std::string(size_t)>& fileName,
             const std::function<TFileOutput(size_t, TPictureRun&)>& work) {
  const size_t workers = std::max<size_t>(1, std::min(jobs > 0 ? static_cast<size_t>(jobs) : DefaultJobs(), count));
  // Each worker's files reuse its pictures and planes.
  std::vector<TPictureRun> runs(workers);
  std::vector<TPlaneCache> planes(workers);
  TProgress progress(count);
  bool failed = false, written = false;
  std::ostream& out = ReportStream(csv.ToStandardOutput());
  RunInOrder<TFileOutput>(
      count, workers,
      [&](size_t index, size_t worker) {
        const TPlaneCache::TUse use(planes[worker]);
        // Several workers already keep the cores busy with pictures side by side.
        std::optional<TColumnBands::TSingle> oneBand;
        if (workers > 1) oneBand.emplace();
        return CatchFailure([&] { return work(index, runs[worker]); });
      },
      [&](size_t index, TFileOutput& output) {
        progress.Clear();
        csv.Write(output.Csv);  // a file's own rows before its error row
        if (!output.Error.empty()) {
          failed = true;
          // A file that failed with figures of its own names the error in them
          if (json && output.Text.empty())
            output.Text = JsonLine(TJson{{"file", fileName(index)}, {"error", output.Error}}, kErrorFormat);
          else
            WriteStderr("korvella-cli: " + FileMessage(fileName(index), output.Error) + "\n");
          csv.WriteError(fileName(index), output.Error);
        }
        if (!output.Notice.empty()) WriteStderr("korvella-cli: " + output.Notice + "\n");
        if (!output.Text.empty()) {
          // Text reports are set apart by an empty line.
          out << (json || !written ? "" : "\n") << output.Text << std::flush;
          written = true;
        }
      },
      [&](size_t done) { progress.Show(done); });
  return failed ? 1 : 0;
}
