#include "regions/FindRegions.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "regions/BallDiscs.h"
#include "regions/PictureMat.h"
#include "regions/ReadingOrder.h"
#include "regions/RegionColour.h"
#include "regions/SplitRegions.h"

namespace {

// The component's pixels within its box, with a border of 0 all round.
cv::Mat1b ComponentMask(const cv::Mat1i& labels, int label, const cv::Rect& box) {
  cv::Mat1b mask(box.height + 2, box.width + 2, uint8_t{0});
  for (int y = 0; y < box.height; ++y) {
    const int* labelRow = labels[box.y + y] + box.x;
    uint8_t* maskRow = mask[y + 1] + 1;
    for (int x = 0; x < box.width; ++x) maskRow[x] = labelRow[x] == label ? 255 : 0;
  }
  return mask;
}

// The component's first pixel row by row: its place in the order of regions,
// whatever order the labelling's threads gave the labels.
cv::Point FirstPixel(const cv::Mat1i& labels, int label, const cv::Rect& box) {
  const int* row = labels[box.y];
  for (int x = box.x; x < box.x + box.width; ++x)
    if (row[x] == label) return {x, box.y};
  return box.tl();
}

}  // namespace

int64_t AutomaticMinPixels(int32_t width, int32_t height) {
  return std::max<int64_t>(64, int64_t{width} * height / 10000);
}

TRegionsFound FindRegions(const TBitmap& picture, const TRefBalls& balls, const TRegionSearch& search) {
  // Inputs
  const cv::Mat pixels = PictureMat(picture);
  TRegionsFound found;
  found.Class = search.Class;
  found.MinPixels = search.MinPixels > 0 ? search.MinPixels : AutomaticMinPixels(picture.Width(), picture.Height());
  // Pixel class, balls cleared
  cv::Mat1b mask = ClassMask(pixels, found.Class);
  ClearBallDiscs(mask, balls);
  // Connected regions
  cv::Mat1i labels, stats;
  cv::Mat centroids;
  const int count = search.Split ? SplitTouching(mask, labels, stats)
                                 : cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
  // The large enough ones in the order of their first pixels, whatever
  // order the labelling's threads gave the labels: ties in reading order
  // keep it
  struct TKept {
    int Label;
    cv::Rect Box;
    cv::Point First;
  };
  std::vector<TKept> kept;
  for (int label = 1; label < count; ++label) {
    if (stats(label, cv::CC_STAT_AREA) < found.MinPixels) continue;
    const cv::Rect box(stats(label, cv::CC_STAT_LEFT), stats(label, cv::CC_STAT_TOP), stats(label, cv::CC_STAT_WIDTH),
                       stats(label, cv::CC_STAT_HEIGHT));
    kept.push_back({label, box, FirstPixel(labels, label, box)});
  }
  std::sort(kept.begin(), kept.end(), [](const TKept& a, const TKept& b) {
    return a.First.y != b.First.y ? a.First.y < b.First.y : a.First.x < b.First.x;
  });
  // Each one's outline
  for (const auto& [label, box, first] : kept) {
    cv::Mat1b component = ComponentMask(labels, label, box);
    const cv::Point origin = box.tl() - cv::Point(1, 1);
    found.Regions.push_back(RegionOfMask(component, origin, search.FillHoles, found.MinPixels));
    found.Regions.back().Colour = ColourOfMask(pixels, component, origin);
    if (search.Lesions)
      found.Regions.back().Lesions = FindLesions(pixels, component, origin, std::max<int64_t>(16, found.MinPixels / 4));
  }
  SortInReadingOrder(found.Regions);
  return found;
}
