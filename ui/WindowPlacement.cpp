#include "ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "settings/Utils.h"

namespace {

const char* const kSection = "MainWindow";
constexpr int kMinSide = 200;  // a stored frame smaller than this is no usable window

int64_t OverlapArea(const QRect& a, const QRect& b) {
  const QRect common = a.intersected(b);
  return common.isEmpty() ? 0 : static_cast<int64_t>(common.width()) * common.height();
}

// The screen the frame overlaps most, the first one when it overlaps none.
const QRect& MostOverlapped(const QRect& frame, const QList<QRect>& screens) {
  const QRect* best = &screens.front();
  for (const QRect& screen : screens)
    if (OverlapArea(frame, screen) > OverlapArea(frame, *best)) best = &screen;
  return *best;
}

}  // namespace

QPoint PlaceOnScreens(const QRect& frame, const QList<QRect>& screens) {
  if (screens.isEmpty()) return frame.topLeft();
  for (const QRect& screen : screens)
    if (screen.contains(frame)) return frame.topLeft();
  const QRect& best = MostOverlapped(frame, screens);
  const int x = std::max(best.left(), std::min(frame.left(), best.right() + 1 - frame.width()));
  const int y = std::max(best.top(), std::min(frame.top(), best.bottom() + 1 - frame.height()));
  return QPoint(x, y);
}

QList<QRect> ScreenRects() {
  QList<QRect> rects;
  for (const QScreen* screen : QGuiApplication::screens()) rects.append(screen->geometry());
  return rects;
}

std::optional<QRect> StoredWindowFrame() {
  QRect frame(ReadIniInteger(kSection, "Left", 0), ReadIniInteger(kSection, "Top", 0),
              ReadIniInteger(kSection, "Width", 0), ReadIniInteger(kSection, "Height", 0));
  if (frame.width() < kMinSide || frame.height() < kMinSide) return std::nullopt;
  const QList<QRect> screens = ScreenRects();
  if (!screens.isEmpty())
    frame.setSize(frame.size().boundedTo(MostOverlapped(frame, screens).size()));
  frame.moveTopLeft(PlaceOnScreens(frame, screens));
  return frame;
}

bool StoredWindowMaximized() { return ReadIniInteger(kSection, "Maximized", 0) != 0; }

void StoreWindowFrame(const QWidget& window) {
  const bool maximized = window.isMaximized();
  if (!maximized) {
    const QRect frame = window.frameGeometry();
    WriteIniInteger(kSection, "Left", frame.left());
    WriteIniInteger(kSection, "Top", frame.top());
    WriteIniInteger(kSection, "Width", frame.width());
    WriteIniInteger(kSection, "Height", frame.height());
  }
  WriteIniInteger(kSection, "Maximized", maximized ? 1 : 0);
}
