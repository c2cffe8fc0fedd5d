#include "cli/PictureRun.h"

#include <exception>

#include "cli/Options.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureReader.h"
#include "platform/RunObserver.h"

namespace {

// Keeps the report line and the one chart the user wants saved.
class TCliObserver : public TSilentObserver {
 public:
  TCliObserver(TPictureRun& run, int32_t chartIndex) : FRun(run), FChartIndex(chartIndex) {}

  void ChartReady(int index, const TBitmap& chart) override {
    if (index != FChartIndex) return;
    FRun.Chart.Assign(chart.Image().copy());
    FRun.ChartDrawn = true;
  }
  void ReportLine(const std::string& line) override { FRun.ReportLine = line; }

 private:
  TPictureRun& FRun;
  int32_t FChartIndex;
};

}  // namespace

std::string FileMessage(const std::string& path, const std::string& reason) {
  return reason.find(path) != std::string::npos ? reason : path + ": " + reason;
}

void OpenPicture(const std::string& path, TPictureRun& run) {
  try {
    LoadHalvedPictureFile(path, run.Picture, run.OrigWidth, run.OrigHeight);
  } catch (const std::exception& e) {
    throw ECliInput(FileMessage(path, e.what()));
  }
  run.Path = path;
}

void ChooseScales(TPictureRun& run, std::optional<double> reduction) {
  run.Scales.Automatic = !reduction;
  run.Scales.Reduction = reduction.value_or(HalvedReduction);
}

void RunDetection(TPictureRun& run, const TDrawings& draw) {
  TDetectionTargets targets = DetectionTargets(run, run.OrigWidth, run.OrigHeight);
  targets.Draw = draw;
  TCliObserver observer(run, draw.Chart);
  run.Scales.LoadFullPicture = [&run](TBitmap& full) { LoadPictureFile(run.Path, full); };
  try {
    DetectAtScales(targets, run.Objects, observer, run.Scales, &run.ScaleReport, &run.Details);
  } catch (const std::exception& e) {
    throw ECliInput(FileMessage(run.Path, e.what()));
  }
}
