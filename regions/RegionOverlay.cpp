#include "regions/RegionOverlay.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <string>

namespace {

QPolygon ToQPolygon(const std::vector<TPoint>& polygon) {
  QPolygon q(static_cast<int>(polygon.size()));
  for (size_t i = 0; i < polygon.size(); ++i) q.setPoint(static_cast<int>(i), polygon[i].X, polygon[i].Y);
  return q;
}

void DrawNumber(QPainter& painter, const TRegionOutline& region, int number) {
  const QString text = QString::number(number);
  const QFontMetrics metrics(painter.font());
  QRect box = metrics.boundingRect(text).adjusted(-3, -1, 3, 1);
  box.moveCenter(QPoint(static_cast<int>(std::lround(region.CentroidX)), static_cast<int>(std::lround(region.CentroidY))));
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
