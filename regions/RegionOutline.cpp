#include "regions/RegionOutline.h"

#include <opencv2/imgproc.hpp>

#include "measurement/SelfIntersection.h"
#include "regions/PixelEdges.h"

namespace {

// The holes: background the outside cannot reach (4-connected, as the
// background of an 8-connected region is).
cv::Mat1b HolesOf(const cv::Mat1b& mask) {
  cv::Mat1b holes = ~mask;
  cv::floodFill(holes, cv::Point(0, 0), cv::Scalar(0), nullptr, cv::Scalar(), cv::Scalar(), 4);
  return holes;
}

void FillHoles(cv::Mat1b& mask, bool all, int64_t minHolePixels) {
  const cv::Mat1b holes = HolesOf(mask);
  if (all) {
    mask.setTo(255, holes);
    return;
  }
  cv::Mat1i labels;
  cv::Mat1i stats;
  cv::Mat centroids;
  const int count = cv::connectedComponentsWithStats(holes, labels, stats, centroids, 4, CV_32S);
  if (count <= 1) return;
  std::vector<uint8_t> small(static_cast<size_t>(count), 0);
  for (int label = 1; label < count; ++label) small[label] = stats(label, cv::CC_STAT_AREA) < minHolePixels;
  for (int y = 0; y < mask.rows; ++y) {
    const int* labelRow = labels[y];
    uint8_t* maskRow = mask[y];
    for (int x = 0; x < mask.cols; ++x)
      if (small[static_cast<size_t>(labelRow[x])]) maskRow[x] = 255;
  }
}

// The first pixel of the mask row by row; (-1, -1) when there is none.
cv::Point FirstPixel(const cv::Mat1b& mask) {
  for (int y = 0; y < mask.rows; ++y) {
    const uint8_t* row = mask[y];
    for (int x = 0; x < mask.cols; ++x)
      if (row[x]) return {x, y};
  }
  return {-1, -1};
}

// An outline along the pixels' edges as a polygon of whole pixels: moved by
// half a pixel up and to the left, its corners fall on pixel centres, and a
// move changes no area.
std::vector<TPoint> EdgePolygon(const cv::Mat1b& mask, cv::Point start, bool eightConnected, cv::Point origin) {
  std::vector<TPoint> polygon;
  for (const cv::Point& c : SimplifiedCorners(PixelEdgeCorners(mask, start, eightConnected), kOutlineTolerance))
    polygon.push_back(TPoint{c.x + origin.x - 1, c.y + origin.y - 1});
  return polygon;
}

// Pixel statistics and outlines of the mask's one region.
TRegionOutline OutlineOf(const cv::Mat1b& mask, cv::Point origin) {
  TRegionOutline region;
  const cv::Moments moments = cv::moments(mask, true);
  if (moments.m00 == 0) return region;
  region.PixelCount = static_cast<int64_t>(moments.m00);
  region.CentroidX = origin.x + moments.m10 / moments.m00;
  region.CentroidY = origin.y + moments.m01 / moments.m00;
  // The outer outline and the holes inside it
  region.Outline = EdgePolygon(mask, FirstPixel(mask), true, origin);
  cv::Mat1i labels, stats;
  cv::Mat centroids;
  const int count = cv::connectedComponentsWithStats(HolesOf(mask), labels, stats, centroids, 4, CV_32S);
  for (int label = 1; label < count; ++label) {
    const cv::Mat1b hole = labels == label;
    const int top = stats(label, cv::CC_STAT_TOP);
    cv::Point first(stats(label, cv::CC_STAT_LEFT), top);
    while (!hole(first)) ++first.x;
    region.Holes.push_back(EdgePolygon(hole, first, false, origin));
  }
  return region;
}

bool TouchesItself(const TRegionOutline& region) {
  if (SelfIntersects(region.Outline)) return true;
  for (const std::vector<TPoint>& hole : region.Holes)
    if (SelfIntersects(hole)) return true;
  return false;
}

// Keeps the largest 4-connected part of the mask: parts that touch only at
// a corner count apart.
void KeepLargestPart(cv::Mat1b& mask) {
  cv::Mat1i labels, stats;
  cv::Mat centroids;
  const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 4, CV_32S);
  int largest = 0;
  for (int label = 1; label < count; ++label)
    if (largest == 0 || stats(label, cv::CC_STAT_AREA) > stats(largest, cv::CC_STAT_AREA)) largest = label;
  mask = labels == largest;
  if (largest == 0) mask.setTo(0);
}

}  // namespace

TRegionOutline RegionOfMask(cv::Mat1b& mask, cv::Point origin, bool fillHoles, int64_t minHolePixels) {
  FillHoles(mask, fillHoles, minHolePixels);
  TRegionOutline region = OutlineOf(mask, origin);
  if (!TouchesItself(region)) return region;
  // Parts joined only at a corner, or spurs one pixel wide, give an outline
  // that runs into itself, which no clicked polygon may: the spurs go, and
  // of parts joined at a corner the largest stays
  cv::morphologyEx(mask, mask, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
  KeepLargestPart(mask);
  return OutlineOf(mask, origin);
}
