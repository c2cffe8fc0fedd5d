// Regions: pixel classes, outlines of masks, regions found on rendered leaf
// sheets and camera photos, regions grown from a click, their measures
// against the clicked polygon's, and the overlay.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <opencv2/imgproc.hpp>

#include "detection/DetectRefBalls.h"
#include "imaging/PictureFile.h"
#include "measurement/AreaCommand.h"
#include "measurement/BallTable.h"
#include "measurement/Marking.h"
#include "measurement/SelfIntersection.h"
#include "platform/NumberText.h"
#include "platform/RunObserver.h"
#include "regions/BallDiscs.h"
#include "regions/FindRegions.h"
#include "regions/FlatScale.h"
#include "regions/GrowRegion.h"
#include "regions/PictureMat.h"
#include "regions/PixelEdges.h"
#include "regions/RegionFigures.h"
#include "regions/RegionMeasure.h"
#include "regions/RegionOverlay.h"
#include "regions/RegionShape.h"
#include "tools/photocheck/RegionCheck.h"
#include "tools/synthetic/CameraPhoto.h"
#include "tools/synthetic/LeafSheet.h"

namespace {

// A halved photo with its balls detected (nothing drawn into it) and every
// accepted ball given one real diameter.
struct TDetectedPhoto {
  TBitmap Picture;
  int32_t OrigWidth = 0, OrigHeight = 0;
  tLabelObjcts Objects;
  TRefBalls Balls;
  TTextTable Table;

  void Detect(TBitmap& full, double diameter) {
    OrigWidth = full.Width();
    OrigHeight = full.Height();
    HalveBitmap(full);
    Picture.Assign(full.Image());
    TBitmap accu, edge, votes;
    CTImage edgeImage, magImage;
    TDetectionTargets targets{Picture, accu, edge, votes, 500, 415, OrigWidth, OrigHeight, edgeImage, magImage};
    targets.Draw.Accu = targets.Draw.Edge = targets.Draw.Marks = false;
    targets.Draw.Chart = TDrawings::NoChart;
    TSilentObserver silent;
    DetectRefBalls(targets, Objects, silent);
    Balls.LoadFromObjects(Objects);
    FillBallGrid(Balls, Table, diameter);
    for (int i = 0; i < Balls.Count(); ++i)
      if (Balls[i].IsBall) Table.SetCell(1, i + 1, FloatToStr(diameter));
    Balls.ApplyDiameters(Table.Column(1));
  }

  int Accepted() const {
    int n = 0;
    for (int i = 0; i < Balls.Count(); ++i) n += Balls[i].IsBall;
    return n;
  }
};

// The sheet every test of found regions shares: 1600 x 1200, six leaves.
const TLeafSheet& Sheet() {
  static const TLeafSheet sheet = LeafSheet(1600, 1200, 5);
  return sheet;
}

TDetectedPhoto& SheetPhoto() {
  static TDetectedPhoto* photo = [] {
    auto* p = new TDetectedPhoto;
    TBitmap full;
    RenderLeafSheet(Sheet(), full);
    p->Detect(full, Sheet().BallDiameter);
    return p;
  }();
  return *photo;
}

// The area the palette shows for the polygon clicked on the picture.
double ClickedArea(TDetectedPhoto& photo, const std::vector<TPoint>& polygon) {
  TBitmap picture;
  picture.Assign(photo.Picture.Image().copy());
  TPolygonMarking marking;
  TTriangles triangles;
  marking.ToggleAreaMarking();
  for (const TPoint& v : polygon)
    marking.Image1MouseDown(TMouseButton::mbLeft, v.X, v.Y, picture, triangles, &photo.Balls);
  marking.Image1MouseDown(TMouseButton::mbRight, 0, 0, picture, triangles, &photo.Balls);
  AreaCommand(&photo.Balls, triangles, photo.Table, picture, "mm");
  return triangles.TotalArea();
}

std::vector<cv::Point> CvPolygon(const std::vector<TPoint>& polygon) {
  std::vector<cv::Point> points;
  for (const TPoint& v : polygon) points.emplace_back(v.X, v.Y);
  return points;
}

// Pixel-centre test for the leaf a region belongs to.
int LeafAt(const TLeafSheet& sheet, double halvedX, double halvedY) {
  const cv::Point2f p(static_cast<float>(2 * halvedX + 0.5), static_cast<float>(2 * halvedY + 0.5));
  for (size_t k = 0; k < sheet.Leaves.size(); ++k)
    if (cv::pointPolygonTest(CvPolygon(sheet.Leaves[k]), p, false) >= 0) return static_cast<int>(k);
  return -1;
}

// A 24-bit picture of one colour with rectangles of others.
struct TPatch {
  cv::Rect Box;
  cv::Scalar Bgr;
};
void PaintPicture(TBitmap& picture, int width, int height, cv::Scalar background, const std::vector<TPatch>& patches) {
  picture.Assign(QImage(width, height, QImage::Format_BGR888));
  cv::Mat pixels = PictureMat(picture);
  pixels.setTo(background);
  for (const TPatch& p : patches) pixels(p.Box).setTo(p.Bgr);
}

// One ball of 20 px measured as 10 mm, off every shape: 0.5 mm per pixel.
TRefBalls HalfMillimetreBall() {
  TRefBalls balls;
  tLabelObjcts objects(2);
  objects[1].IsBall = true;
  objects[1].X = objects[1].Y = 15;
  objects[1].RMin = objects[1].RMax = 10;
  balls.LoadFromObjects(objects);
  balls.ApplyDiameters({"", "10"});
  return balls;
}

}  // namespace

// ------------------------------------------------------------------ pixel classes

TEST(RegionClasses, EachClassTakesItsPixelsAndAutoChoosesTheSensibleOne) {
  const cv::Scalar brown(60, 78, 88), green(40, 150, 48), white(235, 235, 235), black(20, 20, 20);
  const struct {
    const char* Name;
    cv::Scalar Background, Object;
    TRegionClass Asked, Taken;
  } cases[] = {
      {"leaf on soil", brown, green, TRegionClass::Green, TRegionClass::Green},
      {"leaf, auto", brown, green, TRegionClass::Auto, TRegionClass::Green},
      {"dark on white, auto", white, black, TRegionClass::Auto, TRegionClass::Dark},
      {"white on dark, auto", black, white, TRegionClass::Auto, TRegionClass::Bright},
      {"dark on white", white, black, TRegionClass::Dark, TRegionClass::Dark},
      {"bright on soil", brown, white, TRegionClass::Bright, TRegionClass::Bright},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap picture;
    PaintPicture(picture, 60, 40, c.Background, {{cv::Rect(10, 10, 20, 15), c.Object}});
    TRegionClass taken = c.Asked;
    const cv::Mat1b mask = ClassMask(PictureMat(picture), taken);
    EXPECT_EQ(taken, c.Taken);
    EXPECT_EQ(cv::countNonZero(mask), 20 * 15);
    EXPECT_EQ(mask(12, 15), 255);
  }
}

TEST(RegionClasses, NoGreenIsFoundWhereThereIsNone) {
  // Brown soil with an olive stripe (excess green 20): not a leaf
  TBitmap picture;
  PaintPicture(picture, 60, 40, cv::Scalar(60, 78, 88), {{cv::Rect(0, 0, 30, 40), cv::Scalar(60, 82, 84)}});
  TRegionClass taken = TRegionClass::Green;
  EXPECT_EQ(cv::countNonZero(ClassMask(PictureMat(picture), taken)), 0);
  EXPECT_EQ(RegionClassFromName("bright"), TRegionClass::Bright);
  EXPECT_FALSE(RegionClassFromName("Green"));
}

namespace {

// A field photo drawn as reflectance times light: three leaves - green, brown,
// and green with a yellowing half and a dry brown tip - on white paper, the
// light falling by 40 % from left to right when lit so, each leaf's soft
// shadow darkening the paper by 30 % when cast. Returns the leaves' masks.
std::vector<cv::Mat1b> PaintFieldPhoto(TBitmap& picture, bool gradient, bool shadows) {
  const cv::Size size(800, 420);
  const cv::Vec3f paper(228, 232, 235), green(40, 140, 60), brown(50, 80, 120), yellow(60, 200, 220);
  struct TLeaf {
    cv::Point Centre;
    double Turn;
  };
  const TLeaf leaves[] = {{{170, 200}, 20}, {{420, 210}, -10}, {{650, 200}, 35}};
  std::vector<cv::Mat1b> masks;
  cv::Mat3f reflectance(size, paper);
  cv::Mat1f shade(size, 1.0f);
  for (size_t k = 0; k < std::size(leaves); ++k) {
    cv::Mat1b mask(size, uint8_t{0});
    cv::ellipse(mask, leaves[k].Centre, {110, 55}, leaves[k].Turn, 0, 360, 255, cv::FILLED);
    masks.push_back(mask);
    if (shadows) {
      cv::Mat1f cast(size, 0.0f);
      cv::ellipse(cast, leaves[k].Centre + cv::Point(14, 14), {110, 55}, leaves[k].Turn, 0, 360, 0.3, cv::FILLED);
      cv::GaussianBlur(cast, cast, cv::Size(0, 0), 6);
      shade -= cast;
    }
  }
  reflectance.setTo(green, masks[0]);
  reflectance.setTo(brown, masks[1]);
  reflectance.setTo(green, masks[2]);
  cv::Mat1b yellowing = masks[2].clone(), tip = masks[2].clone();
  yellowing(cv::Rect(0, 0, 650, size.height)).setTo(0);
  tip(cv::Rect(0, 0, 715, size.height)).setTo(0);
  reflectance.setTo(yellow, yellowing);
  reflectance.setTo(brown, tip);
  picture.Assign(QImage(size.width, size.height, QImage::Format_BGR888));
  cv::Mat pixels = PictureMat(picture);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) {
      bool onLeaf = false;
      for (const cv::Mat1b& m : masks) onLeaf = onLeaf || m(y, x);
      const float light = (gradient ? 1 - 0.4f * x / size.width : 1) * (onLeaf ? 1 : shade(y, x));
      pixels.at<cv::Vec3b>(y, x) = reflectance(y, x) * light;
    }
  return masks;
}

}  // namespace

// The leaf class: tissue of every colour as leaf, whole; a 40 % light
// gradient and soft shadows change no leaf by more than 1 %.
TEST(RegionClasses, LeafTakesTissueOfEveryColourAndLeavesShadowsAndLightOut) {
  const TRefBalls balls = HalfMillimetreBall();
  TBitmap plain;
  const std::vector<cv::Mat1b> masks = PaintFieldPhoto(plain, false, false);
  const TRegionsFound even = FindRegions(plain, balls, TRegionSearch{TRegionClass::Leaf, 0, false});
  ASSERT_EQ(even.Regions.size(), masks.size());
  for (size_t k = 0; k < masks.size(); ++k)
    EXPECT_NEAR(even.Regions[k].PixelCount / static_cast<double>(cv::countNonZero(masks[k])), 1, 0.02) << k;
  for (const auto& [gradient, shadows] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
    SCOPED_TRACE(std::to_string(gradient) + " " + std::to_string(shadows));
    TBitmap lit;
    PaintFieldPhoto(lit, gradient, shadows);
    const TRegionsFound found = FindRegions(lit, balls, TRegionSearch{TRegionClass::Leaf, 0, false});
    ASSERT_EQ(found.Regions.size(), masks.size());
    for (size_t k = 0; k < masks.size(); ++k)
      EXPECT_NEAR(found.Regions[k].PixelCount / static_cast<double>(even.Regions[k].PixelCount), 1, 0.01) << k;
  }
  // The green class leaves the brown leaf and the yellow and brown tissue out
  const TRegionsFound green = FindRegions(plain, balls, TRegionSearch{TRegionClass::Green, 0, false});
  int64_t greenPixels = 0, leafPixels = 0;
  for (const TRegionOutline& r : green.Regions) greenPixels += r.PixelCount;
  for (const TRegionOutline& r : even.Regions) leafPixels += r.PixelCount;
  EXPECT_LT(greenPixels, 0.7 * leafPixels);
  EXPECT_EQ(RegionClassFromName("leaf"), TRegionClass::Leaf);
}

// --lesions: the dark and brown spots inside a leaf, each measured, their
// share of the leaf within half a point; a yellowing patch is no lesion,
// and a healthy leaf has none.
TEST(RegionLesions, SpotsCountedAndTheirShareWithinHalfAPoint) {
  const TRefBalls balls = HalfMillimetreBall();
  const struct {
    const char* Name;
    std::vector<std::pair<cv::Point, int>> Spots;  // centre, radius
  } cases[] = {
      {"three spots", {{{300, 180}, 12}, {{460, 190}, 15}, {{380, 235}, 9}}},  // in reading order
      {"healthy", {}},
  };
  const cv::Scalar brownShades[] = {{50, 80, 120}, {30, 40, 60}, {40, 90, 140}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap picture;
    PaintPicture(picture, 760, 400, cv::Scalar(228, 232, 235), {});
    cv::Mat pixels = PictureMat(picture);
    cv::Mat1b leaf(pixels.size(), uint8_t{0}), spots(pixels.size(), uint8_t{0});
    cv::ellipse(leaf, {380, 200}, {220, 110}, 5, 0, 360, 255, cv::FILLED);
    pixels.setTo(cv::Scalar(40, 140, 60), leaf);
    cv::ellipse(pixels, {240, 240}, {40, 25}, 0, 0, 360, cv::Scalar(60, 200, 220), cv::FILLED);  // yellowing
    for (size_t k = 0; k < c.Spots.size(); ++k) {
      cv::circle(spots, c.Spots[k].first, c.Spots[k].second, 255, cv::FILLED);
      cv::circle(pixels, c.Spots[k].first, c.Spots[k].second, brownShades[k], cv::FILLED);
    }
    TRegionSearch search{TRegionClass::Leaf, 0, false};
    search.Lesions = true;
    const TRegionsFound found = FindRegions(picture, balls, search);
    ASSERT_EQ(found.Regions.size(), 1u);
    const TRegionOutline& region = found.Regions[0];
    ASSERT_EQ(region.Lesions.size(), c.Spots.size());
    const TRegionFigures figures = MeasureFigures(region, MeasureRegion(region, balls, nullptr), balls, nullptr);
    EXPECT_NEAR(figures.LesionsPercent, 100.0 * cv::countNonZero(spots) / cv::countNonZero(leaf), 0.5);
    for (size_t k = 0; k < c.Spots.size(); ++k) {
      EXPECT_NEAR(region.Lesions[k].CentroidX, c.Spots[k].first.x, 1) << k;
      EXPECT_NEAR(region.Lesions[k].CentroidY, c.Spots[k].first.y, 1) << k;
    }
  }
}

// ------------------------------------------------------------------ outlines of masks

TEST(RegionOutlines, HolesKeptFilledOrFilledWhenSmall) {
  // A 30 x 20 block with a 10 x 6 hole and a 2 x 2 hole, bordered by 0
  cv::Mat1b block(24, 34, uint8_t{0});
  block(cv::Rect(2, 2, 30, 20)).setTo(255);
  block(cv::Rect(6, 6, 10, 6)).setTo(0);
  block(cv::Rect(24, 8, 2, 2)).setTo(0);
  const struct {
    bool FillAll;
    int64_t MinHole;
    int64_t Pixels;
    size_t Holes;
  } cases[] = {{false, 1, 600 - 60 - 4, 2}, {false, 5, 600 - 60, 1}, {true, 1, 600, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.MinHole);
    cv::Mat1b mask = block.clone();
    const TRegionOutline region = RegionOfMask(mask, cv::Point(100, 50), c.FillAll, c.MinHole);
    EXPECT_EQ(region.PixelCount, c.Pixels);
    EXPECT_EQ(region.Holes.size(), c.Holes);
    // Along the pixels' edges, half a pixel up and to the left, placed at
    // the origin: the outline encloses the pixels, each hole its own
    EXPECT_EQ(PolygonArea(region.Outline), 30.0 * 20.0);
    for (const TPoint& v : region.Outline) {
      EXPECT_TRUE(v.X == 101 || v.X == 131) << v.X;
      EXPECT_TRUE(v.Y == 51 || v.Y == 71) << v.Y;
    }
    double holes = 0;
    for (const std::vector<TPoint>& hole : region.Holes) holes += PolygonArea(hole);
    EXPECT_EQ(PolygonArea(region.Outline) - holes, static_cast<double>(c.Pixels));
  }
}

TEST(RegionOutlines, PixelEdgesRunClockwiseFromTheFirstPixel) {
  // An L of three pixels
  cv::Mat1b mask(6, 6, uint8_t{0});
  mask(1, 1) = mask(2, 1) = mask(2, 2) = 255;
  EXPECT_EQ(PixelEdgeCorners(mask, {1, 1}, true),
            (std::vector<cv::Point>{{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {1, 3}}));
  EXPECT_TRUE(PixelEdgeCorners(mask, {1, 2}, true).empty());  // not the first pixel
  EXPECT_TRUE(PixelEdgeCorners(mask, {0, 0}, true).empty());
  // Two pixels meeting at a corner
  cv::Mat1b diagonal(5, 5, uint8_t{0});
  diagonal(1, 1) = diagonal(2, 2) = 255;
  EXPECT_EQ(PixelEdgeCorners(diagonal, {1, 1}, true).size(), 8u);  // around both, through their shared corner
  EXPECT_EQ(PixelEdgeCorners(diagonal, {1, 1}, false).size(), 4u);  // around the first alone
}

TEST(RegionOutlines, SimplifiedOutlineStaysWithinOnePixelOfThePixels) {
  cv::Mat1b mask(120, 160, uint8_t{0});
  cv::ellipse(mask, cv::Point(80, 60), cv::Size(70, 40), 25, 0, 360, cv::Scalar(255), cv::FILLED);
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(mask.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  const TRegionOutline region = RegionOfMask(mask, cv::Point(0, 0), false, 1);
  ASSERT_EQ(contours.size(), 1u);
  const std::vector<cv::Point> polygon = CvPolygon(region.Outline);
  EXPECT_LT(polygon.size(), contours[0].size() / 4);  // far fewer vertices than pixels
  // Each border pixel's centre, moved as the outline is, lies half a pixel
  // (a diagonal's up to 0.71) inside the pixels' edge; the simplified
  // outline stays within a pixel of that edge
  for (const cv::Point& p : contours[0]) {
    const double inside = cv::pointPolygonTest(polygon, cv::Point2f(p) - cv::Point2f(0.5f, 0.5f), true);
    EXPECT_GE(inside, 0.5 - 1.0 - 1e-6);
    EXPECT_LE(inside, std::sqrt(0.5) + 1.0 + 1e-6);
  }
  const double pixels = cv::countNonZero(mask);
  EXPECT_NEAR(PolygonArea(region.Outline) / pixels, 1, 0.005);
  EXPECT_FALSE(SelfIntersects(region.Outline));
  EXPECT_NEAR(region.CentroidX, 80, 0.05);
  EXPECT_NEAR(region.CentroidY, 60, 0.05);
}

TEST(RegionOutlines, PartsJoinedAtACornerGiveASimplePolygon) {
  // Two blocks touching at one corner pixel and a spur one pixel wide: the
  // pixel outline runs into itself, a clicked polygon may not
  cv::Mat1b mask(60, 60, uint8_t{0});
  mask(cv::Rect(5, 5, 20, 20)).setTo(255);
  mask(cv::Rect(25, 25, 12, 12)).setTo(255);
  mask(cv::Rect(10, 25, 1, 15)).setTo(255);
  const TRegionOutline region = RegionOfMask(mask, cv::Point(0, 0), false, 1);
  EXPECT_FALSE(SelfIntersects(region.Outline));
  EXPECT_EQ(region.PixelCount, 400);
  EXPECT_EQ(PolygonArea(region.Outline), 20.0 * 20.0);
}

// ------------------------------------------------------------------ found on a leaf sheet

TEST(RegionsFound, EveryLeafOnceAndNothingElse) {
  TDetectedPhoto& photo = SheetPhoto();
  ASSERT_EQ(photo.Accepted(), 4);
  const TRegionsFound found = FindRegions(photo.Picture, photo.Balls, TRegionSearch{});
  EXPECT_EQ(found.Class, TRegionClass::Green);
  ASSERT_EQ(found.Regions.size(), Sheet().Leaves.size());
  std::vector<int> seen(Sheet().Leaves.size(), 0);
  for (const TRegionOutline& region : found.Regions) {
    const int leaf = LeafAt(Sheet(), region.CentroidX, region.CentroidY);
    ASSERT_GE(leaf, 0);
    ++seen[static_cast<size_t>(leaf)];
    EXPECT_TRUE(region.Holes.empty());
    EXPECT_FALSE(SelfIntersects(region.Outline));
  }
  EXPECT_EQ(seen, std::vector<int>(seen.size(), 1));
  // Row by row: the upper leaves first
  for (size_t i = 1; i < found.Regions.size(); ++i)
    EXPECT_LE(found.Regions[i - 1].Outline.front().Y - 1, found.Regions[i].Outline.front().Y + 200);
}

TEST(RegionsFound, AreaIsTheClickedPolygonsAndNearTheDrawnLeaf) {
  TDetectedPhoto& photo = SheetPhoto();
  const TRegionsFound found = FindRegions(photo.Picture, photo.Balls, TRegionSearch{TRegionClass::Green, 0, false});
  ASSERT_EQ(found.Regions.size(), Sheet().Leaves.size());
  for (const TRegionOutline& region : found.Regions) {
    const int leaf = LeafAt(Sheet(), region.CentroidX, region.CentroidY);
    SCOPED_TRACE(leaf);
    const TRegionMeasure measure = MeasureRegion(region, photo.Balls, nullptr);
    EXPECT_EQ(measure.Area, ClickedArea(photo, region.Outline));
    // The outline encloses the leaf's pixels; the balls measure a shade off
    // their drawn size
    const double truth = Sheet().LeafArea(static_cast<size_t>(leaf));
    EXPECT_NEAR(measure.Area / truth, 1, 0.015);
    EXPECT_NEAR(measure.PixelArea / truth, 1, 0.015);
    EXPECT_GT(measure.Perimeter, 2 * std::sqrt(std::numbers::pi * truth));  // no shape beats the circle
  }
}

// A sheet scanned straight on: 10 mm balls 60 px wide and shapes of leaf
// green. Each ball's diameter from its outline fit gives every shape's area
// within 1 % of the pixels drawn (the edge objects' diameters, good to a
// pixel, leave up to 2 %).
TEST(RegionsFound, FlatSheetWithinOnePercentByTheBallsOutlineFits) {
  TSyntheticScene scene;
  scene.Width = 1600;
  scene.Height = 1200;
  scene.Balls = {{100, 100, 30}, {1500, 100, 30}, {100, 1100, 30}, {1500, 1100, 30}, {800, 1120, 30}};
  TBitmap full;
  RenderScene(scene, full);
  using TDraw = std::function<void(cv::Mat1b&)>;
  const TDraw shapes[] = {
      [](cv::Mat1b& m) { cv::ellipse(m, {500, 350}, {360, 160}, 0, 0, 360, 255, cv::FILLED); },
      [](cv::Mat1b& m) {
        cv::Point2f corners[4];
        cv::RotatedRect({1150, 350}, {400, 250}, 20).points(corners);
        std::vector<cv::Point> polygon;
        for (const cv::Point2f& p : corners) polygon.emplace_back(cvRound(p.x), cvRound(p.y));
        cv::fillPoly(m, std::vector<std::vector<cv::Point>>{polygon}, 255);
      },
      [](cv::Mat1b& m) {
        cv::circle(m, {450, 850}, 150, 255, cv::FILLED);
        cv::circle(m, {740, 850}, 150, 255, cv::FILLED);
      },
  };
  const double mmPerPixel = 10.0 / 60;
  std::vector<double> truth;  // mm², in reading order
  cv::Mat pixels = PictureMat(full);
  for (const TDraw& draw : shapes) {
    cv::Mat1b shape(pixels.size(), uint8_t{0});
    draw(shape);
    pixels.setTo(cv::Scalar(40, 140, 60), shape);
    truth.push_back(cv::countNonZero(shape) * mmPerPixel * mmPerPixel);
  }
  TDetectedPhoto photo;
  photo.Detect(full, 10);
  ASSERT_EQ(photo.Accepted(), 5);
  TRefBalls balls;
  balls.LoadFromObjects(photo.Objects);
  FitFlatDiameters(photo.Picture, balls);
  balls.ApplyDiameters(photo.Table.Column(1));
  for (int i = 0; i < balls.Count(); ++i)
    if (balls[i].IsBall) EXPECT_NEAR(balls[i].PixelDiameter, 30, 0.15) << i;  // 60 px drawn, halved
  const TRegionsFound found = FindRegions(photo.Picture, balls, TRegionSearch{TRegionClass::Green, 0, false});
  ASSERT_EQ(found.Regions.size(), truth.size());
  for (size_t k = 0; k < truth.size(); ++k)
    EXPECT_NEAR(MeasureRegion(found.Regions[k], balls, nullptr).Area / truth[k], 1, 0.01) << k;
}

// --split divides only where objects meet in a narrow neck: touching and
// slightly overlapping discs and leaves apart, one wide blob, a long bar,
// an ellipse and a dumbbell's two ends as they are.
TEST(RegionsSplit, ApartAlongNarrowNecksOnly) {
  using TDraw = std::function<void(cv::Mat&, const cv::Scalar&)>;
  const auto discs = [](std::vector<cv::Point> centres, int radius) -> TDraw {
    return [=](cv::Mat& m, const cv::Scalar& c) {
      for (const cv::Point& p : centres) cv::circle(m, p, radius, c, cv::FILLED);
    };
  };
  const struct {
    const char* Name;
    TDraw Draw;
    size_t Parts;
  } cases[] = {
      {"two discs overlapping by a twentieth", discs({{250, 200}, {402, 200}}, 80), 2},
      {"three discs in a chain", discs({{150, 200}, {300, 210}, {450, 200}}, 76), 3},
      {"two discs overlapping by half: one blob", discs({{300, 200}, {380, 200}}, 80), 1},
      {"five leaves touching in pairs",
       [](cv::Mat& m, const cv::Scalar& c) {
         // Tip to tip, 5 px into each other: a pair above, three below
         for (const cv::Point centre : {cv::Point(110, 100), cv::Point(265, 100), cv::Point(110, 300),
                                        cv::Point(265, 300), cv::Point(420, 300)})
           cv::ellipse(m, centre, {80, 45}, 0, 0, 360, c, cv::FILLED);
       },
       5},
      {"long bar", [](cv::Mat& m, const cv::Scalar& c) { cv::rectangle(m, cv::Rect(60, 170, 460, 50), c, cv::FILLED); }, 1},
      {"ellipse", [](cv::Mat& m, const cv::Scalar& c) { cv::ellipse(m, {300, 200}, {220, 90}, 10, 0, 360, c, cv::FILLED); }, 1},
      {"dumbbell",
       [](cv::Mat& m, const cv::Scalar& c) {
         cv::circle(m, {160, 200}, 90, c, cv::FILLED);
         cv::circle(m, {440, 200}, 90, c, cv::FILLED);
         cv::rectangle(m, cv::Rect(160, 190, 280, 20), c, cv::FILLED);
       },
       2},
  };
  const TRefBalls balls = HalfMillimetreBall();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap picture;
    PaintPicture(picture, 600, 420, cv::Scalar(255, 255, 255), {});
    cv::Mat pixels = PictureMat(picture);
    c.Draw(pixels, cv::Scalar(40, 140, 60));
    const TRegionsFound whole = FindRegions(picture, balls, TRegionSearch{TRegionClass::Green, 0, false, false});
    const TRegionsFound split = FindRegions(picture, balls, TRegionSearch{TRegionClass::Green, 0, false, true});
    EXPECT_EQ(split.Regions.size(), c.Parts);
    // Every pixel stays in one of the parts
    int64_t pixelsWhole = 0, pixelsSplit = 0;
    for (const TRegionOutline& r : whole.Regions) pixelsWhole += r.PixelCount;
    for (const TRegionOutline& r : split.Regions) pixelsSplit += r.PixelCount;
    EXPECT_EQ(pixelsSplit, pixelsWhole);
  }
}

// The lobed leaves and crescents of the leaf sheet stay whole.
TEST(RegionsSplit, LeavesOfEveryKindStayWhole) {
  TDetectedPhoto& photo = SheetPhoto();
  const TRegionsFound whole = FindRegions(photo.Picture, photo.Balls, TRegionSearch{TRegionClass::Green, 0, false, false});
  const TRegionsFound split = FindRegions(photo.Picture, photo.Balls, TRegionSearch{TRegionClass::Green, 0, false, true});
  ASSERT_EQ(split.Regions.size(), whole.Regions.size());
  for (size_t k = 0; k < whole.Regions.size(); ++k) EXPECT_EQ(split.Regions[k].Outline, whole.Regions[k].Outline) << k;
}

TEST(RegionsFound, BallsAreNeverPartOfARegion) {
  // Bright regions on the sheet: the balls are the brightest things on it
  TDetectedPhoto& photo = SheetPhoto();
  const TRegionsFound found = FindRegions(photo.Picture, photo.Balls, TRegionSearch{TRegionClass::Bright, 0, false});
  for (const TRegionOutline& region : found.Regions)
    for (int i = 0; i < photo.Balls.Count(); ++i)
      EXPECT_GT(std::hypot(region.CentroidX - photo.Balls[i].X, region.CentroidY - photo.Balls[i].Y), 20);
  cv::Mat1b all(photo.Picture.Height(), photo.Picture.Width(), uint8_t{255});
  ClearBallDiscs(all, photo.Balls);
  for (int i = 0; i < photo.Balls.Count(); ++i) {
    const TRefBall& ball = photo.Balls[i];
    EXPECT_EQ(all(ball.Y, ball.X + static_cast<int>(ball.PixelDiameter / 2) + 1), 0);
    EXPECT_TRUE(InBallDisc(photo.Balls, cv::Point(ball.X, ball.Y)));
  }
}

// Numbers follow the centroids in reading order, so that the same layout
// photographed again, shifted and with rows a little uneven, numbers alike;
// the large disc's top lies above the small one's to its left, so an order
// by first pixels would number them the other way round.
TEST(RegionsFound, NumberedInReadingOrderOfTheirCentroids) {
  const struct {
    cv::Point Centre;
    int Radius;
  } discs[] = {{{100, 100}, 20}, {{250, 95}, 45}, {{400, 108}, 30}, {{120, 250}, 30}, {{260, 240}, 25}, {{380, 256}, 35}};
  const TRefBalls balls = HalfMillimetreBall();
  for (const cv::Point shift : {cv::Point(0, 0), cv::Point(23, 31), cv::Point(9, -12)}) {
    SCOPED_TRACE(shift.x);
    TBitmap picture;
    PaintPicture(picture, 520, 340, cv::Scalar(255, 255, 255), {});
    cv::Mat pixels = PictureMat(picture);
    for (const auto& disc : discs) cv::circle(pixels, disc.Centre + shift, disc.Radius, cv::Scalar(40, 140, 60), cv::FILLED);
    const TRegionsFound found = FindRegions(picture, balls, TRegionSearch{TRegionClass::Green, 0, false});
    ASSERT_EQ(found.Regions.size(), std::size(discs));
    for (size_t k = 0; k < std::size(discs); ++k) {
      EXPECT_NEAR(found.Regions[k].CentroidX, discs[k].Centre.x + shift.x, 1) << k;
      EXPECT_NEAR(found.Regions[k].CentroidY, discs[k].Centre.y + shift.y, 1) << k;
    }
  }
}

TEST(RegionsFound, MinimumSizeLeavesSmallOnesOut) {
  TDetectedPhoto& photo = SheetPhoto();
  const TRegionsFound all = FindRegions(photo.Picture, photo.Balls, TRegionSearch{TRegionClass::Green, 1, false});
  int64_t smallest = INT64_MAX;
  for (const TRegionOutline& r : all.Regions) smallest = std::min(smallest, r.PixelCount);
  const TRegionsFound fewer =
      FindRegions(photo.Picture, photo.Balls, TRegionSearch{TRegionClass::Green, smallest + 1, false});
  EXPECT_EQ(fewer.Regions.size() + 1, Sheet().Leaves.size());
  EXPECT_EQ(AutomaticMinPixels(800, 600), 64);
  EXPECT_EQ(AutomaticMinPixels(2000, 1500), 300);
}

// ------------------------------------------------------------------ grown from a click

TEST(RegionsGrown, OneClickInEachLeafOutlinesIt) {
  TDetectedPhoto& photo = SheetPhoto();
  const TRegionsFound found = FindRegions(photo.Picture, photo.Balls, TRegionSearch{});
  ASSERT_EQ(found.Regions.size(), Sheet().Leaves.size());
  for (const TRegionOutline& region : found.Regions) {
    // The click: the point of the centroid's row deepest inside the outline
    // (a crescent's centroid lies outside it)
    TPoint inside{0, static_cast<int32_t>(region.CentroidY)};
    double depth = -1;
    for (int x = 0; x < photo.Picture.Width(); ++x) {
      const double d = cv::pointPolygonTest(CvPolygon(region.Outline), cv::Point2f(x, inside.Y), true);
      if (d > depth) {
        depth = d;
        inside.X = x;
      }
    }
    SCOPED_TRACE(inside.X);
    const int tolerance = DefaultTolerance(photo.Picture, photo.Balls, inside);
    EXPECT_GE(tolerance, kMinTolerance);
    EXPECT_LE(tolerance, kMaxTolerance);
    const TRegionOutline grown = GrowRegion(photo.Picture, photo.Balls, inside, tolerance, true);
    ASSERT_FALSE(grown.Empty());
    EXPECT_EQ(LeafAt(Sheet(), grown.CentroidX, grown.CentroidY), LeafAt(Sheet(), region.CentroidX, region.CentroidY));
    // The default and a wider tolerance, as the user may set it while
    // watching the outline, take in the whole leaf: its pixels as drawn
    // (halved pixels half leaf, half ground count one way or the other)
    const int leaf = LeafAt(Sheet(), inside.X, inside.Y);
    ASSERT_GE(leaf, 0);
    const double drawn = static_cast<double>(RegionPixelCount(Sheet().Leaves[static_cast<size_t>(leaf)], 1600, 1200)) / 4;
    const TRegionOutline wider = GrowRegion(photo.Picture, photo.Balls, inside, 40, true);
    for (const TRegionOutline* r : {&region, &grown, &wider})
      EXPECT_NEAR(static_cast<double>(r->PixelCount) / drawn, 1, 0.015);
    for (const TRegionOutline* r : {&grown, &wider})
      EXPECT_EQ(MeasureRegion(*r, photo.Balls, nullptr).Area, ClickedArea(photo, r->Outline));
  }
}

TEST(RegionsGrown, BallsStayOutAndClicksOffThePictureGiveNothing) {
  TDetectedPhoto& photo = SheetPhoto();
  const TRefBall* ball = nullptr;
  for (int i = 0; i < photo.Balls.Count() && !ball; ++i)
    if (photo.Balls[i].IsBall) ball = &photo.Balls[i];
  ASSERT_TRUE(ball);
  EXPECT_TRUE(GrowRegion(photo.Picture, photo.Balls, TPoint{ball->X, ball->Y}, 40, false).Empty());
  EXPECT_TRUE(GrowRegion(photo.Picture, photo.Balls, TPoint{-1, 5}, 40, false).Empty());
  EXPECT_TRUE(GrowRegion(photo.Picture, photo.Balls, TPoint{5, photo.Picture.Height()}, 40, false).Empty());
  // The ground beside the ball, with a tolerance that takes in everything:
  // the ball's disc is the one hole
  const TPoint beside{ball->X + static_cast<int32_t>(ball->PixelDiameter), ball->Y};
  const TRegionOutline ground = GrowRegion(photo.Picture, photo.Balls, beside, 255, false);
  ASSERT_FALSE(ground.Empty());
  cv::Mat1b disc(photo.Picture.Height(), photo.Picture.Width(), uint8_t{255});
  ClearBallDiscs(disc, photo.Balls);
  EXPECT_EQ(ground.PixelCount, cv::countNonZero(disc));
}

// ------------------------------------------------------------------ measures

TEST(RegionMeasures, HolesAreTakenOffAndPerimeterFollowsTheScale) {
  // One ball of 20 px measured as 10 mm: 0.5 mm per pixel
  TRefBalls balls;
  tLabelObjcts objects(2);
  objects[1].IsBall = true;
  objects[1].X = 5;
  objects[1].Y = 5;
  objects[1].RMin = objects[1].RMax = 10;
  balls.LoadFromObjects(objects);
  balls.ApplyDiameters({"", "10"});
  TRegionOutline region;
  region.Outline = {{100, 100}, {140, 100}, {140, 120}, {100, 120}};
  region.Holes = {{{110, 105}, {120, 105}, {120, 115}, {110, 115}}};
  region.PixelCount = 41 * 21 - 9 * 9;
  const TRegionMeasure m = MeasureRegion(region, balls, nullptr);
  EXPECT_DOUBLE_EQ(m.Area, (800.0 - 100.0) / 4);
  EXPECT_DOUBLE_EQ(m.PixelArea, (41.0 * 21.0 - 81.0) / 4);
  EXPECT_DOUBLE_EQ(m.Perimeter, 120.0 / 2);
  EXPECT_FALSE(m.Corrected);
  EXPECT_EQ(MeasureRegion(TRegionOutline{}, balls, nullptr).Area, 0);
  // Without an accepted ball there is no scale
  TRefBalls none;
  EXPECT_THROW(MeasureRegion(region, none, nullptr), EKorvellaError);
}

// Shapes drawn in leaf green on white at 0.5 mm per pixel, each found and
// measured as the command measures it, against its figures worked out by
// hand (mm, mm²). The pixels' own outline lies up to half a pixel off the
// drawn curve, which the shapes' size keeps within the tolerances.
TEST(RegionFigures, DrawnShapesGiveTheirKnownSizeShapeHolesAndColour) {
  const double pi = std::numbers::pi, s = 0.5;
  // Two discs of radius 160 px, centres 310 px apart: a lens shared
  const double r = 160, d = 310, half = std::acos(d / (2 * r));
  const double lens = 2 * r * r * half - d / 2 * std::sqrt(4 * r * r - d * d);
  // fillPoly paints the pixels its outline touches: the rectangle is a pixel longer and wider
  const double diagonal = std::hypot(601.0, 241.0), hypotenuse = std::hypot(600.0, 400.0);
  struct TExpected {
    double Length, Width, FeretMin, Area, ConvexArea, Perimeter, HolesArea;
  };
  const struct {
    const char* Name;
    std::function<void(cv::Mat&, const cv::Scalar&)> Draw;
    TExpected Px;  // in pixels
  } cases[] = {
      {"ellipse 360 x 160", [](cv::Mat& m, const cv::Scalar& c) { cv::ellipse(m, {400, 300}, {360, 160}, 0, 0, 360, c, cv::FILLED); },
       {720, 320, 320, pi * 360 * 160, pi * 360 * 160,
        pi * (3 * (360 + 160) - std::sqrt((3 * 360 + 160) * (360 + 3 * 160.0))), 0}},
      {"rectangle 600 x 240 turned 30°",
       [](cv::Mat& m, const cv::Scalar& c) {
         cv::Point2f corners[4];
         cv::RotatedRect({400, 300}, {600, 240}, 30).points(corners);
         std::vector<cv::Point> polygon;
         for (const cv::Point2f& p : corners) polygon.emplace_back(cvRound(p.x), cvRound(p.y));
         cv::fillPoly(m, std::vector<std::vector<cv::Point>>{polygon}, c);
       },
       {diagonal, 2 * 601 * 241 / diagonal, 241, 601 * 241, 601 * 241, 2 * (601 + 241), 0}},
      {"disc", [](cv::Mat& m, const cv::Scalar& c) { cv::circle(m, {400, 300}, 250, c, cv::FILLED); },
       {500, 500, 500, pi * 250 * 250, pi * 250 * 250, 2 * pi * 250, 0}},
      {"right triangle 600 x 400",
       [](cv::Mat& m, const cv::Scalar& c) {
         cv::fillPoly(m, std::vector<std::vector<cv::Point>>{{{100, 100}, {700, 100}, {100, 500}}}, c);
       },
       {hypotenuse, 240000 / hypotenuse, 240000 / hypotenuse, 120000, 120000, 1000 + hypotenuse, 0}},
      {"disc with a round hole",
       [](cv::Mat& m, const cv::Scalar& c) {
         cv::circle(m, {400, 300}, 250, c, cv::FILLED);
         cv::circle(m, {400, 300}, 100, cv::Scalar(255, 255, 255), cv::FILLED);
       },
       {500, 500, 500, pi * (250 * 250 - 100 * 100), pi * 250 * 250, 2 * pi * 250, pi * 100 * 100}},
      {"two touching discs",
       [](cv::Mat& m, const cv::Scalar& c) {
         cv::circle(m, {245, 300}, 160, c, cv::FILLED);
         cv::circle(m, {555, 300}, 160, c, cv::FILLED);
       },
       {d + 2 * r, 2 * r, 2 * r, 2 * pi * r * r - lens, pi * r * r + 2 * r * d, 2 * r * (2 * pi - 2 * half), 0}},
  };
  const TRefBalls balls = HalfMillimetreBall();
  const cv::Scalar leaf(40, 140, 60);  // blue, green, red: (2G - R - B) / (R + G + B) = 0.75
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap picture;
    PaintPicture(picture, 800, 600, cv::Scalar(255, 255, 255), {});
    cv::Mat pixels = PictureMat(picture);
    c.Draw(pixels, leaf);
    const TRegionsFound found = FindRegions(picture, balls, TRegionSearch{TRegionClass::Green, 0, false});
    ASSERT_EQ(found.Regions.size(), 1u);
    const TRegionOutline& region = found.Regions[0];
    const TRegionMeasure measure = MeasureRegion(region, balls, nullptr);
    const TRegionFigures figures = MeasureFigures(region, measure, balls, nullptr);
    const TShapeFigures& f = figures.Plain;
    const TExpected& e = c.Px;
    EXPECT_NEAR(f.Length / (e.Length * s), 1, 0.01);
    EXPECT_NEAR(f.Width / (e.Width * s), 1, 0.01);
    EXPECT_NEAR(f.FeretMin / (e.FeretMin * s), 1, 0.01);
    EXPECT_NEAR(measure.Area / (e.Area * s * s), 1, 0.01);
    EXPECT_NEAR(f.ConvexArea / (e.ConvexArea * s * s), 1, 0.01);
    EXPECT_NEAR(f.HolesArea, e.HolesArea * s * s, 0.01 * e.HolesArea * s * s + 1e-12);
    EXPECT_NEAR(f.Solidity, e.Area / e.ConvexArea, 0.02);
    EXPECT_NEAR(f.Circularity, std::min(1.0, 4 * pi * e.Area / (e.Perimeter * e.Perimeter)), 0.02);
    EXPECT_NEAR(f.AspectRatio, e.Length / e.Width, 0.02 * e.Length / e.Width);
    EXPECT_NEAR(f.HolesPercent, 100 * e.HolesArea / (e.Area + e.HolesArea), 0.5);
    EXPECT_DOUBLE_EQ(region.Colour.Red, 60);
    EXPECT_DOUBLE_EQ(region.Colour.Green, 140);
    EXPECT_DOUBLE_EQ(region.Colour.Blue, 40);
    EXPECT_NEAR(region.Colour.GreenIndex, 0.75, 1e-9);
    EXPECT_FALSE(figures.Corrected);
  }
}

// Calipers where a wrong one would differ: the narrowest width of a
// triangle lies across its longest side, not across its widest extent.
TEST(RegionFigures, CalipersOfExactPolygons) {
  const struct {
    const char* Name;
    std::vector<cv::Point2d> Outline;
    double Length, Width, FeretMin, ConvexArea;
  } cases[] = {
      {"triangle", {{0, 0}, {4, 0}, {0, 3}}, 5, 12.0 / 5, 12.0 / 5, 6},
      {"square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, std::sqrt(8.0), std::sqrt(8.0), 2, 4},
      {"notched L", {{0, 0}, {6, 0}, {6, 1}, {1, 1}, {1, 6}, {0, 6}}, std::sqrt(72.0), 3.5 * std::sqrt(2.0), 3.5 * std::sqrt(2.0), 23.5},
      {"one point", {{3, 3}}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOutlineShape shape = OutlineShape(c.Outline);
    EXPECT_NEAR(shape.Length, c.Length, 1e-9);
    EXPECT_NEAR(shape.Width, c.Width, 1e-9);
    EXPECT_NEAR(shape.FeretMin, c.FeretMin, 1e-9);
    EXPECT_NEAR(shape.ConvexArea, c.ConvexArea, 1e-9);
  }
}

TEST(RegionsOnCameraPhotos, CorrectedAreaWithinOneAndAHalfPercentAtEveryTilt) {
  for (const double tilt : {0.0, 20.0, 40.0}) {
    SCOPED_TRACE(tilt);
    const TCameraPhoto camera = LeafPhoto(tilt, 6);
    TBitmap full;
    RenderCameraPhoto(camera, full);
    TDetectedPhoto photo;
    photo.Detect(full, camera.BallDiameter);
    ASSERT_EQ(photo.Accepted(), 6);
    const TRegionsFound found = FindRegions(photo.Picture, photo.Balls, TRegionSearch{});
    ASSERT_EQ(found.Regions.size(), 1u);
    TPerspective model = BuildPerspective(photo.Objects, photo.Balls,
                                          TCamera::FromFocal35(camera.Focal35, camera.Width, camera.Height),
                                          &photo.Picture);
    ASSERT_TRUE(model.Valid());
    const TRegionMeasure m = MeasureRegion(found.Regions[0], photo.Balls, &model);
    ASSERT_TRUE(m.Corrected);
    double twice = 0;  // the drawn leaf's area on the surface
    for (size_t k = 0; k < camera.Leaf.size(); ++k) {
      const TSurfacePoint a = camera.Leaf[k], b = camera.Leaf[(k + 1) % camera.Leaf.size()];
      twice += a.S * b.T - b.S * a.T;
    }
    EXPECT_NEAR(m.CorrectedArea / (std::abs(twice) / 2), 1, 0.015);
    EXPECT_NEAR(m.CorrectedArea / TrueClickedArea(camera, found.Regions[0].Outline), 1, 0.01);
    EXPECT_EQ(m.Area, ClickedArea(photo, found.Regions[0].Outline));
    EXPECT_GT(m.CorrectedPerimeter, 0);
    // Length and width on the surface, where the tilt no longer shortens them
    std::vector<cv::Point2d> drawn;
    for (const TSurfacePoint& p : camera.Leaf) drawn.emplace_back(p.S, p.T);
    const TOutlineShape leaf = OutlineShape(drawn);
    const TRegionFigures figures = MeasureFigures(found.Regions[0], m, photo.Balls, &model);
    ASSERT_TRUE(figures.Corrected);
    EXPECT_NEAR(figures.OnSurface.Length / leaf.Length, 1, 0.02);
    EXPECT_NEAR(figures.OnSurface.Width / leaf.Width, 1, 0.02);
    EXPECT_NEAR(figures.OnSurface.ConvexArea / leaf.ConvexArea, 1, 0.015);
    EXPECT_GT(figures.Uncertainty, 0);
    EXPECT_LT(figures.Uncertainty, 0.05);
  }
}

// Five leaves of a tilted photo: every one found once without clicks and
// grown from one click inside it, each time measured as its outline clicked,
// and on the surface within 1.5 % of the drawn leaf.
TEST(RegionsOnCameraPhotos, EveryLeafByBothRoutesWithinOneAndAHalfPercent) {
  const TRegionsCheck check = CheckRegions(LeavesPhoto(30));
  ASSERT_EQ(check.AcceptedBalls, 6);
  ASSERT_TRUE(check.ModelValid);
  EXPECT_EQ(check.RegionsFound, check.Leaves.size());
  ASSERT_EQ(check.Leaves.size(), 5u);
  for (size_t k = 0; k < check.Leaves.size(); ++k) {
    SCOPED_TRACE(k);
    const TLeafCheck& leaf = check.Leaves[k];
    EXPECT_EQ(leaf.FoundCount, 1);
    for (const TRouteCheck* route : {&leaf.Found, &leaf.Clicked}) {
      ASSERT_TRUE(route->Found);
      EXPECT_TRUE(route->SameAsClicked);
      EXPECT_NEAR(TLeafCheck::Error(*route, leaf.TrueArea), 0, 0.015);
    }
  }
}

// ------------------------------------------------------------------ overlay

TEST(RegionOverlay, OutlinesInYellowAndNumbersInBlackBoxes) {
  TBitmap picture;
  PaintPicture(picture, 200, 120, cv::Scalar(60, 78, 88), {});
  TRegionOutline region;
  region.Outline = {{20, 20}, {100, 20}, {100, 90}, {20, 90}};
  region.CentroidX = 60;
  region.CentroidY = 55;
  DrawRegionOverlay(picture, {region});
  EXPECT_EQ(picture.Canvas().GetPixel(50, 20), clYellow);
  EXPECT_EQ(picture.Canvas().GetPixel(100, 50), clYellow);
  EXPECT_EQ(picture.Canvas().GetPixel(150, 50), (TColor{88, 78, 60}));
  const cv::Mat pixels = PictureMat(picture);
  int black = 0;
  for (int y = 40; y < 70; ++y)
    for (int x = 45; x < 75; ++x) black += pixels.at<cv::Vec3b>(y, x) == cv::Vec3b(0, 0, 0);
  EXPECT_GT(black, 50);
}

TEST(RegionOverlay, NumberInsideARegionWhoseCentroidIsNot) {
  // A bar with two arms hanging down: the centroid (60, 49) lies between
  // the arms, the number goes where the region is deepest
  TBitmap picture;
  PaintPicture(picture, 200, 120, cv::Scalar(60, 78, 88), {});
  TRegionOutline region;
  region.Outline = {{20, 20}, {100, 20}, {100, 90}, {80, 90}, {80, 40}, {40, 40}, {40, 90}, {20, 90}};
  region.CentroidX = 60;
  region.CentroidY = 49;
  DrawRegionOverlay(picture, {region});
  const cv::Mat pixels = PictureMat(picture);
  int inside = 0, outside = 0;
  for (int y = 0; y < pixels.rows; ++y)
    for (int x = 0; x < pixels.cols; ++x)
      if (pixels.at<cv::Vec3b>(y, x) == cv::Vec3b(0, 0, 0))
        ++(cv::pointPolygonTest(CvPolygon(region.Outline), cv::Point2f(x, y), false) > 0 ? inside : outside);
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}
