#include "tools/photocheck/RegionCheck.h"

#include <opencv2/imgproc.hpp>

#include "camera/TrueArea.h"
#include "detection/DetectRefBalls.h"
#include "detection/ScaleSearch.h"
#include "imaging/PictureFile.h"
#include "measurement/BallTable.h"
#include "platform/RunObserver.h"
#include "regions/FindRegions.h"
#include "regions/GrowRegion.h"
#include "regions/RegionMeasure.h"
#include "tools/photocheck/ClickPolygon.h"

namespace {

// The halved photo before anything is drawn into it, its balls with their
// diameters, and the surface they lie on.
struct TDetected {
  TBitmap Unmarked;
  tLabelObjcts Objects;
  TRefBalls Balls;
  TTextTable Table;
  TPerspective Model;
};

void Detect(const TCameraPhoto& photo, TDetected& d) {
  TBitmap full, picture, accu, edge, votes;
  RenderCameraPhoto(photo, full);
  picture.Assign(full.Image().copy());
  HalveBitmap(picture);
  d.Unmarked.Assign(picture.Image().copy());
  CTImage edgeImage, magImage;
  TDetectionTargets targets{picture, accu, edge, votes, 500, 415, photo.Width, photo.Height, edgeImage, magImage};
  TSilentObserver silent;
  TScaleChoice choice;
  choice.LoadFullPicture = [&full](TBitmap& loaded) { loaded.Assign(full.Image()); };
  DetectAtScales(targets, d.Objects, silent, choice);
  d.Balls = TRefBalls(d.Objects);
  FillBallGrid(d.Balls, d.Table, photo.BallDiameter);
  d.Balls.ApplyDiameters(d.Table.Column(1));
  d.Model = BuildPerspective(d.Objects, d.Balls, TCamera::FromFocal35(photo.Focal35, photo.Width, photo.Height),
                             &d.Unmarked);
}

std::vector<cv::Point> CvPolygon(const std::vector<TPoint>& polygon) {
  std::vector<cv::Point> points;
  for (const TPoint& v : polygon) points.emplace_back(v.X, v.Y);
  return points;
}

// The leaf whose outline, as seen on the halved picture, holds the point; -1 for none.
int LeafAt(const std::vector<std::vector<TPoint>>& outlines, TPoint p) {
  for (size_t k = 0; k < outlines.size(); ++k)
    if (cv::pointPolygonTest(CvPolygon(outlines[k]), cv::Point2f(float(p.X), float(p.Y)), false) >= 0)
      return static_cast<int>(k);
  return -1;
}

// Where the user clicks: the pixel deepest inside an outline (a crescent's
// centroid lies outside it).
TPoint ClickInside(const std::vector<TPoint>& outline, cv::Size size) {
  cv::Mat1b mask(size, uint8_t{0});
  cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{CvPolygon(outline)}, cv::Scalar(255));
  cv::Mat1f distance;
  cv::distanceTransform(mask, distance, cv::DIST_L2, cv::DIST_MASK_5);
  cv::Point deepest;
  cv::minMaxLoc(distance, nullptr, nullptr, nullptr, &deepest);
  return {deepest.x, deepest.y};
}

// The fan of a polygon clicked on a copy of the picture, after the area command.
TTriangles Clicked(const std::vector<TPoint>& polygon, TDetected& d) {
  TBitmap picture;
  picture.Assign(d.Unmarked.Image().copy());
  return ClickPolygon(polygon, d.Balls, d.Table, picture);
}

// windowFigures: the areas the window shows for the outline closed as a
// clicked polygon; else those of korvella-cli regions.
TRouteCheck Measure(const TCameraPhoto& photo, const TRegionOutline& region, TDetected& d, bool windowFigures) {
  TRouteCheck route;
  route.Found = true;
  route.OutlineTruth = TrueClickedArea(photo, region.Outline);
  for (const std::vector<TPoint>& hole : region.Holes) route.OutlineTruth -= TrueClickedArea(photo, hole);
  const TRegionMeasure measure = MeasureRegion(region, d.Balls, &d.Model);
  const TTriangles outline = Clicked(region.Outline, d);
  double clicked = outline.TotalArea();
  for (const std::vector<TPoint>& hole : region.Holes) clicked -= Clicked(hole, d).TotalArea();
  route.SameAsClicked = measure.Area == clicked;
  if (!windowFigures) {
    route.Area = measure.Area;
    route.CorrectedArea = measure.Corrected ? measure.CorrectedArea : 0;
    return route;
  }
  route.Area = outline.TotalArea();
  TPerspective model = d.Model;
  route.CorrectedArea = model.Valid() ? CorrectedTotal(model, outline) : 0;
  return route;
}

}  // namespace

TRegionsCheck CheckRegions(const TCameraPhoto& photo) {
  TRegionsCheck check;
  TDetected d;
  Detect(photo, d);
  for (int i = 0; i < d.Balls.Count(); ++i) check.AcceptedBalls += d.Balls[i].IsBall;
  check.ModelValid = d.Model.Valid();
  const std::vector<std::vector<TSurfacePoint>> leaves = AllLeaves(photo);
  std::vector<std::vector<TPoint>> seen;
  for (const std::vector<TSurfacePoint>& leaf : leaves) {
    seen.push_back(ClickedOutline(photo, leaf));
    check.Leaves.push_back({SurfaceArea(leaf), 0, 0, {}, {}});
  }
  if (check.AcceptedBalls == 0) return check;
  const cv::Size size(d.Unmarked.Width(), d.Unmarked.Height());
  // Without clicks
  const TRegionsFound found = FindRegions(d.Unmarked, d.Balls, TRegionSearch{});
  check.RegionsFound = found.Regions.size();
  for (const TRegionOutline& region : found.Regions) {
    const int leaf = LeafAt(seen, ClickInside(region.Outline, size));
    if (leaf < 0) continue;
    TLeafCheck& onLeaf = check.Leaves[size_t(leaf)];
    if (++onLeaf.FoundCount == 1) onLeaf.Found = Measure(photo, region, d, false);
  }
  // One click each
  for (size_t k = 0; k < leaves.size(); ++k) {
    const TPoint click = ClickInside(seen[k], size);
    TLeafCheck& leaf = check.Leaves[k];
    leaf.Tolerance = DefaultTolerance(d.Unmarked, d.Balls, click);
    const TRegionOutline grown = GrowRegion(d.Unmarked, d.Balls, click, leaf.Tolerance, true);
    if (!grown.Empty() && LeafAt(seen, ClickInside(grown.Outline, size)) == static_cast<int>(k))
      leaf.Clicked = Measure(photo, grown, d, true);
  }
  return check;
}
