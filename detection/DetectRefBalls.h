#pragma once
// The whole reference-ball detection on one picture.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "detection/RadiusVotes.h"
#include "edges/Matrix.h"
#include "imaging/Vision.h"
#include "platform/Raster.h"
#include "platform/RunObserver.h"

// Which pictures a run draws. The window shows them all; the command line
// asks only for those it saves, since drawing them costs more than finding
// the balls. Every result (objects, votes, chart titles) is the same either way.
struct TDrawings {
  static constexpr int32_t AllCharts = -1;
  static constexpr int32_t NoChart = -2;
  bool Accu = true;    // the peak mask into AccuPicture
  bool Edge = true;    // the edge map into EdgePicture
  bool Marks = true;   // numbers, crosses and lime borders into Picture
  int32_t Chart = AllCharts;  // the one chart index drawn, AllCharts or NoChart

  bool DrawsChart(size_t index) const {
    return Chart == AllCharts || (Chart >= 0 && static_cast<size_t>(Chart) == index);
  }
};

// The size of the "Votes" page's chart.
constexpr int32_t kChartWidth = 500, kChartHeight = 415;

// Everything a run reads and writes besides its own working data. The window
// passes its picture controls' bitmaps; the command line passes its own.
struct TDetectionTargets {
  TBitmap& Picture;       // the halved picture; marks are drawn into it
  TBitmap& AccuPicture;   // the peak mask ("Accu" page)
  TBitmap& EdgePicture;   // the edge map ("Edge" page)
  TBitmap& VotePicture;   // one radius-vote chart at a time ("Votes" page)
  int32_t ChartWidth = kChartWidth;
  int32_t ChartHeight = kChartHeight;
  int32_t OrigWidth = 0;  // picture size as loaded, before halving
  int32_t OrigHeight = 0;
  CTImage& EdgeImage;     // kept allocated between runs
  CTImage& MagImage;
  // The picture the run reads, when it is not Picture itself: the window
  // keeps the opened picture unmarked there, so that the marks in Picture
  // never reach a later run. Same size as Picture.
  TBitmap* Source = nullptr;
  TDrawings Draw{};
};

// One radius-vote histogram: bin r counts the votes for radii r .. r + 9.
using TRadiusVoteRow = std::array<int32_t, RadiusBins>;

// An edge object's centroid, pixel count and bounding box: enough to tell
// the copies of it among the matched objects, and how large a round thing
// it could outline.
struct TEdgeBox {
  int32_t X = 0, Y = 0, Count = 0;
  int32_t Width = 0, Height = 0;
};

// The bounding box of a region's border pixels; empty for no border.
TEdgeBox EdgeBoxOf(const tLabelObs& object);

// What a completed run found besides FObjects, for the command line and the
// tests: the centre candidates (entry 0 the background), for FObjects
// entry i its radius votes and its chart title, and the box of every edge
// object (label 1 and up), for the search at other scales.
struct TDetectionDetails {
  tLabelObjcts Centres;
  std::vector<TRadiusVoteRow> RadiusVotes;
  std::vector<std::string> ChartTitles;
  std::vector<TEdgeBox> EdgeBoxes;
};

// Told the name of each stage as it ends, in run order; stages that repeat per
// matched object ("radius votes", "charts") report each time. Lets a benchmark
// time the stages of a real run.
class TStageListener {
 public:
  virtual ~TStageListener() = default;
  virtual void StageDone(const char* stage) = 0;
};

// Replaces FObjects with the matched objects (accepted ones flagged) only when
// the run completes; on any error the working data is released, FObjects is
// left as it was and the error propagates (running out of memory as
// EOutOfMemory). details, when given, is filled only by a completed run.
// Every stage that walks the picture ticks the observer about once per column
// or row, the per-object stages once per object, so that a window can handle
// its messages throughout the run.
void DetectRefBalls(TDetectionTargets& targets, tLabelObjcts& FObjects, TRunObserver& observer,
                    TDetectionDetails* details = nullptr, TStageListener* stages = nullptr);

// The pieces of the run that stand on their own.

// Copies the image's top-left Width x Height bytes of the kernel back into the
// grey plane; throws std::invalid_argument when the image is smaller.
void ImageToKernel(CVisionKernel& kernel, const CTImage& image);

// Entry i is a copy of the edge object nearest to centre i (ties to the lowest
// index, the background entry 0 included). EdgeObjects must not be empty.
tLabelObjcts PairCentres(const tLabelObjcts& Centres, const tLabelObjcts& EdgeObjects);

// Strong votes for radii 10 to 19 and a narrow spread of all votes.
bool AcceptedAsBall(std::span<const int32_t> votes);

// "Vote " i " width " HistWidth, run together.
std::string VoteChartTitle(int32_t index, std::span<const int32_t> votes);
