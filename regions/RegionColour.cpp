#include "regions/RegionColour.h"

TRegionColour ColourOfMask(const cv::Mat& picture, const cv::Mat1b& mask, cv::Point origin) {
  CV_Assert(picture.type() == CV_8UC3);
  TRegionColour colour;
  const cv::Rect inside = cv::Rect(origin, mask.size()) & cv::Rect(0, 0, picture.cols, picture.rows);
  double sum[3] = {0, 0, 0}, index = 0;
  int64_t count = 0;
  for (int y = inside.y; y < inside.y + inside.height; ++y) {
    const uint8_t* maskRow = mask[y - origin.y] - origin.x;
    const cv::Vec3b* row = picture.ptr<cv::Vec3b>(y);
    for (int x = inside.x; x < inside.x + inside.width; ++x) {
      if (!maskRow[x]) continue;
      const int b = row[x][0], g = row[x][1], r = row[x][2];
      sum[0] += b;
      sum[1] += g;
      sum[2] += r;
      if (r + g + b > 0) index += static_cast<double>(2 * g - r - b) / (r + g + b);
      ++count;
    }
  }
  if (count == 0) return colour;
  const double n = static_cast<double>(count);
  colour.Blue = sum[0] / n;
  colour.Green = sum[1] / n;
  colour.Red = sum[2] / n;
  colour.GreenIndex = index / n;
  return colour;
}
