#pragma once
// A picture opened as the window opens it, and one detection run on it with
// everything the run shows on the window's pages kept for the commands.
#include <cstdint>
#include <optional>
#include <string>

#include "detection/DetectRefBalls.h"
#include "detection/ScaleSearch.h"
#include "edges/Matrix.h"
#include "imaging/Vision.h"
#include "platform/Raster.h"
#include "session/DetectionPages.h"

// The pages: the halved picture, marked by the run, and what it shows.
struct TPictureRun : TDetectionPages {
  std::string Path;
  TBitmap Chart;  // the chart asked for, once the run has drawn it
  bool ChartDrawn = false;
  int32_t OrigWidth = 0, OrigHeight = 0;
  tLabelObjcts Objects;  // what the run matched, the balls flagged
  TDetectionDetails Details;
  std::string ReportLine;
  TScaleChoice Scales;  // the file at full size is loaded for it as needed
  TScaleReport ScaleReport;
};

// Loads the bitmap file and halves it. Throws ECliInput naming the file and
// the reason.
void OpenPicture(const std::string& path, TPictureRun& run);

// --reduction: none (auto) every scale, else that one scale.
void ChooseScales(TPictureRun& run, std::optional<double> reduction);

// Runs the detection on the opened picture, drawing only what draw asks for
// and keeping the one chart it names. Throws ECliInput naming the file and
// the reason.
void RunDetection(TPictureRun& run, const TDrawings& draw);

// "PATH: reason", or the reason alone when it names the file already.
std::string FileMessage(const std::string& path, const std::string& reason);
