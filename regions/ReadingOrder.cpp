#include "regions/ReadingOrder.h"

#include <algorithm>
#include <cstddef>

namespace {

double OutlineHeight(const TRegionOutline& region) {
  if (region.Outline.empty()) return 0;
  const auto [top, bottom] = std::minmax_element(region.Outline.begin(), region.Outline.end(),
                                                 [](const TPoint& a, const TPoint& b) { return a.Y < b.Y; });
  return bottom->Y - top->Y;
}

double MedianHeight(const std::vector<TRegionOutline>& regions) {
  std::vector<double> heights;
  for (const TRegionOutline& region : regions) heights.push_back(OutlineHeight(region));
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  return heights[heights.size() / 2];
}

}  // namespace

void SortInReadingOrder(std::vector<TRegionOutline>& regions) {
  if (regions.size() < 2) return;
  const double tolerance = MedianHeight(regions) / 2;
  std::stable_sort(regions.begin(), regions.end(),
                   [](const TRegionOutline& a, const TRegionOutline& b) { return a.CentroidY < b.CentroidY; });
  // Rows: each region joins the current one while it lies near its mean height
  size_t rowStart = 0;
  double rowSum = 0;
  auto closeRow = [&](size_t end) {
    std::stable_sort(regions.begin() + static_cast<std::ptrdiff_t>(rowStart),
                     regions.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const TRegionOutline& a, const TRegionOutline& b) { return a.CentroidX < b.CentroidX; });
  };
  for (size_t i = 0; i < regions.size(); ++i) {
    if (i > rowStart && regions[i].CentroidY - rowSum / static_cast<double>(i - rowStart) >= tolerance) {
      closeRow(i);
      rowStart = i;
      rowSum = 0;
    }
    rowSum += regions[i].CentroidY;
  }
  closeRow(regions.size());
}
