// The ball search over picture scales: the halved picture's run stays exactly
// as it is, balls of 20 to 1000 px are found once each and measured to a
// fraction of a pixel, scenes without balls accept none.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProofPictures.h"
#include "detection/ScaleSearch.h"
#include "imaging/AreaReduction.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureReader.h"
#include "platform/PlaneAllocator.h"
#include "platform/PlaneCache.h"
#include "tools/synthetic/CameraPhoto.h"
#include "tools/synthetic/SyntheticPicture.h"

namespace {

std::string SourceFile(const std::string& relative) {
  const char* dir = std::getenv("KORVELLA_SOURCE_DIR");
  return std::string(dir ? dir : ".") + "/" + relative;
}

// A photo, its halved picture as opened, and the run's results.
struct TScaleRun {
  TBitmap Full, Halved, Picture, Accu, Edge, Votes;
  CTImage EdgeImage, MagImage;
  tLabelObjcts Objects;
  TDetectionDetails Details;
  TScaleReport Report;
  int FullLoads = 0;

  explicit TScaleRun(const TBitmap& full) {
    Full.Assign(full.Image());
    Halved.Assign(full.Image().copy());
    HalveBitmap(Halved);
  }
  TDetectionTargets Targets() {
    Picture.Assign(Halved.Image());
    TDetectionTargets targets{Picture, Accu, Edge, Votes, 500, 415, Full.Width(), Full.Height(), EdgeImage, MagImage};
    targets.Draw = TDrawings{false, false, false, TDrawings::NoChart};
    return targets;
  }
  TScaleChoice Choice(bool automatic = true, double reduction = HalvedReduction) {
    TScaleChoice choice;
    choice.Automatic = automatic;
    choice.Reduction = reduction;
    choice.LoadFullPicture = [this](TBitmap& full) {
      ++FullLoads;
      full.Assign(Full.Image());
    };
    return choice;
  }
  void Detect(const TScaleChoice& choice) {
    TDetectionTargets targets = Targets();
    TSilentObserver observer;
    DetectAtScales(targets, Objects, observer, choice, &Report, &Details);
  }
};

// A phone's photo of balls of these diameters: JPEG of quality 85.
TSyntheticScene Photo(TBitmap& photo, int32_t width, int32_t height, const std::vector<double>& diameters,
                      uint32_t seed) {
  const TSyntheticScene scene = BallSizesScene(width, height, diameters, seed);
  RenderScene(scene, photo);
  JpegRoundTrip(photo, 85);
  return scene;
}

int Accepted(const tLabelObjcts& objects) {
  int n = 0;
  for (const tLabelObs& o : objects) n += o.IsBall ? 1 : 0;
  return n;
}

void ExpectSameObject(const tLabelObs& a, const tLabelObs& b) {
  EXPECT_EQ(a.X, b.X);
  EXPECT_EQ(a.Y, b.Y);
  EXPECT_EQ(a.Count, b.Count);
  EXPECT_EQ(a.BorderCount, b.BorderCount);
  EXPECT_EQ(a.RMin, b.RMin);
  EXPECT_EQ(a.RMax, b.RMax);
  EXPECT_EQ(a.IsBall, b.IsBall);
  EXPECT_TRUE(a.Border == b.Border);
}

// The automatic search keeps every entry, vote row and title of the halved
// run as it is and only appends.
void ExpectHalvedRunKept(const TBitmap& full) {
  TScaleRun halved(full), automatic(full);
  TDetectionTargets targets = halved.Targets();
  TSilentObserver observer;
  DetectRefBalls(targets, halved.Objects, observer, &halved.Details);
  automatic.Detect(automatic.Choice());
  ASSERT_GE(automatic.Objects.size(), halved.Objects.size());
  for (size_t i = 0; i < halved.Objects.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameObject(automatic.Objects[i], halved.Objects[i]);
    EXPECT_EQ(automatic.Details.RadiusVotes[i], halved.Details.RadiusVotes[i]);
    EXPECT_EQ(automatic.Details.ChartTitles[i], halved.Details.ChartTitles[i]);
    EXPECT_EQ(automatic.Report.Reductions[i], HalvedReduction);
  }
  ASSERT_EQ(automatic.Details.Centres.size(), halved.Details.Centres.size());
  for (size_t k = 0; k < halved.Details.Centres.size(); ++k)
    ExpectSameObject(automatic.Details.Centres[k], halved.Details.Centres[k]);
}

}  // namespace

TEST(ScaleSearch, KeepsTheHalvedRunOnSampleAndProofPictures) {
  for (const char* name : {"samples/balls.bmp", "samples/leaf.bmp", "samples/single-ball.bmp"}) {
    SCOPED_TRACE(name);
    TBitmap full;
    LoadPictureFile(SourceFile(name), full);
    ExpectHalvedRunKept(full);
  }
  for (const TProofPicture& p : ProofPictures(false)) {
    SCOPED_TRACE(p.Name);
    TBitmap full;
    PaintProofPicture(p, full);
    ExpectHalvedRunKept(full);
  }
}

// Every ball accepted exactly once, none invented, each measured closely:
// balls the halved picture finds keep its measure, the others are fitted.
TEST(ScaleSearch, FindsEveryBallFromTwentyToAThousandPixelsOnce) {
  struct Case {
    const char* name;
    int32_t width, height;
    std::vector<double> diameters;
    double fittedTolerance;  // share of the diameter
  };
  const Case cases[] = {
      {"small, only at full size", 640, 420, {20, 26, 32, 38}, 0.015},
      {"small, fitted within half a percent", 900, 600, {20, 24, 28, 32, 36}, 0.005},
      {"mixed sizes", 1800, 1200, {48, 72, 90, 130, 200, 330}, 0.005},
      {"40 px beside larger ones", 1800, 1200, {40, 40, 40, 40, 64, 64}, 0.015},
      {"large", 2400, 1200, {620, 1000}, 0.005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap photo;
    const TSyntheticScene scene = Photo(photo, c.width, c.height, c.diameters, 17);
    TScaleRun run(photo);
    run.Detect(run.Choice());
    EXPECT_EQ(Accepted(run.Objects), static_cast<int>(scene.Balls.size()));
    ASSERT_EQ(run.Report.Reductions.size(), run.Objects.size());
    ASSERT_EQ(run.Details.RadiusVotes.size(), run.Objects.size());
    for (const TSyntheticBall& ball : scene.Balls) {
      SCOPED_TRACE(ball.Radius * 2);
      const double x = (ball.X - 0.5) / 2, y = (ball.Y - 0.5) / 2, diameter = ball.Radius;  // halved pixels
      int matches = 0;
      for (size_t i = 0; i < run.Objects.size(); ++i) {
        const tLabelObs& o = run.Objects[i];
        if (!o.IsBall || std::hypot(o.X - x, o.Y - y) > diameter / 4) continue;
        ++matches;
        const bool fitted = run.Report.Reductions[i] != HalvedReduction;
        EXPECT_NEAR(o.RMin + o.RMax, diameter, diameter * (fitted ? c.fittedTolerance : 0.05));
      }
      EXPECT_EQ(matches, 1);
    }
  }
}

// The runs at the coarser scales reuse the planes the runs before them gave
// back, as the window's and the batch's runs reuse theirs: whatever such a
// plane held before, the search gives the same balls.
TEST(ScaleSearch, GivesTheSameBallsOnPlanesOtherRunsLeftBehind) {
  TBitmap photo;
  Photo(photo, 1800, 1200, {48, 72, 90, 130, 200, 330}, 23);
  TScaleRun fresh(photo), reused(photo);
  fresh.Detect(fresh.Choice());
  TPlaneCache planes;
  const TPlaneCache::TUse use(planes);
  for (const size_t megabytes : {1, 2, 4, 8, 16, 32}) {
    std::vector<uint8_t, TPlaneAllocator<uint8_t>> plane(megabytes << 20, 0xA5);
  }
  reused.Detect(reused.Choice());
  EXPECT_EQ(Accepted(fresh.Objects), 6);
  ASSERT_EQ(reused.Objects.size(), fresh.Objects.size());
  for (size_t i = 0; i < fresh.Objects.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameObject(reused.Objects[i], fresh.Objects[i]);
  }
  EXPECT_EQ(reused.Report.Reductions, fresh.Report.Reductions);
}

// Camera photos of six 10 mm balls beside a leaf, through lenses and from
// distances that make the balls 20 to 380 px wide: every ball found, the
// leaf never taken for one, even where it is as small as a ball at a coarse
// scale.
TEST(ScaleSearch, CameraPhotosGiveEveryBallAndNoOther) {
  const std::pair<double, double> lenses[] = {{24, 330}, {24, 800}, {50, 330}, {85, 150}};  // mm, mm
  for (const auto& [focal, distance] : lenses) {
    SCOPED_TRACE(std::to_string(focal) + " mm, " + std::to_string(distance) + " mm away");
    const TCameraPhoto photo = LensPhoto(focal, distance);
    TBitmap full;
    RenderCameraPhoto(photo, full);
    TScaleRun run(full);
    run.Detect(run.Choice());
    EXPECT_EQ(Accepted(run.Objects), static_cast<int>(photo.Balls.size()));
  }
}

TEST(ScaleSearch, AcceptsNothingWithoutBalls) {
  TSyntheticScene leaf;
  leaf.Width = 1600;
  leaf.Height = 1200;
  leaf.Seed = 23;
  leaf.Region = LeafPolygon(800, 600, 500, 260, 40);
  TSyntheticScene grey = BallSizesScene(1600, 1200, {}, 29);
  grey.Texture = 60;
  for (const TSyntheticScene& scene : {leaf, grey}) {
    TBitmap photo;
    RenderScene(scene, photo);
    JpegRoundTrip(photo, 85);
    TScaleRun run(photo);
    run.Detect(run.Choice());
    EXPECT_EQ(Accepted(run.Objects), 0);
    EXPECT_FALSE(run.Report.AnyBall());
    // With nothing found the picture at full size is searched as well.
    EXPECT_EQ(run.FullLoads, 1);
    EXPECT_LT(run.Report.Searched.back(), HalvedReduction);
  }
}

TEST(ScaleSearch, LoadsTheFullPictureOnlyWhenNoOtherScaleFindsABall) {
  TBitmap photo;
  Photo(photo, 1200, 800, {150, 150}, 31);
  TScaleRun run(photo);
  run.Detect(run.Choice());
  EXPECT_EQ(Accepted(run.Objects), 2);
  EXPECT_EQ(run.FullLoads, 0);
  EXPECT_EQ(run.Report.Searched.front(), HalvedReduction);
  for (double r : run.Report.Searched) EXPECT_GE(r, HalvedReduction);
}

// Coarse scales run only where the halved picture's edge map holds an
// object large enough for a ball they could find that no accepted ball's
// rim explains; balls stay found, blurred ones too.
TEST(ScaleSearch, SkipsTheScalesTheHalvedPicturesEdgesRuleOut) {
  struct Case {
    const char* name;
    int32_t width, height;
    std::vector<double> diameters;
    bool blurred;
    std::vector<double> searched;  // after the halved picture
  };
  const std::vector<double> all = CoarseReductions(2400, 1600);
  const Case cases[] = {
      {"all found halved", 2400, 1600, {56, 56, 64, 64, 48, 48}, false, {}},
      {"150 px", 2400, 1600, {150, 150}, false, {all[0], all[1], all[2]}},
      {"620 and 1000 px", 2400, 1600, {620, 1000}, false, all},
      {"620 and 1000 px, blurred", 2400, 1600, {620, 1000}, true, all},
      {"80 px, blurred", 2400, 1600, {80, 80, 56}, true, {all[0], all[1]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap photo;
    Photo(photo, c.width, c.height, c.diameters, 47);
    if (c.blurred) {
      // Out of focus: about 4 px of blur either side of every edge.
      TBitmap small;
      ReducePicture(photo, 4, small);
      ReducePicture(small, 0.25, photo);
    }
    TScaleRun run(photo);
    run.Detect(run.Choice());
    EXPECT_EQ(Accepted(run.Objects), static_cast<int>(c.diameters.size()));
    std::vector<double> searched{HalvedReduction};
    searched.insert(searched.end(), c.searched.begin(), c.searched.end());
    EXPECT_EQ(run.Report.Searched, searched);
  }
}

TEST(ScaleSearch, OneChosenScaleReportsItsBallsAfterABackgroundEntry) {
  TBitmap photo;
  Photo(photo, 1200, 800, {150, 150}, 31);
  TScaleRun run(photo);
  const double reduction = CoarseReductions(1200, 800).at(1);  // 5.66, 75..156 px
  run.Detect(run.Choice(false, reduction));
  ASSERT_EQ(run.Objects.size(), 3u);
  EXPECT_FALSE(run.Objects[0].IsBall);
  EXPECT_TRUE(run.Objects[1].IsBall && run.Objects[2].IsBall);
  EXPECT_EQ(run.Report.Found, std::vector<double>{reduction});
  EXPECT_EQ(run.Report.Reductions, std::vector<double>(3, reduction));
  EXPECT_EQ(run.Details.ChartTitles.size(), 3u);
  EXPECT_EQ(run.Details.ChartTitles[1].rfind("Vote 1 width ", 0), 0u);
  EXPECT_EQ(run.FullLoads, 0);
}

TEST(ScaleSearch, MarksAppendedBallsOnThePictureOnly) {
  TBitmap photo;
  Photo(photo, 1200, 800, {150, 150}, 37);
  TScaleRun run(photo);
  TDetectionTargets targets = run.Targets();
  targets.Draw.Marks = true;
  TSilentObserver observer;
  DetectAtScales(targets, run.Objects, observer, run.Choice(), &run.Report, &run.Details);
  ASSERT_EQ(Accepted(run.Objects), 2);
  const tLabelObs& ball = run.Objects.back();
  EXPECT_EQ(ball.BorderCount, static_cast<int32_t>(ball.Border.size()));
  for (const TPoint& p : ball.Border) EXPECT_EQ(run.Picture.Canvas().GetPixel(p.X, p.Y), clLime);
  // The picture the run read is untouched.
  EXPECT_NE(run.Halved.Canvas().GetPixel(ball.Border[0].X, ball.Border[0].Y), clLime);
  // Taken off again, the marks leave the picture as the halved run marks it.
  TScaleRun halved(photo);
  TDetectionTargets halvedTargets = halved.Targets();
  halvedTargets.Draw.Marks = true;
  DetectRefBalls(halvedTargets, halved.Objects, observer);
  UnmarkAppendedBalls(run.Picture, run.Report);
  EXPECT_TRUE(run.Picture.Image() == halved.Picture.Image());
}

TEST(ScaleSearch, NamesTheRangeSearchedWhenNoBallIsFound) {
  TScaleChoice automatic;
  EXPECT_EQ(NoBallMessage(automatic).rfind("Keine Referenzkugel gefunden (gesucht: Durchmesser 40–1000 px). ", 0),
            0u);
  automatic.LoadFullPicture = [](TBitmap&) {};
  EXPECT_EQ(NoBallMessage(automatic).rfind("Keine Referenzkugel gefunden (gesucht: Durchmesser 20–1000 px). ", 0),
            0u);
  TScaleChoice halved;
  halved.Automatic = false;
  EXPECT_EQ(NoBallMessage(halved).rfind("Keine Referenzkugel gefunden (gesucht: Durchmesser 40–78 px). ", 0), 0u);
  TScaleReport report;
  report.Found = {2, 4};
  EXPECT_EQ(ScaleReportLine(automatic, report), "Kugelsuche: Kugeln gefunden bei Verkleinerung 2 / 4");
  EXPECT_EQ(ReductionText(2 * std::sqrt(2.0)), "2.8");
}

TEST(ScaleSearch, CoarseScalesOverlapUpToAThousandPixels) {
  const std::vector<double> scales = CoarseReductions(8000, 6000);
  ASSERT_FALSE(scales.empty());
  double previous = HalvedReduction;
  for (double r : scales) {
    // Neighbours closer than the 1.95 : 1 a run accepts.
    EXPECT_LT(r / previous, 1.8);
    previous = r;
  }
  EXPECT_GE(39 * scales.back(), 1000);
  // A small picture stops where no ball fits any more.
  EXPECT_LT(CoarseReductions(400, 300).size(), scales.size());
  EXPECT_TRUE(CoarseReductions(100, 100).empty());
}
