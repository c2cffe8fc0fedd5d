#include "ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "settings/Utils.h"

namespace {

const char* const kPlacementSection = "MainWindow";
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
  // In 64 bits: a frame far off the screens need not leave room for its width.
  const int64_t x = std::max<int64_t>(best.left(), std::min<int64_t>(frame.left(), int64_t{best.right()} + 1 - frame.width()));
  const int64_t y = std::max<int64_t>(best.top(), std::min<int64_t>(frame.top(), int64_t{best.bottom()} + 1 - frame.height()));
  return QPoint(static_cast<int>(x), static_cast<int>(y));
}

QRect FitOnScreens(QRect frame, const QList<QRect>& screens) {
  if (screens.isEmpty()) return frame;
  frame.setSize(frame.size().boundedTo(MostOverlapped(frame, screens).size()));
  frame.moveTopLeft(PlaceOnScreens(frame, screens));
  return frame;
}

QRect FirstWindowFrame(const QRect& defaultFrame, const QList<QRect>& screens) {
  if (screens.isEmpty()) return defaultFrame;
  const QSize screen = MostOverlapped(defaultFrame, screens).size();
  QRect frame = defaultFrame;
  frame.setSize(defaultFrame.size().expandedTo(screen * 2 / 3));
  return FitOnScreens(frame, screens);
}

QPoint PaletteSpot(const std::optional<QPoint>& stored, const QSize& palette, const QRect& mainFrame,
                   const QRect& guarded, const QList<QRect>& screens) {
  if (stored) {
    const QRect there(PlaceOnScreens(QRect(*stored, palette), screens), palette);
    if (!there.intersects(guarded)) return there.topLeft();
  }
  if (screens.isEmpty()) return stored.value_or(QPoint(0, 0));
  const QRect& screen = MostOverlapped(mainFrame, screens);
  // Level with the main window's top, moved up where the screen ends first.
  const int top = std::max(screen.top(), std::min(mainFrame.top(), screen.bottom() + 1 - palette.height()));
  for (const QRect beside : {QRect(QPoint(mainFrame.right() + 1, top), palette),
                             QRect(QPoint(mainFrame.left() - palette.width(), top), palette)})
    if (screen.contains(beside)) return beside.topLeft();
  const QRect inside(QPoint(std::min(mainFrame.right(), screen.right()) + 1 - palette.width(), guarded.bottom() + 1),
                     palette);
  return PlaceOnScreens(inside, {screen});
}

std::optional<QPoint> StoredToolsPosition() {
  if (ReadIniString("Tools", "Left", "").empty() && ReadIniString("Tools", "Top", "").empty()) return std::nullopt;
  const QRect place = ClampedFrame(ReadIniInteger("Tools", "Left", 0), ReadIniInteger("Tools", "Top", 0), 0, 0);
  return place.topLeft();
}

QRect ClampedFrame(int64_t left, int64_t top, int64_t width, int64_t height) {
  constexpr int64_t kMaxSideStored = int64_t{1} << 20, kMaxCorner = int64_t{1} << 28;
  return QRect(static_cast<int>(std::clamp(left, -kMaxCorner, kMaxCorner)),
               static_cast<int>(std::clamp(top, -kMaxCorner, kMaxCorner)),
               static_cast<int>(std::clamp<int64_t>(width, 0, kMaxSideStored)),
               static_cast<int>(std::clamp<int64_t>(height, 0, kMaxSideStored)));
}

QList<QRect> ScreenRects() {
  QList<QRect> rects;
  for (const QScreen* screen : QGuiApplication::screens()) rects.append(screen->geometry());
  return rects;
}

QList<QRect> AvailableScreenRects() {
  QList<QRect> rects;
  for (const QScreen* screen : QGuiApplication::screens()) rects.append(screen->availableGeometry());
  return rects;
}

std::optional<QRect> StoredWindowFrame() {
  QRect frame = ClampedFrame(ReadIniInteger(kPlacementSection, "Left", 0), ReadIniInteger(kPlacementSection, "Top", 0),
                             ReadIniInteger(kPlacementSection, "Width", 0), ReadIniInteger(kPlacementSection, "Height", 0));
  if (frame.width() < kMinSide || frame.height() < kMinSide) return std::nullopt;
  return FitOnScreens(frame, ScreenRects());
}

bool StoredWindowMaximized() { return ReadIniInteger(kPlacementSection, "Maximized", 0) != 0; }

void StoreWindowFrame(const QWidget& window) {
  const bool maximized = window.isMaximized();
  if (!maximized) {
    const QRect frame = window.frameGeometry();
    WriteIniInteger(kPlacementSection, "Left", frame.left());
    WriteIniInteger(kPlacementSection, "Top", frame.top());
    WriteIniInteger(kPlacementSection, "Width", frame.width());
    WriteIniInteger(kPlacementSection, "Height", frame.height());
  }
  WriteIniInteger(kPlacementSection, "Maximized", maximized ? 1 : 0);
}
