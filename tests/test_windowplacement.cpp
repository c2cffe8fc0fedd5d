// Stored window positions are brought onto the screens attached now.
#include <gtest/gtest.h>

#include <ostream>

#include "SettingsFixture.h"
#include "ui/WindowPlacement.h"

TEST(PlaceOnScreens, MovesAFrameJustFarEnoughOntoAScreen) {
  const QRect laptop(0, 0, 1366, 768);
  const QRect right(1366, 0, 1920, 1080);  // a second monitor beside it
  const QRect left(-1280, 100, 1280, 1024);
  struct Case {
    const char* what;
    QRect frame;
    QList<QRect> screens;
    QPoint expected;
  };
  const Case cases[] = {
      {"wholly on the screen", {100, 50, 719, 516}, {laptop}, {100, 50}},
      {"at the screen's corner", {0, 0, 170, 466}, {laptop}, {0, 0}},
      {"past the right edge", {1000, 50, 719, 516}, {laptop}, {1366 - 719, 50}},
      {"past the bottom edge", {10, 600, 170, 466}, {laptop}, {10, 768 - 466}},
      {"on an unplugged monitor to the left", {-900, 300, 170, 466}, {laptop}, {0, 300}},
      {"far below every screen", {3000, 5000, 300, 200}, {laptop, right}, {1066, 568}},
      {"on the second monitor", {2000, 500, 719, 516}, {laptop, right}, {2000, 500}},
      {"on a monitor left of the first", {-1000, 400, 719, 516}, {laptop, left}, {-1000, 400}},
      {"mostly on the second, across the seam", {1300, 10, 719, 516}, {laptop, right}, {1366, 10}},
      {"above the top of a lower monitor", {-600, 20, 300, 200}, {laptop, left}, {-600, 100}},
      {"larger than the screen", {-50, -50, 1500, 900}, {laptop}, {0, 0}},
      {"no screen known", {-50, -50, 100, 100}, {}, {-50, -50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QPoint placed = PlaceOnScreens(c.frame, c.screens);
    EXPECT_EQ(placed.x(), c.expected.x());
    EXPECT_EQ(placed.y(), c.expected.y());
  }
}

class StoredFrame : public OwnSettingsTest {};

// Numbers from a hand-edited or foreign settings file: every edge and every
// placing stays within int, and the frame lands on a screen.
TEST_F(StoredFrame, ExtremeNumbersGiveAFrameOnAScreen) {
  const QList<QRect> screens = ScreenRects();
  ASSERT_FALSE(screens.isEmpty());
  struct Case {
    const char* left;
    const char* top;
    const char* width;
    const char* height;
  };
  const Case cases[] = {{"2147483000", "0", "800", "600"},
                        {"-2147483648", "-2147483648", "800", "600"},
                        {"2147483647", "2147483647", "2147483647", "2147483647"},
                        {"0", "0", "2147483647", "300"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " " + c.width);
    WriteSettings(std::string("[MainWindow]\nLeft=") + c.left + "\nTop=" + c.top + "\nWidth=" + c.width +
                  "\nHeight=" + c.height + "\n");
    const std::optional<QRect> frame = StoredWindowFrame();
    ASSERT_TRUE(frame.has_value());
    bool onAScreen = false;
    for (const QRect& screen : screens) onAScreen = onAScreen || screen.contains(frame->topLeft());
    EXPECT_TRUE(onAScreen) << frame->x() << "," << frame->y();
  }
}

// The default frame keeps its place and size where the screen holds it; on
// a small screen it moves up and left so that its status bar shows, and
// shrinks only where it is larger than the screen.
TEST(FitOnScreens, DefaultFrameOnScreensOfEverySize) {
  const QRect frame(235, 227, 719, 516);
  const struct {
    QRect screen;
    QRect expected;
  } cases[] = {
      {{0, 0, 1920, 1080}, frame},
      {{0, 0, 1280, 720}, {235, 720 - 516, 719, 516}},
      {{0, 0, 1280, 680}, {235, 680 - 516, 719, 516}},  // 720 without a 40-pixel panel
      {{0, 0, 800, 600}, {800 - 719, 600 - 516, 719, 516}},
      {{0, 0, 640, 480}, {0, 0, 640, 480}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen.height());
    EXPECT_EQ(FitOnScreens(frame, {c.screen}), c.expected);
  }
}

TEST(PlaceOnScreens, FarFramesAreClampedBeforeTheyAreBuilt) {
  const QRect laptop(0, 0, 1366, 768);
  EXPECT_EQ(ClampedFrame(INT64_C(2147483647), -INT64_C(9000000000), 800, -5), QRect(1 << 28, -(1 << 28), 800, 0));
  const QRect far = ClampedFrame(2147483647, 2147483647, 2147483647, 2147483647);
  EXPECT_EQ(far.width(), 1 << 20);
  EXPECT_EQ(PlaceOnScreens(far, {laptop}), QPoint(0, 0));
  EXPECT_EQ(PlaceOnScreens(ClampedFrame(-2147483648LL, 5, 300, 200), {laptop}), QPoint(0, 5));
}

// The first start opens the window at a size that shows a photo: two thirds
// of the screen, never smaller than the default frame.
TEST(FitOnScreens, FirstFrameTakesTwoThirdsOfTheScreen) {
  const QRect frame(235, 227, 719, 516);
  const struct {
    QRect screen;
    QRect expected;
  } cases[] = {
      {{0, 0, 1920, 1080}, {235, 227, 1280, 720}},
      {{0, 0, 1280, 720}, {235, 720 - 516, 853, 516}},
      {{0, 0, 800, 600}, {800 - 719, 600 - 516, 719, 516}},
      {{0, 0, 640, 480}, {0, 0, 640, 480}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen.width());
    EXPECT_EQ(FirstWindowFrame(frame, {c.screen}), c.expected);
  }
}

// The palette keeps a stored place that covers nothing of the main window's
// menu and page tabs; otherwise, and at the first start, it goes beside the
// main window, and where there is no room beside it, below the tabs.
TEST(PaletteSpot, BesideTheWindowUnlessTheStoredPlaceCoversNothing) {
  const QSize palette(170, 466);
  const QRect small(0, 0, 1280, 720), large(0, 0, 1920, 1080);
  const QRect window(235, 204, 853, 516), strip(235, 204, 853, 60);
  struct Case {
    const char* what;
    std::optional<QPoint> stored;
    QRect main, guarded, screen;
    QPoint expected;
  };
  const Case cases[] = {
      {"first start", std::nullopt, window, strip, small, {1088, 204}},
      {"first start, large screen", std::nullopt, {235, 227, 1280, 720}, {235, 227, 1280, 60}, large, {1515, 227}},
      {"stored left of the window", QPoint(0, 0), window, strip, small, {0, 0}},
      {"stored right of the window", QPoint(1100, 250), window, strip, small, {1100, 250}},
      {"stored over the picture of a large screen", QPoint(600, 400), {235, 227, 1280, 720}, {235, 227, 1280, 60}, large,
       {600, 400}},
      {"stored over the menu", QPoint(300, 100), window, strip, small, {1088, 204}},
      {"stored over the tabs at 0, 0 of a moved window", QPoint(0, 0), {0, 0, 853, 516}, {0, 0, 853, 60}, small,
       {853, 0}},
      {"stored on an unplugged monitor", QPoint(-900, 300), window, strip, small, {0, 720 - 466}},
      {"no room right", std::nullopt, {400, 100, 853, 516}, {400, 100, 853, 60}, small, {230, 100}},
      {"window fills the screen", std::nullopt, small, {0, 0, 1280, 60}, small, {1110, 60}},
      {"window near the bottom", std::nullopt, {235, 600, 853, 120}, {235, 600, 853, 60}, small, {1088, 254}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QPoint spot = PaletteSpot(c.stored, palette, c.main, c.guarded, {c.screen});
    EXPECT_EQ(spot, c.expected);
    EXPECT_TRUE(c.screen.contains(QRect(spot, palette)));
  }
}
