#include "regions/RegionOverlay.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>

namespace {

QPolygon ToQPolygon(const std::vector<TPoint>& polygon) {
  QPolygon q(static_cast<int>(polygon.size()));
  for (size_t i = 0; i < polygon.size(); ++i) q.setPoint(static_cast<int>(i), polygon[i].X, polygon[i].Y);
  return q;
}

std::vector<cv::Point> CvPolygon(const std::vector<TPoint>& polygon, cv::Point origin) {
  std::vector<cv::Point> points;
  for (const TPoint& p : polygon) points.emplace_back(p.X - origin.x, p.Y - origin.y);
  return points;
}

// Where a region's number goes: of the points deepest inside its outline
// (within half a pixel), the one nearest its centroid; a crescent's centroid
// lies outside it.
QPoint NumberPlace(const TRegionOutline& region) {
  const QPoint centroid(static_cast<int>(std::lround(region.CentroidX)), static_cast<int>(std::lround(region.CentroidY)));
  if (region.Outline.size() < 3) return centroid;
  // The outline filled, its holes left out, with a border of 0 all round
  const cv::Rect box = cv::boundingRect(CvPolygon(region.Outline, {0, 0}));
  const cv::Point origin = box.tl() - cv::Point(1, 1);
  cv::Mat1b inside(box.height + 2, box.width + 2, uint8_t{0});
  cv::fillPoly(inside, std::vector<std::vector<cv::Point>>{CvPolygon(region.Outline, origin)}, cv::Scalar(255));
  for (const std::vector<TPoint>& hole : region.Holes)
    cv::fillPoly(inside, std::vector<std::vector<cv::Point>>{CvPolygon(hole, origin)}, cv::Scalar(0));
  cv::Mat1f depth;
  cv::distanceTransform(inside, depth, cv::DIST_L2, cv::DIST_MASK_5);
  double deepest = 0;
  cv::minMaxLoc(depth, nullptr, &deepest);
  if (deepest <= 0) return centroid;
  // The deepest points nearest the centroid
  QPoint place = centroid;
  double nearest = -1;
  for (int y = 0; y < depth.rows; ++y)
    for (int x = 0; x < depth.cols; ++x) {
      if (depth(y, x) < deepest - 0.5) continue;
      const double d = std::hypot(x + origin.x - region.CentroidX, y + origin.y - region.CentroidY);
      if (nearest < 0 || d < nearest) {
        nearest = d;
        place = QPoint(x + origin.x, y + origin.y);
      }
    }
  return place;
}

void DrawNumber(QPainter& painter, const TRegionOutline& region, int number) {
  const QString text = QString::number(number);
  const QFontMetrics metrics(painter.font());
  QRect box = metrics.boundingRect(text).adjusted(-3, -1, 3, 1);
  box.moveCenter(NumberPlace(region));
  painter.fillRect(box, Qt::black);
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

void DrawRegionOverlay(TBitmap& picture, const std::vector<TRegionOutline>& regions) {
  if (picture.Empty()) return;
  QPainter painter(&picture.Image());
  painter.setRenderHint(QPainter::Antialiasing, false);
  const int lineWidth = std::max(1, picture.Width() / 600);
  QFont font = painter.font();
  font.setPixelSize(std::max(11, picture.Height() / 40));
  font.setBold(true);
  painter.setFont(font);
  // Outlines first, so that no line crosses a number
  painter.setPen(QPen(Qt::yellow, lineWidth));
  painter.setBrush(Qt::NoBrush);
  for (const TRegionOutline& region : regions) {
    painter.drawPolygon(ToQPolygon(region.Outline));
    for (const std::vector<TPoint>& hole : region.Holes) painter.drawPolygon(ToQPolygon(hole));
  }
  for (size_t i = 0; i < regions.size(); ++i) DrawNumber(painter, regions[i], static_cast<int>(i) + 1);
}
