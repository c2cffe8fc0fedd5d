#include "regions/SplitRegions.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <opencv2/imgproc.hpp>
#include <queue>
#include <vector>

namespace {

constexpr int kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int kDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

// Each basin's label and height, and the highest pass found between each pair.
struct TBasins {
  cv::Mat1i Labels;
  std::vector<float> Peaks;  // per label, index 0 unused
  std::map<std::pair<int, int>, float> Passes;
};

// The plateaus of the distance no neighbour rises above, each a basin of its own.
int Maxima(const cv::Mat1f& depth, cv::Mat1i& labels) {
  cv::Mat1f around;
  cv::dilate(depth, around, cv::Mat());
  const cv::Mat1b tops = (depth >= around) & (depth > 0);
  return cv::connectedComponents(tops, labels, 8, CV_32S);
}

// Floods the mask from its maxima down, each pixel taking the basin it is
// reached from first; the first meeting of two basins is their highest pass.
TBasins Flood(const cv::Mat1f& depth) {
  TBasins basins;
  const int count = Maxima(depth, basins.Labels);
  basins.Peaks.assign(static_cast<size_t>(count), 0);
  using TItem = std::pair<float, int>;  // depth, pixel index
  std::priority_queue<TItem> queue;
  const int cols = depth.cols;
  for (int y = 0; y < depth.rows; ++y)
    for (int x = 0; x < cols; ++x)
      if (const int label = basins.Labels(y, x); label > 0) {
        basins.Peaks[static_cast<size_t>(label)] = depth(y, x);
        queue.push({depth(y, x), y * cols + x});
      }
  while (!queue.empty()) {
    const auto [height, index] = queue.top();
    queue.pop();
    const int x = index % cols, y = index / cols;
    const int label = basins.Labels(y, x);
    for (int k = 0; k < 8; ++k) {
      const int nx = x + kDx[k], ny = y + kDy[k];
      if (nx < 0 || ny < 0 || nx >= cols || ny >= depth.rows || !(depth(ny, nx) > 0)) continue;
      int& other = basins.Labels(ny, nx);
      if (other == 0) {
        other = label;
        queue.push({depth(ny, nx), ny * cols + nx});
      } else if (other != label) {
        const float pass = std::min(height, depth(ny, nx));
        float& best = basins.Passes[std::minmax(label, other)];
        best = std::max(best, pass);
      }
    }
  }
  return basins;
}

int Root(std::vector<int>& parent, int i) {
  while (parent[static_cast<size_t>(i)] != i) i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
  return i;
}

// Joins basins across every pass that is no narrow neck, highest passes
// first, each joined basin as deep as its deepest part; returns each
// basin's final label, 1 .. count - 1.
std::vector<int> JoinAcrossWidePasses(const TBasins& basins, int& count) {
  const size_t n = basins.Peaks.size();
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<float> peak = basins.Peaks;
  std::vector<std::pair<float, std::pair<int, int>>> passes;
  for (const auto& [pair, height] : basins.Passes) passes.push_back({height, pair});
  std::sort(passes.begin(), passes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [height, pair] : passes) {
    const int a = Root(parent, pair.first), b = Root(parent, pair.second);
    if (a == b) continue;
    const float shallower = std::min(peak[static_cast<size_t>(a)], peak[static_cast<size_t>(b)]);
    if (shallower >= kMinPartDepth && height < kNeckShare * shallower) continue;
    parent[static_cast<size_t>(b)] = a;
    peak[static_cast<size_t>(a)] = std::max(peak[static_cast<size_t>(a)], peak[static_cast<size_t>(b)]);
  }
  std::vector<int> joined(n, 0);
  count = 1;
  for (size_t i = 1; i < n; ++i)
    if (Root(parent, static_cast<int>(i)) == static_cast<int>(i)) joined[i] = count++;
  for (size_t i = 1; i < n; ++i) joined[i] = joined[static_cast<size_t>(Root(parent, static_cast<int>(i)))];
  return joined;
}

}  // namespace

int SplitTouching(const cv::Mat1b& mask, cv::Mat1i& labels, cv::Mat1i& stats) {
  cv::Mat1f depth;
  cv::distanceTransform(mask, depth, cv::DIST_L2, cv::DIST_MASK_5);
  TBasins basins = Flood(depth);
  int count = 1;
  const std::vector<int> joined = JoinAcrossWidePasses(basins, count);
  labels = basins.Labels;
  stats = cv::Mat1i(count, cv::CC_STAT_MAX, 0);
  std::vector<cv::Rect> boxes(static_cast<size_t>(count));
  for (int y = 0; y < labels.rows; ++y) {
    int* row = labels[y];
    for (int x = 0; x < labels.cols; ++x) {
      const int label = row[x] = joined[static_cast<size_t>(row[x])];
      if (label == 0) continue;
      cv::Rect& box = boxes[static_cast<size_t>(label)];
      box = box.area() == 0 ? cv::Rect(x, y, 1, 1) : box | cv::Rect(x, y, 1, 1);
      ++stats(label, cv::CC_STAT_AREA);
    }
  }
  for (int label = 1; label < count; ++label) {
    const cv::Rect& box = boxes[static_cast<size_t>(label)];
    stats(label, cv::CC_STAT_LEFT) = box.x;
    stats(label, cv::CC_STAT_TOP) = box.y;
    stats(label, cv::CC_STAT_WIDTH) = box.width;
    stats(label, cv::CC_STAT_HEIGHT) = box.height;
  }
  return count;
}
