#pragma once
// Window positions kept in the settings file, put back onto a screen that is
// there now: a palette or window stored on a monitor that has since been
// unplugged would otherwise open out of reach.
#include <QList>
#include <QRect>
#include <cstdint>
#include <optional>

class QWidget;

// The top-left corner for a window frame so that it lies on one of the
// screens: unchanged when one screen holds it wholly; otherwise moved just far
// enough onto the screen it overlaps most (the first screen when it overlaps
// none), its top-left corner kept on the screen when it is larger.
QPoint PlaceOnScreens(const QRect& frame, const QList<QRect>& screens);

// The frame no larger than the screen it overlaps most, placed by
// PlaceOnScreens.
QRect FitOnScreens(QRect frame, const QList<QRect>& screens);

// The main window's frame the first time: the default place, at least the
// default size and about two thirds of the screen it lands on, fitted onto
// the screens.
QRect FirstWindowFrame(const QRect& defaultFrame, const QList<QRect>& screens);

// Where the palette's frame (of size palette) goes: at stored when it covers
// nothing of guarded (the main window's menu and page tabs) there; else, or
// without a stored place, beside the main window's frame, right before left,
// on the screen that holds most of the main window; else at the main window's
// right edge below guarded. Always on a screen.
QPoint PaletteSpot(const std::optional<QPoint>& stored, const QSize& palette, const QRect& mainFrame,
                   const QRect& guarded, const QList<QRect>& screens);

// The palette's stored place ("Tools"/"Left" and "Top"); nothing when neither
// key holds a value.
std::optional<QPoint> StoredToolsPosition();

// A frame from stored numbers, whatever they are: sides within 0 .. 2^20 and
// corners within ±2^28, so that no edge of the rectangle, nor any placing
// of it, leaves the int range.
QRect ClampedFrame(int64_t left, int64_t top, int64_t width, int64_t height);

// The geometry of every screen now attached.
QList<QRect> ScreenRects();
// The same without the desktop's panels and docks.
QList<QRect> AvailableScreenRects();

// The main window's stored outer frame (section "MainWindow"), placed on a
// screen and no larger than it; nothing when it was never stored. Whether it
// was maximized comes separately.
std::optional<QRect> StoredWindowFrame();
bool StoredWindowMaximized();

// Stores the window's outer frame and whether it is maximized; a maximized
// window keeps the frame it had before. Throws EIniFileException.
void StoreWindowFrame(const QWidget& window);
