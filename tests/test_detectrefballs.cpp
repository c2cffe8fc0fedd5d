// The detection run from picture to result: its own pieces (plane copies,
// gradient scaling, pairing, acceptance), the order of its stages and events,
// its marks, and what it leaves behind when a stage fails.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QRegularExpression>

#include "ProofPictures.h"
#include "detection/DetectRefBalls.h"
#include "detection/RadiusVotes.h"
#include "detection/Statistic.h"
#include "edges/uCanny.h"
#include "platform/Errors.h"
#include "reference/Labelling.h"
#include "reference/Thinning.h"
#include "reference/Voting.h"
#include "tools/synthetic/SyntheticPicture.h"

namespace {

// ---------------------------------------------------------------- helpers

// Qt's regular expressions: std::regex took most of this file's compile time.
bool WholeMatch(const std::string& text, const char* pattern) {
  return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)))
      .match(QString::fromStdString(text))
      .hasMatch();
}

void CopyBitmap(const TBitmap& from, TBitmap& to) { to.Assign(from.Image().copy()); }

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.Canvas().GetPixel(x, y) == b.Canvas().GetPixel(x, y))) return false;
  return true;
}

void RandomPicture(TBitmap& bitmap, int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  bitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<uint8_t>(rng());
  }
}

// Everything one run needs, owned together.
struct TRunBench {
  TBitmap Picture, Accu, Edge, Vote;
  CTImage EdgeImage, MagImage;
  TDetectionTargets Targets{Picture, Accu, Edge, Vote, 500, 415, 0, 0, EdgeImage, MagImage};
  tLabelObjcts Objects;
  TDetectionDetails Details;
};

// Every event in order; consecutive progress steps are merged into one entry.
class TRecordingObserver : public TRunObserver {
 public:
  explicit TRecordingObserver(int32_t messageInterval = INT32_MAX)
      : TRunObserver(messageInterval) {}
  std::vector<std::string> Log;
  std::vector<std::string> Reports;
  std::vector<QImage> Charts;
  int32_t Steps = 0;
  int32_t Messages = 0;

  void ProcessMessages() override {
    ++Messages;
    Hook("messages");
  }
  void SetProgressMax(int max) override { Record("max", "max " + std::to_string(max)); }
  void SetProgressPosition(int position) override {
    Record("position", "position " + std::to_string(position));
  }
  void StepProgress() override {
    ++Steps;
    if (!Log.empty() && Log.back().rfind("steps ", 0) == 0)
      Log.back() = "steps " + std::to_string(std::stoi(Log.back().substr(6)) + 1);
    else
      Log.push_back("steps 1");
    Hook("step");
  }
  void AccuReady(const TBitmap&) override { Record("accu", "accu"); }
  void EdgeReady(const TBitmap&) override { Record("edge", "edge"); }
  void ChartReady(int index, const TBitmap& chart) override {
    Charts.push_back(chart.Image().copy());
    Record("chart", "chart " + std::to_string(index));
  }
  void PictureMarked(const TBitmap&) override { Record("marked", "marked"); }
  void ReportLine(const std::string& line) override {
    Reports.push_back(line);
    Record("report", "report");
  }

 protected:
  // Called after each event has been recorded.
  virtual void Hook(const std::string& /*kind*/) {}

 private:
  void Record(const std::string& kind, const std::string& entry) {
    Log.push_back(entry);
    Hook(kind);
  }
};

struct TStageFailure : std::runtime_error {
  TStageFailure() : std::runtime_error("stage failed") {}
};

// Fails at the n-th event of one kind, with a chosen error.
class TFailingObserver : public TRecordingObserver {
 public:
  TFailingObserver(std::string kind, int32_t nth, bool outOfMemory, int32_t messageInterval)
      : TRecordingObserver(messageInterval), FKind(std::move(kind)), FLeft(nth),
        FOutOfMemory(outOfMemory) {}

 protected:
  void Hook(const std::string& kind) override {
    if (kind != FKind || --FLeft != 0) return;
    if (FOutOfMemory) throw std::bad_alloc();
    throw TStageFailure();
  }

 private:
  std::string FKind;
  int32_t FLeft;
  bool FOutOfMemory;
};

tLabelObjcts SentinelObjects() {
  tLabelObs entry;
  entry.X = 7;
  entry.Y = 9;
  entry.Count = 3;
  entry.Border = {{1, 2}, {3, 4}};
  entry.IsBall = true;
  return {tLabelObs{}, entry};
}

bool SameObject(const tLabelObs& a, const tLabelObs& b) {
  return a.X == b.X && a.Y == b.Y && a.Count == b.Count && a.BorderCount == b.BorderCount &&
         a.RMin == b.RMin && a.RMax == b.RMax && a.Border == b.Border && a.IsBall == b.IsBall;
}

bool SameObjects(const tLabelObjcts& a, const tLabelObjcts& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameObject(a[i], b[i])) return false;
  return true;
}

TSyntheticScene Scene(int32_t width, int32_t height, std::vector<TSyntheticBall> balls,
                      int32_t texture = 40, uint32_t seed = 5) {
  TSyntheticScene scene;
  scene.Width = width;
  scene.Height = height;
  scene.Balls = std::move(balls);
  scene.Texture = texture;
  scene.Seed = seed;
  return scene;
}

// The accepted entry nearest to (x, y), or nullptr when none lies within reach.
const tLabelObs* AcceptedNear(const tLabelObjcts& objects, double x, double y, double reach) {
  for (const tLabelObs& o : objects)
    if (o.IsBall && std::hypot(o.X - x, o.Y - y) <= reach) return &o;
  return nullptr;
}

// ---------------------------------------------------------------- plane copies

TEST(KernelImage, CopiesTheGreyPlaneBothWaysCellByCell) {
  TBitmap picture;
  RandomPicture(picture, 23, 17, 3);
  CVisionKernel kernel = CVisionKernel::CreateFromBitmap(picture, 'r');
  CTImage image;
  KernelToImage(kernel, image);
  ASSERT_EQ(image.Width, 23);
  ASSERT_EQ(image.Height, 17);
  ASSERT_EQ(image.Data.Width(), 23);
  ASSERT_EQ(image.Data.Height(), 17);
  for (int32_t x = 0; x < 23; ++x)
    for (int32_t y = 0; y < 17; ++y) ASSERT_EQ(image.Data[x][y], kernel.GetGrey(x, y));

  // Back into the kernel, from an image one column and one row larger: the
  // top-left part lands cell by cell, the rest is ignored.
  CTImage larger;
  larger.Data.SetLength(24, 18);
  larger.Width = 24;
  larger.Height = 18;
  for (int32_t x = 0; x < 24; ++x)
    for (int32_t y = 0; y < 18; ++y) larger.Data[x][y] = static_cast<uint8_t>(7 * x + 3 * y);
  ImageToKernel(kernel, larger);
  for (int32_t x = 0; x < 23; ++x)
    for (int32_t y = 0; y < 17; ++y) ASSERT_EQ(kernel.GetGrey(x, y), (7 * x + 3 * y) & 255);
}

TEST(KernelImage, ResizesAReusedImageAndRefusesASmallerOne) {
  TBitmap picture;
  RandomPicture(picture, 5, 4, 8);
  CVisionKernel kernel = CVisionKernel::CreateFromBitmap(picture, 'r');
  CTImage image;
  image.Data.SetLength(40, 30);
  image.Width = 40;
  image.Height = 30;
  KernelToImage(kernel, image);
  EXPECT_EQ(image.Width, 5);
  EXPECT_EQ(image.Height, 4);
  EXPECT_EQ(image.Data.Width(), 5);
  EXPECT_EQ(image.Data.Height(), 4);

  CTImage small;
  small.Data.SetLength(5, 3);
  small.Width = 5;
  small.Height = 3;
  EXPECT_THROW(ImageToKernel(kernel, small), std::invalid_argument);

  TBitmap empty;
  CVisionKernel none = CVisionKernel::CreateFromBitmap(empty, 'r');
  KernelToImage(none, image);
  EXPECT_EQ(image.Width, 0);
  EXPECT_EQ(image.Height, 0);
  EXPECT_NO_THROW(ImageToKernel(none, image));
}

// ---------------------------------------------------------------- scaling pass

TEST(ScaleGradients, DividesByTwentyAndKeepsTheLowByteOfTheRoundedMagnitude) {
  struct Case {
    double gx, gy;  // Sobel values before scaling
    uint8_t magnitude;
  };
  const Case cases[] = {
      {0, 0, 0},         {3, 4, 5},          {-3, 4, 5},
      {2.5, 0, 2},       {7.5, 0, 8},        {12.5, 0, 12},     // exact halves go to even
      {0, -255, 255},    {256, 0, 0},        {300, 0, 44},      // wraps, not clamped
      {1020, 1020, 162}, {-1020, 1020, 162}, {600, 800, 232},   // 1442 and 1000 mod 256
  };
  const int32_t count = static_cast<int32_t>(std::size(cases));
  float_matrix gx, gy;
  gx.SetLength(count, 1);
  gy.SetLength(count, 1);
  CTImage mag;
  mag.Data.SetLength(count, 1);
  mag.Width = count;
  mag.Height = 1;
  for (int32_t i = 0; i < count; ++i) {
    gx[i][0] = cases[i].gx;
    gy[i][0] = cases[i].gy;
  }
  TRecordingObserver observer;
  ScaleGradients(gx, gy, mag, observer);
  EXPECT_EQ(observer.Steps, count);  // one step per column
  for (int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gx[i][0], cases[i].gx / 20);
    EXPECT_EQ(gy[i][0], cases[i].gy / 20);
    EXPECT_EQ(mag.Data[i][0], cases[i].magnitude);
  }
}

TEST(ScaleGradients, WalksColumnsAndRefusesPlanesOfOtherSizes) {
  float_matrix gx, gy;
  gx.SetLength(3, 4);
  gy.SetLength(3, 4);
  for (int32_t x = 0; x < 3; ++x)
    for (int32_t y = 0; y < 4; ++y) gy[x][y] = 20.0 * (10 * x + y);
  CTImage mag;
  mag.Data.SetLength(3, 4);
  mag.Width = 3;
  mag.Height = 4;
  TRecordingObserver observer;
  ScaleGradients(gx, gy, mag, observer);
  for (int32_t x = 0; x < 3; ++x)
    for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(mag.Data[x][y], 20 * (10 * x + y) & 255);
  EXPECT_EQ(observer.Log, std::vector<std::string>{"steps 3"});

  float_matrix other;
  other.SetLength(4, 3);
  EXPECT_THROW(ScaleGradients(other, gy, mag, observer), std::invalid_argument);
  EXPECT_THROW(ScaleGradients(gx, other, mag, observer), std::invalid_argument);
}

// ---------------------------------------------------------------- pairing

tLabelObs At(int32_t x, int32_t y, int32_t tag = 0) {
  tLabelObs o;
  o.X = x;
  o.Y = y;
  o.Count = tag;  // tells the copies apart
  o.Border = {{x + tag, y}};
  return o;
}

TEST(PairCentres, TakesTheNearestEdgeObjectTiesToTheLowestIndex) {
  struct Case {
    const char* name;
    tLabelObjcts centres;
    tLabelObjcts edges;
    std::vector<int32_t> expected;  // Count tag of the matched copy
  };
  const Case cases[] = {
      {"nearest wins", {At(0, 0), At(50, 50)}, {At(10, 10, 0), At(48, 47, 1), At(90, 5, 2)}, {0, 1}},
      {"tie to the lower index",
       {At(20, 20)},
       {At(0, 0, 0), At(23, 24, 1), At(17, 16, 2), At(24, 23, 3)},
       {1}},
      {"background entry 0 takes part", {At(5, 5)}, {At(6, 5, 0), At(40, 40, 1)}, {0}},
      {"two centres share one object", {At(10, 10), At(12, 12)}, {At(0, 90, 0), At(11, 11, 1)}, {1, 1}},
      {"only the background", {At(3, 4), At(100, 100)}, {At(0, 0, 0)}, {0, 0}},
      {"no centres", {}, {At(0, 0, 0)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tLabelObjcts matched = PairCentres(c.centres, c.edges);
    ASSERT_EQ(matched.size(), c.expected.size());
    for (size_t i = 0; i < matched.size(); ++i) {
      const tLabelObs& partner = c.edges[static_cast<size_t>(c.expected[i])];
      EXPECT_TRUE(SameObject(matched[i], partner)) << "entry " << i;
    }
  }
}

TEST(PairCentres, GivesEveryCentreItsOwnCopy) {
  const tLabelObjcts edges{At(0, 0, 0), At(30, 30, 1)};
  tLabelObjcts matched = PairCentres({At(29, 29), At(31, 31)}, edges);
  ASSERT_EQ(matched.size(), 2u);
  matched[0].IsBall = true;
  matched[0].Border.push_back({1, 1});
  EXPECT_FALSE(matched[1].IsBall);
  EXPECT_EQ(matched[1].Border.size(), 1u);
  EXPECT_EQ(edges[1].Border.size(), 1u);
  EXPECT_THROW(PairCentres({At(0, 0)}, {}), std::invalid_argument);
}

// ---------------------------------------------------------------- acceptance, titles

TEST(AcceptedAsBall, NeedsFifteenVotesForRadiiTenToNineteenAndANarrowSpread) {
  struct Case {
    std::vector<std::pair<int, int>> bins;  // bin, count
    bool accepted;
  };
  const Case cases[] = {
      {{{10, 15}}, true},           {{{10, 14}}, false},
      {{{10, 15}, {50, 1}}, true},  {{{10, 15}, {60, 1}}, false},  // widths 42 and 52
      {{{20, 1000}}, false},        {{}, false},
      {{{0, 40}, {10, 15}}, true},  {{{10, 200}, {40, 3}}, true},
      {{{3, 15}}, true},            {{{16, 15}}, true},  // the window 3..16 itself
      {{{2, 15}}, false},           {{{17, 15}}, false},
  };
  for (const Case& c : cases) {
    TRadiusVoteRow row{};
    std::string name;
    for (auto [bin, count] : c.bins) {
      row[static_cast<size_t>(bin)] = count;
      name += std::to_string(count) + "@" + std::to_string(bin) + " ";
    }
    EXPECT_EQ(AcceptedAsBall(row), c.accepted) << name;
  }
}

TEST(VoteChartTitle, RunsNumberAndWidthTogether) {
  TRadiusVoteRow row{};
  EXPECT_EQ(VoteChartTitle(0, row), "Vote 0 width 199");
  for (int bin = 10; bin <= 20; ++bin) row[bin] = 1;
  EXPECT_EQ(VoteChartTitle(3, row), "Vote 3 width 12");
  EXPECT_EQ(VoteChartTitle(11, row), "Vote 11 width 12");
}

// ---------------------------------------------------------------- whole runs

// Picture 0 x 0: only background entries, one empty match, one blank chart.
TEST(DetectRefBalls, EmptyPictureGoesThroughAllSteps) {
  TRunBench run;
  run.Targets.OrigWidth = 0;
  run.Targets.OrigHeight = 1;
  run.Objects = SentinelObjects();
  TRecordingObserver observer;
  DetectRefBalls(run.Targets, run.Objects, observer, &run.Details);
  ASSERT_EQ(run.Objects.size(), 1u);
  EXPECT_TRUE(run.Objects[0].Border.empty());
  EXPECT_FALSE(run.Objects[0].IsBall);
  ASSERT_EQ(run.Details.Centres.size(), 1u);
  EXPECT_EQ(run.Details.ChartTitles, std::vector<std::string>{"Vote 0 width 199"});
  EXPECT_EQ(run.Details.RadiusVotes[0], TRadiusVoteRow{});
  ASSERT_EQ(observer.Reports.size(), 1u);
  EXPECT_TRUE(WholeMatch(observer.Reports[0], "0 \\| 1 \\| [0-9]+"))
      << observer.Reports[0];
  EXPECT_EQ(run.Vote.Width(), 500);
  EXPECT_EQ(run.Vote.Height(), 415);
  EXPECT_EQ(run.Accu.Width(), 0);
  EXPECT_EQ(run.Edge.Width(), 0);
  const std::vector<std::string> expected{"max 0",  "accu",   "position 0", "max 0",
                                          "edge",   "marked", "chart 0",    "marked",
                                          "report"};
  EXPECT_EQ(observer.Log, expected);
}

// Progress in two phases (3W - 2 steps of 3W, then W of W) and the order of
// the pictures, charts and the report line.
TEST(DetectRefBalls, ReportsProgressAndPicturesInRunOrder) {
  TRunBench run;
  RenderScene(Scene(97, 61, {{30, 30, 14}, {70, 28, 12}}), run.Picture);
  run.Targets.OrigWidth = 1024;
  run.Targets.OrigHeight = 768;
  TRecordingObserver observer;
  DetectRefBalls(run.Targets, run.Objects, observer, &run.Details);
  const size_t n = run.Objects.size();
  ASSERT_GE(n, 3u);
  std::vector<std::string> expected{"max 291", "steps 289", "accu", "position 0", "max 97",
                                    "steps 97", "edge", "marked"};
  for (size_t i = 0; i < n; ++i) expected.push_back("chart " + std::to_string(i));
  expected.push_back("marked");
  expected.push_back("report");
  EXPECT_EQ(observer.Log, expected);
  ASSERT_EQ(observer.Reports.size(), 1u);
  EXPECT_TRUE(WholeMatch(observer.Reports[0], "1024 \\| 768 \\| [0-9]+"))
      << observer.Reports[0];

  // Each chart as it was shown is the histogram of its entry under its title.
  ASSERT_EQ(observer.Charts.size(), n);
  ASSERT_EQ(run.Details.ChartTitles.size(), n);
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.Details.ChartTitles[i],
              VoteChartTitle(static_cast<int32_t>(i), run.Details.RadiusVotes[i]));
    TBitmap chart;
    DrawHistogram(run.Details.ChartTitles[i], run.Details.RadiusVotes[i], 500, 415, chart);
    EXPECT_TRUE(observer.Charts[i] == chart.Image().convertToFormat(observer.Charts[i].format()));
  }
  EXPECT_TRUE(observer.Charts.back() == run.Vote.Image());
}

// A run asked to draw only some pictures finds exactly what a full run finds,
// draws the pictures asked for exactly as the full run does and leaves the
// others untouched, reporting only what it drew.
TEST(DetectRefBalls, DrawsOnlyThePicturesAskedFor) {
  const TSyntheticScene scene = Scene(120, 90, {{30, 30, 14}, {85, 55, 13}});
  TRunBench full;
  RenderScene(scene, full.Picture);
  TRecordingObserver fullLog;
  DetectRefBalls(full.Targets, full.Objects, fullLog, &full.Details);
  ASSERT_GE(full.Objects.size(), 3u);

  struct Case {
    const char* name;
    TDrawings draw;
  };
  const Case cases[] = {
      {"nothing", {false, false, false, TDrawings::NoChart}},
      {"accu", {true, false, false, TDrawings::NoChart}},
      {"edge", {false, true, false, TDrawings::NoChart}},
      {"marks", {false, false, true, TDrawings::NoChart}},
      {"chart 1", {false, false, false, 1}},
      {"chart past the last", {false, false, false, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRunBench run;
    RenderScene(scene, run.Picture);
    TBitmap unmarked;
    CopyBitmap(run.Picture, unmarked);
    run.Targets.Draw = c.draw;
    TRecordingObserver log;
    DetectRefBalls(run.Targets, run.Objects, log, &run.Details);

    EXPECT_TRUE(SameObjects(run.Objects, full.Objects));
    EXPECT_TRUE(SameObjects(run.Details.Centres, full.Details.Centres));
    EXPECT_EQ(run.Details.RadiusVotes, full.Details.RadiusVotes);
    EXPECT_EQ(run.Details.ChartTitles, full.Details.ChartTitles);
    EXPECT_EQ(log.Reports.size(), 1u);
    const std::pair<bool, const TBitmap*> pictures[] = {
        {c.draw.Accu, &full.Accu}, {c.draw.Edge, &full.Edge}, {c.draw.Marks, &full.Picture}};
    const TBitmap* drawn[] = {&run.Accu, &run.Edge, &run.Picture};
    const TBitmap* untouched[] = {&run.Vote, &run.Vote, &unmarked};  // empty, empty, as rendered
    for (size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      if (pictures[k].first)
        EXPECT_TRUE(SamePixels(*drawn[k], *pictures[k].second));
      else if (k < 2)
        EXPECT_TRUE(drawn[k]->Empty());
      else
        EXPECT_TRUE(SamePixels(*drawn[k], *untouched[k]));
    }
    EXPECT_EQ(std::count(log.Log.begin(), log.Log.end(), "accu"), c.draw.Accu ? 1 : 0);
    EXPECT_EQ(std::count(log.Log.begin(), log.Log.end(), "edge"), c.draw.Edge ? 1 : 0);
    EXPECT_EQ(std::count(log.Log.begin(), log.Log.end(), "marked"), c.draw.Marks ? 2 : 0);
    const bool oneChart = c.draw.Chart >= 0 && static_cast<size_t>(c.draw.Chart) < full.Objects.size();
    ASSERT_EQ(log.Charts.size(), oneChart ? 1u : 0u);
    if (oneChart) EXPECT_TRUE(log.Charts[0] == fullLog.Charts[c.draw.Chart]);
    else EXPECT_TRUE(run.Vote.Empty());
  }
}

// Everything the plain stages give when called one by one with the plain
// double planes and loops: the reference for the run's faster path.
struct TPlainRun {
  TBitmap Picture, Accu, Edge;
  tLabelObjcts Centres, Objects;
  std::vector<TRadiusVoteRow> Votes;
  CTImage Edges, Mags;
};

void RunPlainStages(const TBitmap& original, TPlainRun& plain) {
  TSilentObserver silent;
  CopyBitmap(original, plain.Picture);
  CVisionKernel kernel = CVisionKernel::CreateFromBitmap(plain.Picture, 'r');
  float_matrix gx, gy;
  ComputeGradients(kernel, gx, gy, silent);
  VoteCentres(kernel, gx, gy, silent);
  kernel.ExtractPeaks(40, 20, 10);
  kernel.DrawGrey('c', plain.Accu);
  CollectObjects(kernel, LabelRegions(kernel), plain.Centres);

  CTImage& edges = plain.Edges;
  CTImage& mags = plain.Mags;
  edges.Data.SetLength(kernel.Width, kernel.Height);
  mags.Data.SetLength(kernel.Width, kernel.Height);
  edges.Width = mags.Width = kernel.Width;
  edges.Height = mags.Height = kernel.Height;
  for (int32_t x = 0; x < kernel.Width; ++x)
    for (int32_t y = 0; y < kernel.Height; ++y) {
      gx[x][y] = gx[x][y] / 20;
      gy[x][y] = gy[x][y] / 20;
      mags.Data[x][y] = static_cast<uint8_t>(std::lrint(20 * Hypot(gy[x][y], gx[x][y])) & 255);
    }
  NonMaxSuppression(gy, gx, mags);
  Hysteresis(1, 60, edges, mags);
  for (int32_t x = 0; x < kernel.Width; ++x)
    for (int32_t y = 0; y < kernel.Height; ++y) kernel.SetGrey(x, y, edges.Data[x][y]);
  kernel.DrawGrey('c', plain.Edge);
  tLabelObjcts edgeObjects;
  CollectObjects(kernel, LabelRegions(kernel), edgeObjects);

  plain.Objects = PairCentres(plain.Centres, edgeObjects);
  for (size_t i = 0; i < plain.Objects.size(); ++i) {
    TRadiusVoteRow votes{};
    CastRadiusVotes({plain.Centres[i].X, plain.Centres[i].Y}, plain.Objects[i].Border, votes.data());
    plain.Votes.push_back(votes);
    plain.Objects[i].IsBall = AcceptedAsBall(votes);
  }
}

bool SameImage(const CTImage& a, const CTImage& b) {
  if (a.Width != b.Width || a.Height != b.Height) return false;
  const size_t cells = static_cast<size_t>(a.Width) * static_cast<size_t>(std::max(a.Height, 0));
  return std::equal(a.Data.data(), a.Data.data() + cells, b.Data.data());
}

// The run against the same stages called one by one with plain loops: the
// pictures, the edge image, the centres, the votes, the flags and every mark
// must come out identical.
TEST(DetectRefBalls, EqualsTheStagesCalledOneByOne) {
  TRunBench run;
  RenderScene(Scene(160, 120, {{40, 40, 15}, {110, 50, 13}, {70, 95, 17}, {140, 100, 3}}),
              run.Picture);
  run.Picture.Canvas().FontHeight = 17;
  run.Picture.Canvas().BrushColor = clYellow;
  run.Picture.Canvas().FontColor = clBlue;
  TBitmap original;
  CopyBitmap(run.Picture, original);
  TSilentObserver silent;
  DetectRefBalls(run.Targets, run.Objects, silent, &run.Details);

  TPlainRun plain;
  RunPlainStages(original, plain);
  EXPECT_TRUE(SamePixels(plain.Accu, run.Accu));
  EXPECT_TRUE(SameObjects(plain.Centres, run.Details.Centres));
  EXPECT_TRUE(SameImage(plain.Edges, run.EdgeImage));
  EXPECT_TRUE(SameImage(plain.Mags, run.MagImage));
  EXPECT_TRUE(SamePixels(plain.Edge, run.Edge));
  EXPECT_TRUE(SameObjects(plain.Objects, run.Objects));
  EXPECT_EQ(plain.Votes, run.Details.RadiusVotes);
  const std::vector<tLabelObs>& centres = plain.Centres;
  TBitmap& picture = plain.Picture;

  // Numbers over the centres with the canvas's own settings, red crosses over
  // the text's corner, then the lime borders of the accepted entries.
  TCanvas& canvas = picture.Canvas();
  canvas.FontHeight = 17;
  canvas.BrushColor = clYellow;
  canvas.FontColor = clBlue;
  for (size_t n = 1; n < centres.size(); ++n) {
    const int32_t x = centres[n].X, y = centres[n].Y;
    canvas.TextOut(x, y, std::to_string(n));
    for (auto [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}})
      canvas.SetPixel(x + dx, y + dy, clRed);
  }
  for (const tLabelObs& o : run.Objects)
    if (o.IsBall)
      for (const TPoint& p : o.Border) canvas.SetPixel(p.X, p.Y, clLime);
  EXPECT_TRUE(SamePixels(picture, run.Picture));
  EXPECT_EQ(run.Picture.Canvas().FontHeight, 17);
  EXPECT_EQ(run.Picture.Canvas().BrushColor, clYellow);
  EXPECT_EQ(run.Picture.Canvas().FontColor, clBlue);
}

// The run's fast path (16-bit vector Sobel, fused vector thinning, sized
// instead of copied images) against the plain stages on pictures of odd
// sizes from one pixel to megapixels: every plane, label, vote and double.
// The same targets serve every picture, as the window reuses its images.
TEST(DetectRefBalls, FastPathEqualsThePlainStagesBitForBit) {
  TRunBench run;
  for (const TProofPicture& p : ProofPictures()) {
    SCOPED_TRACE(p.Name);
    PaintProofPicture(p, run.Picture);
    TPlainRun plain;
    RunPlainStages(run.Picture, plain);
    TSilentObserver silent;
    DetectRefBalls(run.Targets, run.Objects, silent, &run.Details);
    EXPECT_TRUE(SameImage(plain.Mags, run.MagImage));
    EXPECT_TRUE(SameImage(plain.Edges, run.EdgeImage));
    EXPECT_TRUE(SameObjects(plain.Centres, run.Details.Centres));
    EXPECT_TRUE(SameObjects(plain.Objects, run.Objects));
    EXPECT_EQ(plain.Votes, run.Details.RadiusVotes);
    EXPECT_TRUE(SamePixels(plain.Accu, run.Accu));
    EXPECT_TRUE(SamePixels(plain.Edge, run.Edge));
  }
}

// Bright balls of radius 12 to 18 on a textured ground are accepted; larger
// balls, tiny spots and a flat picture give nothing.
TEST(DetectRefBalls, AcceptsBallsOfTheRightSizeOnly) {
  struct Case {
    const char* name;
    TSyntheticScene scene;
    size_t accepted;
  };
  const Case cases[] = {
      {"radii 12 to 18",
       Scene(260, 180, {{45, 45, 12}, {125, 45, 15}, {210, 50, 18}, {60, 130, 14}, {170, 130, 16}}),
       5},
      {"demo scene", DemoScene(400, 300, 9, 9), 9},
      {"more balls than peak passes", DemoScene(400, 300, 12, 9), 11},
      {"smooth ground", Scene(200, 120, {{50, 60, 13}, {140, 60, 17}}, 0), 2},
      {"radius 25 and more", Scene(260, 180, {{60, 60, 26}, {180, 100, 30}}), 0},
      {"tiny spots", Scene(200, 120, {{40, 40, 3}, {100, 60, 2}, {160, 80, 4}}), 0},
      {"flat picture", Scene(120, 90, {}, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRunBench run;
    RenderScene(c.scene, run.Picture);
    TSilentObserver silent;
    DetectRefBalls(run.Targets, run.Objects, silent, &run.Details);
    size_t accepted = 0;
    for (const tLabelObs& o : run.Objects) accepted += o.IsBall;
    EXPECT_EQ(accepted, c.accepted);
    for (const TSyntheticBall& ball : c.scene.Balls) {
      if (c.accepted != c.scene.Balls.size()) break;
      EXPECT_NE(AcceptedNear(run.Objects, ball.X, ball.Y, 2.0), nullptr)
          << "ball at " << ball.X << ", " << ball.Y;
    }
    for (const tLabelObs& o : run.Objects) {
      if (!o.IsBall) continue;
      for (const TPoint& p : o.Border) ASSERT_EQ(run.Picture.Canvas().GetPixel(p.X, p.Y), clLime);
    }
  }
}

// Two overlapping balls give two vote clusters but one outline. Each centre
// gets its own copy of the outline, with votes measured from that centre: the
// small ball is accepted, the large one (radius 21, votes in bin 20) is not.
TEST(DetectRefBalls, TwoCentresOnOneEdgeObjectAreJudgedSeparately) {
  TRunBench run;
  RenderScene(Scene(220, 150, {{40, 45, 13}, {70, 45, 21}}), run.Picture);
  TSilentObserver silent;
  DetectRefBalls(run.Targets, run.Objects, silent, &run.Details);
  ASSERT_EQ(run.Objects.size(), 3u);
  const tLabelObs& small = run.Objects[1];
  const tLabelObs& large = run.Objects[2];
  ASSERT_FALSE(small.Border.empty());
  EXPECT_EQ(small.Border, large.Border);
  EXPECT_NE(&small.Border, &large.Border);
  EXPECT_TRUE(small.IsBall);
  EXPECT_FALSE(large.IsBall);
  for (size_t i : {1u, 2u}) {
    const tLabelObs& centre = run.Details.Centres[i];
    TRadiusVoteRow votes{};
    CastRadiusVotes({centre.X, centre.Y}, run.Objects[i].Border, votes.data());
    EXPECT_EQ(votes, run.Details.RadiusVotes[i]);
  }
  for (const TPoint& p : small.Border) ASSERT_EQ(run.Picture.Canvas().GetPixel(p.X, p.Y), clLime);
}

// Near the middle of the picture the second centre lies closer to the
// background's centroid than to the outline it belongs to: it is paired with
// the background entry, gets an empty border and an all-zero histogram.
TEST(DetectRefBalls, ACentreNearestToTheBackgroundGetsAnEmptyBorder) {
  TRunBench run;
  RenderScene(Scene(160, 100, {{64, 50, 14}, {90, 50, 14}}), run.Picture);
  TSilentObserver silent;
  DetectRefBalls(run.Targets, run.Objects, silent, &run.Details);
  ASSERT_EQ(run.Objects.size(), 3u);
  EXPECT_TRUE(run.Objects[0].Border.empty());  // entry 0 pairs with the background
  EXPECT_TRUE(run.Objects[1].IsBall);
  EXPECT_TRUE(SameObject(run.Objects[2], run.Objects[0]));
  EXPECT_EQ(run.Details.RadiusVotes[2], TRadiusVoteRow{});
  EXPECT_EQ(run.Details.ChartTitles[2], "Vote 2 width 199");
  EXPECT_FALSE(run.Objects[2].IsBall);
}

// ---------------------------------------------------------------- responsiveness

// A tick of weight w counts as w single ticks; the countdown restarts at the
// interval whenever it hands over, whatever a heavy tick left below zero.
TEST(RunObserver, WeightedTicksHandOverEveryIntervalCells) {
  struct Case {
    int32_t interval;
    std::vector<int32_t> weights;
    int32_t messages;
  };
  const Case cases[] = {
      {10, {3, 3, 3}, 0},         {10, {3, 3, 3, 1}, 1},
      {10, {25}, 1},              {10, {25, 9, 1}, 2},
      {10, {0, 0, 0}, 0},         {1, {1, 0, 1, 1}, 3},
      {0, {1, 1}, 2},             {INT32_MAX, {INT32_MAX, INT32_MAX}, 2},
      {4096, {1500, 1500, 1500, 1500, 1500, 1500}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("interval " + std::to_string(c.interval));
    TRecordingObserver observer(c.interval);
    for (int32_t w : c.weights) observer.Tick(w);
    EXPECT_EQ(observer.Messages, c.messages);
  }
  TRecordingObserver observer(10);
  observer.TickCells(size_t{1} << 40);  // beyond the weight's range: one hand-over
  EXPECT_EQ(observer.Messages, 1);
}

// How many message hand-overs each stage of a run made.
class TStageMessages : public TStageListener {
 public:
  explicit TStageMessages(const TRecordingObserver& observer) : FObserver(observer) {}
  void StageDone(const char* stage) override {
    PerStage.emplace_back(stage, FObserver.Messages - FSeen);
    FSeen = FObserver.Messages;
  }
  std::vector<std::pair<std::string, int32_t>> PerStage;

 private:
  const TRecordingObserver& FObserver;
  int32_t FSeen = 0;
};

// With a hand-over at every tick, each stage that walks the picture offers the
// window at least one chance per column to handle its messages, and each
// object's votes, chart and border at least one; the ticks change nothing in
// what the run finds or draws.
TEST(DetectRefBalls, OffersMessageHandlingThroughoutTheRun) {
  constexpr int32_t kWidth = 160, kHeight = 120;
  const TSyntheticScene scene =
      Scene(kWidth, kHeight, {{40, 40, 15}, {110, 50, 13}, {70, 95, 17}, {140, 100, 3}});
  TRunBench silentRun, tickedRun;
  RenderScene(scene, silentRun.Picture);
  RenderScene(scene, tickedRun.Picture);
  TSilentObserver silent;
  DetectRefBalls(silentRun.Targets, silentRun.Objects, silent, &silentRun.Details);
  TRecordingObserver observer(1);
  TStageMessages stages(observer);
  DetectRefBalls(tickedRun.Targets, tickedRun.Objects, observer, &tickedRun.Details, &stages);

  // Stage by stage, in run order; "kernel" and "pairing" touch no plane cell by cell.
  const std::map<std::string, int32_t> perColumn = {
      {"gradients", kWidth - 2},
      {"centre votes", kWidth},
      {"peaks", kWidth},
      {"centre labels", kWidth},
      {"thinning", kWidth},
      {"hysteresis", kWidth},
      {"edge labels", kWidth},
  };
  const size_t n = tickedRun.Objects.size();
  ASSERT_GE(n, 4u);
  std::set<std::string> seen;
  size_t votes = 0;
  for (const auto& [stage, messages] : stages.PerStage) {
    SCOPED_TRACE(stage);
    seen.insert(stage);
    if (const auto it = perColumn.find(stage); it != perColumn.end()) {
      EXPECT_GE(messages, it->second);
    } else if (stage == "marks" || stage == "charts") {
      EXPECT_GE(messages, 1);
    } else if (stage == "radius votes") {
      ASSERT_LT(votes, n);
      EXPECT_GE(messages, tickedRun.Objects[votes++].Border.empty() ? 0 : 1);
    } else if (stage == "acceptance") {
      EXPECT_GE(messages, 1);  // at least one ball is accepted and marked
    }
  }
  for (const auto& [stage, least] : perColumn) EXPECT_TRUE(seen.count(stage)) << stage;
  EXPECT_EQ(votes, n);

  EXPECT_TRUE(SameObjects(tickedRun.Objects, silentRun.Objects));
  EXPECT_TRUE(SameObjects(tickedRun.Details.Centres, silentRun.Details.Centres));
  EXPECT_EQ(tickedRun.Details.RadiusVotes, silentRun.Details.RadiusVotes);
  EXPECT_EQ(tickedRun.Details.ChartTitles, silentRun.Details.ChartTitles);
  EXPECT_TRUE(SamePixels(tickedRun.Picture, silentRun.Picture));
  EXPECT_TRUE(SamePixels(tickedRun.Accu, silentRun.Accu));
  EXPECT_TRUE(SamePixels(tickedRun.Edge, silentRun.Edge));
  EXPECT_TRUE(SamePixels(tickedRun.Vote, silentRun.Vote));
  for (int32_t x = 0; x < kWidth; ++x)
    for (int32_t y = 0; y < kHeight; ++y) {
      ASSERT_EQ(tickedRun.EdgeImage.Data[x][y], silentRun.EdgeImage.Data[x][y]);
      ASSERT_EQ(tickedRun.MagImage.Data[x][y], silentRun.MagImage.Data[x][y]);
    }
}

// ---------------------------------------------------------------- failures

// A stage that fails ends the run: the previous list stays, nothing further is
// drawn or reported, and running out of memory arrives as EOutOfMemory.
TEST(DetectRefBalls, AFailingStageKeepsThePreviousObjects) {
  struct Case {
    const char* kind;  // event at which the observer throws
    int32_t nth;
    int32_t messageInterval;
    size_t eventsBefore;  // log entries recorded before the failure
  };
  const Case cases[] = {
      {"messages", 50, 1, 2},  // window messages during the gradients, once per column
      {"step", 1, INT32_MAX, 2},     // first gradient column
      {"step", 200, INT32_MAX, 2},   // clearing pass of the votes
      {"step", 300, INT32_MAX, 6},   // scaling pass
      {"accu", 1, INT32_MAX, 3},
      {"edge", 1, INT32_MAX, 7},
      {"marked", 1, INT32_MAX, 8},
      {"chart", 2, INT32_MAX, 10},
      {"marked", 2, INT32_MAX, 0},
      {"report", 1, INT32_MAX, 0},
  };
  for (bool outOfMemory : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.kind) + " #" + std::to_string(c.nth) +
                   (outOfMemory ? " out of memory" : ""));
      TRunBench run;
      RenderScene(Scene(97, 61, {{30, 30, 14}, {70, 28, 12}}), run.Picture);
      run.Objects = SentinelObjects();
      run.Details.ChartTitles = {"kept"};
      TFailingObserver observer(c.kind, c.nth, outOfMemory, c.messageInterval);
      if (outOfMemory)
        EXPECT_THROW(DetectRefBalls(run.Targets, run.Objects, observer, &run.Details), EOutOfMemory);
      else
        EXPECT_THROW(DetectRefBalls(run.Targets, run.Objects, observer, &run.Details), TStageFailure);
      EXPECT_TRUE(SameObjects(run.Objects, SentinelObjects()));
      EXPECT_EQ(run.Details.ChartTitles, std::vector<std::string>{"kept"});
      if (std::string(c.kind) != "report") {
        EXPECT_TRUE(observer.Reports.empty());
      }
      if (c.eventsBefore != 0) {
        EXPECT_EQ(observer.Log.size(), c.eventsBefore) << observer.Log.back();
      }
    }
  }
}

// Runs under an address space capped just above what the process holds now;
// 0 when the run ends with EOutOfMemory and the previous objects stay.
int RunWithCappedMemory(TRunBench& run, rlim_t headroom) {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  const rlimit cap{used + headroom, used + headroom};
  if (setrlimit(RLIMIT_AS, &cap) != 0) return 4;
  TSilentObserver silent;
  try {
    DetectRefBalls(run.Targets, run.Objects, silent);
    return 2;
  } catch (const EOutOfMemory&) {
    return SameObjects(run.Objects, SentinelObjects()) ? 0 : 1;
  } catch (...) {
    return 3;
  }
}

// Real exhaustion of memory, in a child process: the 16-bit gradient planes
// and the vote plane of a 1500 x 1200 picture (14 MB) do not fit into 8 MB
// more.
TEST(DetectRefBallsDeathTest, RunningOutOfMemoryEndsTheRunCleanly) {
  TRunBench run;
  RenderScene(DemoScene(1500, 1200, 6, 4), run.Picture);
  run.Objects = SentinelObjects();
  EXPECT_EXIT(_exit(RunWithCappedMemory(run, 8u << 20)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
