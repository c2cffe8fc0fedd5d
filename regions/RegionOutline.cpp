#include "regions/RegionOutline.h"

#include <opencv2/imgproc.hpp>

#include "measurement/SelfIntersection.h"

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

// Pixel statistics and outlines of the mask's one region.
TRegionOutline OutlineOf(const cv::Mat1b& mask, cv::Point origin) {
  TRegionOutline region;
  const cv::Moments moments = cv::moments(mask, true);
  if (moments.m00 == 0) return region;
  region.PixelCount = static_cast<int64_t>(moments.m00);
  region.CentroidX = origin.x + moments.m10 / moments.m00;
  region.CentroidY = origin.y + moments.m01 / moments.m00;
  // The outer outline and the holes inside it
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> hierarchy;
  cv::findContours(mask, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE, origin);
  int outer = -1;
  for (int i = 0; i < static_cast<int>(contours.size()); ++i)
    if (hierarchy[i][3] < 0 && (outer < 0 || contours[i].size() > contours[outer].size())) outer = i;
  if (outer < 0) return region;
  region.Outline = SimplifiedOutline(contours[outer]);
  for (int child = hierarchy[outer][2]; child >= 0; child = hierarchy[child][0])
    region.Holes.push_back(SimplifiedOutline(contours[child]));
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

std::vector<TPoint> SimplifiedOutline(const std::vector<cv::Point>& contour) {
  std::vector<cv::Point> simple;
  cv::approxPolyDP(contour, simple, kOutlineTolerance, true);
  std::vector<TPoint> polygon;
  polygon.reserve(simple.size());
  for (const cv::Point& p : simple) polygon.push_back(TPoint{p.x, p.y});
  return polygon;
}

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
