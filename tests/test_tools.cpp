// The tool palette: layout, which control is usable when, event by event, and
// the whole flow from a picture to the area, driven through the real widgets.
#include <QClipboard>
#include <QDateTime>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStatusBar>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QMenu>
#include <QTimer>
#include <fstream>
#include <functional>
#include <ostream>

#include "UiFixture.h"
#include "detection/DetectRefBalls.h"
#include "imaging/PictureFile.h"
#include "json/JsonText.h"
#include "measurement/AreaCommand.h"
#include "measurement/ClosingCheck.h"
#include "measurementfile/MeasurementFile.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/RunObserver.h"
#include "results/ResultsFile.h"
#include "tools/synthetic/CameraPhoto.h"
#include "ui/FocalLengthMenu.h"
#include "ui/GridBallTable.h"
#include "ui/ResultsDock.h"
#include "ui/StatusLine.h"

namespace {

// Three bright balls; the halved picture is 400 x 300 and shows them with
// radii of about 15, 12 and 15 pixels.
TSyntheticScene BallScene() {
  TSyntheticScene scene;
  scene.Width = 800;
  scene.Height = 600;
  scene.Seed = 3;
  scene.Balls = {{200, 200, 30}, {560, 220, 30}, {380, 430, 24}};
  return scene;
}

// A square of 100 x 100 picture pixels between the balls.
const std::vector<TPoint> kSquare = {{150, 100}, {250, 100}, {250, 200}, {150, 200}};
// A square of 50 x 50 beside it.
const std::vector<TPoint> kSmallSquare = {{300, 20}, {350, 20}, {350, 70}, {300, 70}};

struct TPaletteState {
  bool RefBall, AreaSelect, Test, Calc, AreaCalc;  // enabled
  bool Grid, Bar, Labels;                          // visible
  friend bool operator==(const TPaletteState&, const TPaletteState&) = default;
  friend std::ostream& operator<<(std::ostream& out, const TPaletteState& s) {
    return out << "enabled " << s.RefBall << s.AreaSelect << s.Test << s.Calc << s.AreaCalc
               << " visible " << s.Grid << s.Bar << s.Labels;
  }
};

}  // namespace

class TPaletteTest : public TUiTest {
 protected:
  TPaletteState State() const {
    return {Tools->sbRefBall->isEnabled(), Tools->sbAreaSelect->isEnabled(),
            Tools->sbTest->isEnabled(),    Tools->sbCalc->isEnabled(),
            Tools->sbAreaCalc->isEnabled(), Tools->sgBalls->isVisible(),
            Tools->pb1->isVisible(),       Tools->Label1->isVisible() && Tools->Label2->isVisible()};
  }

  void OpenBalls() { Open(WriteScene("balls.bmp", BallScene())); }

  void MarkSquare() { MarkPolygon(kSquare); }
  void MarkPolygon(const std::vector<TPoint>& vertices) {
    for (const TPoint& p : vertices) ClickPicture(Qt::LeftButton, p.X, p.Y);
    ClickPicture(Qt::RightButton, 0, 0);
  }
  // The balls found, marking on, the square closed, one unit per pixel.
  void SquareMarkedOnBalls() {
    Start();
    OpenBalls();
    Click(Tools->sbRefBall);
    Click(Tools->sbAreaSelect);
    MarkSquare();
    ScaleOne();
  }

  // Writes the text into column 1 of every accepted ball's row.
  void SetDiameters(const std::function<std::string(const TRefBall&)>& text) {
    for (int i = 0; i < Main->Session().Balls()->Count(); ++i)
      if ((*Main->Session().Balls())[i].IsBall) Tools->BallTable().SetCell(1, i + 1, text((*Main->Session().Balls())[i]));
  }

  // Every accepted ball's real diameter equal to its pixel diameter: one
  // square unit per pixel.
  void ScaleOne() {
    SetDiameters([](const TRefBall& ball) { return FloatToStr(ball.PixelDiameter); });
  }
  static std::string Square(int pixels) {
    return std::to_string(pixels) + std::string(1, DecimalSeparator()) + "0000 qmm";
  }

  static void ExpectSameObjects(const tLabelObjcts& a, const tLabelObjcts& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(a[i].X, b[i].X);
      EXPECT_EQ(a[i].Y, b[i].Y);
      EXPECT_EQ(a[i].Count, b[i].Count);
      EXPECT_EQ(a[i].RMin, b[i].RMin);
      EXPECT_EQ(a[i].RMax, b[i].RMax);
      EXPECT_EQ(a[i].IsBall, b[i].IsBall);
      EXPECT_EQ(a[i].Border, b[i].Border);
    }
  }

  std::vector<std::string> Column(int column) const {
    return const_cast<TPaletteTest*>(this)->Tools->BallTable().Column(column);
  }
};

TEST_F(TPaletteTest, Layout) {
  Start();
  EXPECT_EQ(Tools->windowTitle(), "Werkzeugpalette");
  EXPECT_EQ(Tools->size(), QSize(170, 466));
  // Only taller: the captions fix the width.
  EXPECT_EQ(Tools->minimumSize(), QSize(170, 466));
  EXPECT_EQ(Tools->maximumWidth(), 170);
  EXPECT_TRUE(Tools->windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(Tools->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  struct Button {
    QToolButton* button;
    const char* caption;
    int top;
  };
  for (const Button& b : {Button{Tools->sbRefBall, "Referenzkugelerkennung", 16},
                          Button{Tools->sbAreaSelect, "Flächenmarkierung", 40},
                          Button{Tools->sbTest, "Test", 64}, Button{Tools->sbCalc, "Rechnen", 88}}) {
    SCOPED_TRACE(b.caption);
    EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
    EXPECT_EQ(b.button->geometry(), QRect(8, b.top, 145, 22));
    EXPECT_TRUE(b.button->isCheckable());
    EXPECT_FALSE(b.button->isChecked());
    EXPECT_EQ(b.button->cursor().shape(), Qt::PointingHandCursor);
  }
  EXPECT_EQ(Tools->sbAreaCalc->text(), "Flächenermittlung");
  EXPECT_EQ(Tools->sbAreaCalc->geometry(), QRect(8, 224, 145, 22));

  EXPECT_EQ(Tools->sgBalls->geometry(), QRect(8, 120, 145, 97));
  EXPECT_EQ(Tools->sgBalls->columnCount(), 2);
  EXPECT_EQ(Tools->sgBalls->columnWidth(0), 47);
  EXPECT_EQ(Tools->sgBalls->columnWidth(1), 74);
  EXPECT_EQ(Tools->sgBalls->horizontalHeader()->height(), 18);
  EXPECT_EQ(Tools->sgBalls->verticalHeader()->defaultSectionSize(), 18);
  EXPECT_EQ(Tools->BallTable().RowCount(), 2);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Kugelnr.", ""}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"Durchmesser", ""}));

  // The three commands of a measurement: a key in either window, named in the tooltip.
  for (const auto& [button, key] : {std::pair<QAbstractButton*, const char*>{Tools->sbRefBall, "Ctrl+K"},
                                    {Tools->sbAreaSelect, "Ctrl+M"}, {Tools->sbAreaCalc, "Ctrl+E"}}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(button->toolTip().endsWith(QKeySequence(key).toString(QKeySequence::NativeText) + ")"))
        << button->toolTip().toStdString();
    bool found = false;
    for (const QAction* action : Main->actions())
      found |= action->shortcut() == QKeySequence(key) && action->shortcutContext() == Qt::ApplicationShortcut;
    EXPECT_TRUE(found);
  }

  EXPECT_EQ(Tools->Label1->text(), "Gesamtfläche des Polygons");
  EXPECT_EQ(Tools->Label1->pos(), QPoint(8, 256));
  EXPECT_EQ(Tools->Label2->text(), "0.00");
  EXPECT_EQ(Tools->Label2->pos(), QPoint(8, 272));
  EXPECT_EQ(Tools->pb1->geometry(), QRect(0, 449, 170, 17));
  EXPECT_EQ(Tools->pb1->minimum(), 0);
  EXPECT_EQ(Tools->pb1->maximum(), 100);
  for (const QAbstractButton* button :
       std::initializer_list<const QAbstractButton*>{Tools->sbRefBall, Tools->sbAreaSelect, Tools->sbTest,
                                                      Tools->sbCalc, Tools->sbAreaCalc})
    EXPECT_FALSE(button->toolTip().isEmpty()) << button->text().toStdString();

  // A taller palette gives its height to the ball table; what lies below moves down with the bottom.
  Tools->resize(170, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(Tools->sgBalls->geometry(), QRect(8, 120, 145, 97 + 134));
  EXPECT_EQ(Tools->sbAreaCalc->geometry(), QRect(8, 224 + 134, 145, 22));
  EXPECT_EQ(Tools->Label1->pos(), QPoint(8, 256 + 134));
  EXPECT_EQ(Tools->Label2->pos(), QPoint(8, 272 + 134));
  EXPECT_EQ(Tools->pb1->geometry(), QRect(0, 449 + 134, 170, 17));
  Tools->resize(170, 466);
  QCoreApplication::processEvents();
  EXPECT_EQ(Tools->sgBalls->geometry(), QRect(8, 120, 145, 97));
  EXPECT_EQ(Tools->pb1->geometry(), QRect(0, 449, 170, 17));
}

TEST_F(TPaletteTest, UsableAndVisibleEventByEvent) {
  Start();
  const std::string other = WriteScene("other.bmp", BallScene());
  struct Step {
    const char* event;
    std::function<void()> act;
    TPaletteState expected;
  };
  const std::vector<Step> steps = {
      {"start", [] {}, {1, 1, 0, 0, 0, 0, 0, 0}},
      {"picture opened", [&] { OpenBalls(); }, {1, 1, 0, 0, 0, 0, 0, 0}},
      {"detection", [&] { Click(Tools->sbRefBall); }, {1, 1, 0, 0, 0, 1, 0, 0}},
      {"marking down", [&] { Click(Tools->sbAreaSelect); }, {1, 1, 1, 1, 0, 1, 0, 0}},
      {"polygon closed", [&] { MarkSquare(); }, {1, 1, 1, 1, 1, 1, 0, 0}},
      {"area", [&] { Click(Tools->sbAreaCalc); }, {1, 1, 1, 1, 1, 1, 0, 1}},
      // The area can be computed again whatever the marking state.
      {"marking up", [&] { Click(Tools->sbAreaSelect); }, {1, 1, 0, 0, 1, 1, 0, 1}},
      {"picture opened: a new measurement", [&] { Open(other); }, {1, 1, 0, 0, 0, 0, 0, 0}},
      {"right click, marking off: nothing left to close",
       [&] { ClickPicture(Qt::RightButton, 1, 1); },
       {1, 1, 0, 0, 0, 0, 0, 0}},
      {"detection", [&] { Click(Tools->sbRefBall); }, {1, 1, 0, 0, 0, 1, 0, 0}},
      {"marking down", [&] { Click(Tools->sbAreaSelect); }, {1, 1, 1, 1, 0, 1, 0, 0}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.event);
    step.act();
    EXPECT_EQ(State(), step.expected);
    EXPECT_EQ(Tools->sbAreaSelect->isChecked(), Main->FPolygonMarking.FMarking);
    EXPECT_FALSE(Tools->sbRefBall->isChecked());
  }
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TPaletteTest, DisabledControlsIgnoreClicks) {
  Start();
  Click(Tools->sbTest);
  Click(Tools->sbCalc);
  Click(Tools->sbAreaCalc);
  EXPECT_TRUE(Main->Memo1->toPlainText().isEmpty());
  EXPECT_FALSE(Tools->sbTest->isChecked());
  EXPECT_EQ(Main->Image1->Picture().PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_FALSE(Tools->Label2->isVisible());
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TPaletteTest, DetectionFillsTheBallTable) {
  Start();
  OpenBalls();
  Click(Tools->sbRefBall);
  ASSERT_TRUE(Errors.empty());
  ASSERT_TRUE(Main->Session().Balls());
  EXPECT_EQ(Main->Session().Balls()->Count(), static_cast<int>(Main->Session().Objects().size()) - 1);

  // One row per ball-list entry under the headings; the default diameter in
  // the rows of accepted balls only.
  const std::vector<std::string> numbers = Column(0), diameters = Column(1);
  ASSERT_EQ(Tools->BallTable().RowCount(), Main->Session().Balls()->Count() + 1);
  EXPECT_EQ(numbers[0], "Kugelnr.");
  EXPECT_EQ(diameters[0], "Durchmesser");
  int accepted = 0;
  for (int i = 0; i < Main->Session().Balls()->Count(); ++i) {
    EXPECT_EQ(numbers[i + 1], IntToStr(i + 1));
    const bool ball = (*Main->Session().Balls())[i].IsBall;
    EXPECT_EQ(diameters[i + 1], ball ? "5" : "");
    accepted += ball;
  }
  EXPECT_EQ(accepted, 3);

  EXPECT_FALSE(Tools->sbRefBall->isChecked());
  EXPECT_FALSE(Tools->pb1->isVisible());
  EXPECT_TRUE(Tools->sgBalls->isVisible());
  EXPECT_EQ(Main->Memo2->toPlainText().section(" | ", 0, 1), "800 | 600");
  EXPECT_EQ(Main->Image2->Picture().Width(), 400);
  EXPECT_EQ(Main->Image3->Picture().Height(), 300);
  EXPECT_EQ(Main->Image4->Picture().Width(), 500);
}

TEST_F(TPaletteTest, AreaOfAMarkedSquare) {
  Start();
  OpenBalls();
  Click(Tools->sbRefBall);
  Click(Tools->sbAreaSelect);
  MarkSquare();
  ASSERT_EQ(Main->Session().Triangles().Count(), 4);

  // A real diameter equal to the pixel diameter scales by 1; twice it by 4.
  struct Case {
    double factor;
    const char* unitSetting;
    std::string label;
  };
  const Case cases[] = {
      {1, nullptr, "10000" + std::string(1, DecimalSeparator()) + "0000 qmm"},
      {2, "cm", "40000" + std::string(1, DecimalSeparator()) + "0000 qcm"},
  };
  for (const Case& c : cases) {
    if (c.unitSetting) {
      std::ofstream(IniFilePath()) << "[General]\nUnit=" << c.unitSetting << "\n";
    }
    SetDiameters([&](const TRefBall& ball) { return FloatToStr(c.factor * ball.PixelDiameter); });
    Click(Tools->sbAreaCalc);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Tools->Label2->text().toStdString(), c.label);
    EXPECT_TRUE(Tools->Label1->isVisible());
    EXPECT_TRUE(Tools->Label2->isVisible());
  }
}

TEST_F(TPaletteTest, DiameterTypedInTheGridIsUsed) {
  Start();
  OpenBalls();
  Click(Tools->sbRefBall);
  Click(Tools->sbAreaSelect);
  MarkSquare();
  Tools->activateWindow();
  QApplication::setActiveWindow(Tools.get());

  // Every accepted row typed through the cell editor.
  for (int i = 0; i < Main->Session().Balls()->Count(); ++i) {
    const TRefBall& ball = (*Main->Session().Balls())[i];
    if (!ball.IsBall) continue;
    QTableWidgetItem* cell = Tools->sgBalls->item(i, 1);
    Tools->sgBalls->setCurrentItem(cell);
    Tools->sgBalls->editItem(cell);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QString::fromStdString(FloatToStr(ball.PixelDiameter)));
  }
  Click(Tools->sbAreaCalc);
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(Tools->Label2->text().toStdString(),
            "10000" + std::string(1, DecimalSeparator()) + "0000 qmm");
}

// A right click closes the polygon being marked in place of its earlier fan;
// only a polygon started after switching marking off and on adds to it.
TEST_F(TPaletteTest, ClosingThePolygonAgainCountsItOnce) {
  SquareMarkedOnBalls();
  const struct {
    const char* event;
    std::function<void()> act;
    std::string label;
  } steps[] = {
      {"closed once", [] {}, Square(10000)},
      {"closed again", [&] { ClickPicture(Qt::RightButton, 5, 5); }, Square(10000)},
      // A vertex left of the square adds a triangle of 100 x 50 / 2.
      {"extended and closed",
       [&] {
         ClickPicture(Qt::LeftButton, 100, 150);
         ClickPicture(Qt::RightButton, 5, 5);
       },
       Square(12500)},
      {"closed again with marking off",
       [&] {
         Click(Tools->sbAreaSelect);
         ClickPicture(Qt::RightButton, 5, 5);
       },
       Square(12500)},
      {"a new polygon of 50 x 50 after marking on",
       [&] {
         Click(Tools->sbAreaSelect);
         MarkPolygon(kSmallSquare);
         ClickPicture(Qt::RightButton, 5, 5);
       },
       Square(15000)},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.event);
    step.act();
    Click(Tools->sbAreaCalc);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Tools->Label2->text().toStdString(), step.label);
  }
}

// The advice of the no-ball error holds: closing again gives the polygon its
// ball without counting it twice. Without any accepted ball the error says so.
TEST_F(TPaletteTest, NoBallErrorsGiveAdviceThatHolds) {
  Start();
  OpenBalls();
  Click(Tools->sbAreaSelect);
  MarkSquare();  // before any detection: the run assigns the balls
  Click(Tools->sbRefBall);
  ScaleOne();
  Click(Tools->sbAreaCalc);
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(Tools->Label2->text().toStdString(), Square(10000));

  Errors.clear();
  TSyntheticScene plain = BallScene();
  plain.Balls.clear();
  Open(WriteScene("plain.bmp", plain));
  Click(Tools->sbRefBall);
  Click(Tools->sbAreaSelect);  // a new picture starts with no tool
  MarkSquare();
  Click(Tools->sbAreaCalc);
  EXPECT_EQ(Errors, std::vector<std::string>{kNoAcceptedBallMessage});
  EXPECT_FALSE(Tools->Label2->isVisible());
}

// Opening a picture forgets the previous picture's polygons and area, and
// switches marking off.
TEST_F(TPaletteTest, NewPictureStartsANewMeasurement) {
  SquareMarkedOnBalls();
  Click(Tools->sbAreaCalc);
  ASSERT_EQ(Tools->Label2->text().toStdString(), Square(10000));

  Open(WriteScene("other.bmp", BallScene()));
  EXPECT_FALSE(Tools->Label1->isVisible());
  EXPECT_FALSE(Tools->Label2->isVisible());
  EXPECT_FALSE(Tools->sbAreaCalc->isEnabled());
  EXPECT_EQ(Main->Session().Triangles().Count(), 0);
  EXPECT_TRUE(Main->FPolygonMarking.PolyPoints.empty());
  EXPECT_FALSE(Tools->sbAreaSelect->isChecked());

  Click(Tools->sbRefBall);
  ScaleOne();
  Click(Tools->sbAreaSelect);
  MarkPolygon(kSmallSquare);
  Click(Tools->sbAreaCalc);
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(Tools->Label2->text().toStdString(), Square(2500));
}

// The detection reads the picture as opened: its first run gives what a run
// on the freshly loaded file gives, and a second run after marks and gray
// lines finds the same balls with the same numbers.
TEST_F(TPaletteTest, SecondDetectionOnTheMarkedPictureFindsTheSameBalls) {
  Start();
  const std::string path = WriteScene("balls.bmp", BallScene());
  Open(path);
  Click(Tools->sbRefBall);
  const tLabelObjcts first = Main->Session().Objects();

  TBitmap fresh, accu, edge, votes;
  LoadBitmapFile(path, fresh);
  const int32_t width = fresh.Width(), height = fresh.Height();
  HalveBitmap(fresh);
  CTImage edgeImage, magImage;
  TDetectionTargets targets{fresh, accu, edge, votes, 500, 415, width, height, edgeImage, magImage};
  tLabelObjcts plain;
  TSilentObserver silent;
  DetectRefBalls(targets, plain, silent);
  ExpectSameObjects(first, plain);
  EXPECT_EQ(Main->Image1->Picture().Image(), fresh.Image()) << "the same marks";

  Click(Tools->sbAreaSelect);
  MarkSquare();
  ScaleOne();
  Click(Tools->sbAreaCalc);
  ASSERT_EQ(Tools->Label2->text().toStdString(), Square(10000));
  Click(Tools->sbRefBall);
  EXPECT_TRUE(Errors.empty());
  ExpectSameObjects(Main->Session().Objects(), first);
  ScaleOne();
  Click(Tools->sbAreaCalc);
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(Tools->Label2->text().toStdString(), Square(10000));
}

TEST_F(TPaletteTest, AreaErrorsKeepTheLabel) {
  struct Case {
    const char* name;
    bool detectFirst;
    std::string diameter;
    std::string message;
  };
  const Case cases[] = {
      {"diameter not a number", true, "abc", "'abc' ist kein gültiger Gleitkommawert"},
      {"diameter 0", true, "0", "Der Durchmesser '0' in Zeile "},
      {"diameter negative", true, "-20", "Der Durchmesser '-20' in Zeile "},
      {"diameter too large for a finite area", true, "1e200", kTotalNotFiniteMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Errors.clear();
    Start();
    OpenBalls();
    if (c.detectFirst) Click(Tools->sbRefBall);
    Click(Tools->sbAreaSelect);
    MarkSquare();
    if (c.detectFirst) SetDiameters([&](const TRefBall&) { return c.diameter; });
    Click(Tools->sbAreaCalc);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].substr(0, c.message.size()), c.message);
    EXPECT_EQ(Tools->Label2->text(), "0.00");
    EXPECT_FALSE(Tools->Label2->isVisible());
    EXPECT_TRUE(Tools->sbAreaCalc->isEnabled());
    Stop();
  }
}

TEST_F(TPaletteTest, TestAndRechnenRunAndRaiseTheirButtons) {
  Start();
  Open(WriteScene("wide.bmp", BallScene()));
  Click(Tools->sbAreaSelect);
  for (const TPoint& p : std::vector<TPoint>{{10, 20}, {30, 40}, {50, 10}})
    ClickPicture(Qt::LeftButton, p.X, p.Y);

  Click(Tools->sbTest);
  EXPECT_EQ(Main->Memo1->toPlainText(), "10 20\n30 40\n50 10");
  EXPECT_FALSE(Tools->sbTest->isChecked());
  EXPECT_EQ(Main->Image1->Picture().Canvas().GetPixel(30, 25), clRed);

  // After switching marking off and on, the earlier vertices are listed again.
  Click(Tools->sbAreaSelect);
  Click(Tools->sbAreaSelect);
  Click(Tools->sbTest);
  EXPECT_EQ(Main->Memo1->toPlainText(), "10 20\n30 40\n50 10\n10 20\n30 40\n50 10");

  Click(Tools->sbCalc);
  EXPECT_FALSE(Tools->sbCalc->isChecked());
  EXPECT_EQ(Main->Image1->Picture().PixelFormat(), TPixelFormat::pf32bit);
  // A detection run afterwards works on the picture at 24 bits again.
  Click(Tools->sbRefBall);
  EXPECT_EQ(Main->Image1->Picture().PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TPaletteTest, HidingThePaletteKeepsRowsAndRewritesHeadings) {
  Start();
  OpenBalls();
  Click(Tools->sbRefBall);
  Click(Tools->sbAreaSelect);
  MarkSquare();
  SetDiameters([](const TRefBall&) { return "7"; });
  Click(Tools->sbAreaCalc);
  Tools->BallTable().SetCell(0, 0, "x");
  const std::vector<std::string> diameters = Column(1);
  const QString area = Tools->Label2->text();

  Main->mnTools->trigger();
  Main->mnTools->trigger();
  EXPECT_EQ(Column(0)[0], "Kugelnr.");
  EXPECT_EQ(Column(1), diameters);
  EXPECT_EQ(Tools->Label2->text(), area);
  EXPECT_TRUE(Tools->Label2->isVisible());
  EXPECT_TRUE(Tools->sgBalls->isVisible());
}

// While the run works in the background, every command that would disturb it
// is disabled: the timer's handler runs in the middle of the run and tries
// them. Opening a picture and closing cancel the run instead.
TEST_F(TPaletteTest, CommandsAreDisabledWhileTheRunWorks) {
  Start();
  OpenBalls();
  bool ran = false;
  TPaletteState during{};
  bool menuEnabled = true, refBallDown = false;
  QTimer::singleShot(0, [&] {
    ran = true;
    during = State();
    refBallDown = Tools->sbRefBall->isChecked();
    menuEnabled = false;
    for (QAction* action : Main->File->actions())
      menuEnabled = menuEnabled || (!action->isSeparator() && action->isEnabled() && action != Main->Open1 &&
                                    action != Main->Close1 && action != Main->mnTools);
    QTest::mouseClick(Tools->sbAreaSelect, Qt::LeftButton);
    ClickPicture(Qt::LeftButton, 5, 5);
    ClickPicture(Qt::RightButton, 5, 5);
  });
  Click(Tools->sbRefBall);
  ASSERT_TRUE(ran);
  EXPECT_EQ(during, (TPaletteState{0, 0, 0, 0, 0, 0, 1, 0}));
  EXPECT_TRUE(refBallDown);
  EXPECT_FALSE(menuEnabled);
  EXPECT_FALSE(Main->FPolygonMarking.FMarking);
  EXPECT_TRUE(Main->FPolygonMarking.PolyPoints.empty());
  EXPECT_EQ(State(), (TPaletteState{1, 1, 0, 0, 0, 1, 0, 0}));
  for (QAction* action : Main->File->actions()) EXPECT_TRUE(action->isEnabled());
}

// A run that fails still rebuilds the ball list from the object table the
// window holds, refills and shows the table, raises the button and hides the
// bar, and only then reports the error.
TEST_F(TPaletteTest, FailedRunCleansUpBeforeTheErrorBox) {
  Start();
  OpenBalls();
  Click(Tools->sbRefBall);
  const tLabelObjcts objects = Main->Session().Objects();
  const TRefBalls* previous = Main->Session().Balls();
  SetDiameters([](const TRefBall&) { return "7"; });

  Main->DetectionRun = [](TDetectionTargets&, tLabelObjcts&, TRunObserver&, const TScaleChoice&, TScaleReport*) {
    throw EOutOfMemory();
  };
  TPaletteState atError{};
  std::vector<std::string> diametersAtError;
  SetErrorHandler([&](const std::string& message) {
    Errors.push_back(message);
    atError = State();
    diametersAtError = Column(1);
  });
  Tools->sbRefBall->click();
  WaitForRun();
  EXPECT_EQ(Errors, std::vector<std::string>{"Zu wenig Arbeitsspeicher"});
  EXPECT_EQ(atError, (TPaletteState{1, 1, 0, 0, 0, 1, 0, 0}));
  EXPECT_FALSE(Tools->sbRefBall->isChecked());
  EXPECT_EQ(Main->Session().Objects().size(), objects.size());
  ASSERT_TRUE(Main->Session().Balls());
  EXPECT_NE(Main->Session().Balls(), previous);
  EXPECT_EQ(Main->Session().Balls()->Count(), static_cast<int>(objects.size()) - 1);
  // The same objects give the same balls, which keep what was typed.
  for (int i = 0; i < Main->Session().Balls()->Count(); ++i)
    EXPECT_EQ(diametersAtError[i + 1], (*Main->Session().Balls())[i].IsBall ? "7" : "");

  // On a picture just opened there are no objects: the list is empty.
  Errors.clear();
  Open(WriteScene("again.bmp", BallScene()));
  ASSERT_FALSE(Tools->sgBalls->isVisible());
  Tools->sbRefBall->click();
  WaitForRun();
  EXPECT_EQ(Errors, std::vector<std::string>{"Zu wenig Arbeitsspeicher"});
  ASSERT_TRUE(Main->Session().Balls());
  EXPECT_EQ(Main->Session().Balls()->Count(), 0);
}

// Below the area a second line: the real area on the photographed surface
// with its tilt and distance, once the settings give the focal length.
TEST_F(TPaletteTest, PerspectiveLineBelowTheArea) {
  const TCameraPhoto photo = LeafPhoto(25, 6);
  TBitmap picture;
  RenderCameraPhoto(photo, picture);
  const std::string path = Folder + "/tilted.bmp";
  picture.SaveToFile(path);
  Start();
  Open(path);
  Click(Tools->sbRefBall);
  Click(Tools->sbAreaSelect);
  const std::vector<TPoint> outline = ClickedOutline(photo);
  for (const TPoint& p : outline) ClickPicture(Qt::LeftButton, p.X, p.Y);
  ClickPicture(Qt::RightButton, 0, 0);
  SetDiameters([](const TRefBall&) { return std::string("10"); });

  Click(Tools->sbAreaCalc);
  ASSERT_TRUE(Errors.empty());
  const std::string area = Tools->Label2->text().toStdString();
  EXPECT_TRUE(Tools->Label3->isVisible());
  EXPECT_TRUE(Tools->LabelTrueArea->isVisible());
  EXPECT_EQ(Tools->LabelTrue->text(), "Wahre Fläche (perspektivisch korrigiert)");
  // Without a focal length the balls give one, named as such
  const std::string estimated = Tools->Label3->text().toStdString();
  EXPECT_NE(estimated.find("\nBrennweite 30 mm (Kleinbild), aus den Kugeln geschätzt"), std::string::npos) << estimated;

  std::ofstream(IniFilePath()) << "[Camera]\nFocalLength35mm=30\n";
  Click(Tools->sbAreaCalc);
  EXPECT_EQ(Tools->Label2->text().toStdString(), area);  // the area command's total stays as it was
  const QRegularExpression value(QString("^(\\d+\\%1\\d{4}) qmm$").arg(DecimalSeparator()));
  const QRegularExpressionMatch m = value.match(Tools->LabelTrueArea->text());
  ASSERT_TRUE(m.hasMatch()) << Tools->LabelTrueArea->text().toStdString();
  const double truth = TrueClickedArea(photo, outline);
  EXPECT_NEAR(m.captured(1).replace(DecimalSeparator(), '.').toDouble(), truth, 0.02 * truth);
  EXPECT_TRUE(Tools->LabelTrueArea->font().bold());
  EXPECT_GE(Tools->LabelTrueArea->font().pixelSize(), Tools->Label2->font().pixelSize());
  const QRegularExpression details(QString("^± \\d+\\%1\\d % \\(Neigung (\\d+)°, Abstand (\\d+) mm\\)$")
                                       .arg(DecimalSeparator()));
  const QRegularExpressionMatch d = details.match(Tools->Label3->text());
  ASSERT_TRUE(d.hasMatch()) << Tools->Label3->text().toStdString();
  EXPECT_NEAR(d.captured(1).toInt(), 25, 1);
  EXPECT_NEAR(d.captured(2).toInt(), 330, 3);

  // The same polygon measured again updates its rows, the region's and the
  // total's; the results table carries the figures shown, the corrected area
  // first, its uncertainty after the balls. The single region's figures are the total's.
  ASSERT_EQ(Main->FResults.size(), 2u);
  ASSERT_TRUE(Main->FResults[1].Perspective);
  const TResultPerspective& corrected = *Main->FResults[1].Perspective;
  EXPECT_EQ(Main->FResults[0].Perspective, corrected);
  EXPECT_EQ(Main->FResults[0].Area, Main->FResults[1].Area);
  const std::string uncertainty = "± " + FormatFloat("#0.0", 100 * corrected.Uncertainty) + " %";
  EXPECT_EQ(Tools->LabelTrueArea->text().toStdString(), FormatFloat("#0.0000", corrected.Area) + " qmm");
  EXPECT_EQ(Tools->Label3->text().toStdString(), uncertainty + " (Neigung " + FormatFloat("#0", corrected.TiltDegrees) +
                                                     "°, Abstand " + FormatFloat("#0", corrected.Distance) + " mm)");
  const QTableWidget* table = Main->Results->Table;
  for (const int row : {0, 1}) {
    EXPECT_EQ(table->item(row, 9)->text().toStdString(), uncertainty);
    EXPECT_EQ(table->item(row, 2)->text().toStdString(), FormatFloat("#0.0000", corrected.Area));
    EXPECT_EQ(table->item(row, 3)->text().toStdString(), area.substr(0, area.find(' ')));
    EXPECT_EQ(table->item(row, 5)->text().toStdString(), FormatFloat("#0.0", corrected.TiltDegrees));
    EXPECT_EQ(table->item(row, 6)->text().toStdString(), FormatFloat("#0.0", corrected.Distance));
  }
  EXPECT_EQ(table->item(0, 11)->text(), "Fläche 1");
  EXPECT_EQ(table->item(1, 11)->text(), "Gesamt");
  EXPECT_FALSE(table->item(0, 13)->text().isEmpty());  // the corrected perimeter
}

// ---------------------------------------------------------------- measurement files

// Saved from the window, opened in a new window and recomputed by the
// command line: the same diameters, fans and total everywhere.
TEST_F(TPaletteTest, MeasurementSavedOpenedAndRecomputedGivesTheSameArea) {
  Start();
  OpenBalls();
  Click(Tools->sbRefBall);
  Click(Tools->sbAreaSelect);
  MarkSquare();
  Click(Tools->sbAreaSelect);  // marking off and on: a second polygon
  Click(Tools->sbAreaSelect);
  for (const TPoint& p : std::vector<TPoint>{{300, 60}, {360, 60}, {330, 110}}) ClickPicture(Qt::LeftButton, p.X, p.Y);
  ClickPicture(Qt::RightButton, 0, 0);
  SetDiameters([](const TRefBall& ball) { return FloatToStr(ball.X < 300 ? 12.5 : 7.25); });
  Click(Tools->sbAreaCalc);
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  const QString label = Tools->Label2->text();
  const double total = Main->Session().Triangles().TotalArea();
  const std::vector<std::string> diameters = Column(1);
  const int triangles = Main->Session().Triangles().Count();
  ASSERT_EQ(triangles, 4 + 3);

  Main->SaveDialogHook = [this] { return Folder + "/tray"; };  // ".json" is added
  Main->SaveMeasurement1->trigger();
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  const std::string file = Folder + "/tray.json";
  EXPECT_EQ(ReadMeasurementFile(file).Picture, "balls.bmp");  // beside the file: relative

  Stop();
  Start();
  Main->OpenDialogHook = [file] { return file; };
  Main->OpenMeasurement1->trigger();
  WaitForRun();
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(Main->windowTitle().toStdString(), Folder + "/balls.bmp");
  EXPECT_EQ(Column(1), diameters);
  EXPECT_EQ(Main->Session().Triangles().Count(), triangles);
  EXPECT_EQ(Main->Session().Triangles().TotalArea(), total);
  EXPECT_EQ(Tools->Label2->text(), label);
  EXPECT_TRUE(Tools->Label2->isVisible());

  QProcess cli;
  cli.start(QString::fromLocal8Bit(std::getenv("KORVELLA_BINARY_DIR")) + "/korvella-cli",
            {"area", "--measurement", QString::fromStdString(file), "--json"});
  ASSERT_TRUE(cli.waitForFinished(120000));
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  const QJsonObject line = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
  EXPECT_EQ(line["total"].toDouble(), total);
  EXPECT_EQ(line["saved_total"].toDouble(), total);
}

// A damaged file, one whose vertices lie off its picture, or one that no
// longer fits its picture's balls: a message naming the file, and the window
// exactly as it was, its picture, polygon, diameters and area included.
TEST_F(TPaletteTest, MeasurementThatCannotBeUsedChangesNothingOfItsOwn) {
  SquareMarkedOnBalls();
  Click(Tools->sbAreaCalc);
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  const int balls = Main->Session().Balls()->Count();
  TMeasurement m;
  m.Picture = "other.bmp";  // another picture, with the balls of the first
  WriteScene(m.Picture, [] {
    TSyntheticScene scene = BallScene();
    scene.Seed = 5;
    return scene;
  }());
  m.Unit = "mm";
  m.Diameters.assign(static_cast<size_t>(balls) + 1, 9.0);  // one row too many
  m.Polygons = {kSmallSquare};
  const std::string misfit = Folder + "/misfit.json";
  WriteMeasurementFile(misfit, m);
  m.Diameters.pop_back();
  m.Polygons = {kSmallSquare, {{10, 10}, {400, 10}, {10, 20}}};
  const std::string off = Folder + "/off.json";
  WriteMeasurementFile(off, m);
  const std::string damaged = Folder + "/damaged.json";
  std::ofstream(damaged) << MeasurementText(m).substr(0, 40);

  // Everything the user sees of the measurement
  const auto window = [this] {
    std::vector<QString> texts = {Main->windowTitle(), Tools->Label2->text(), Tools->Label3->text(),
                                  Main->Memo2->toPlainText()};
    for (const std::string& cell : Column(1)) texts.push_back(QString::fromStdString(cell));
    return texts;
  };
  const auto pictures = [this] {
    return std::vector<QImage>{Main->Image1->Picture().Image(), Main->Image2->Picture().Image(),
                               Main->Image3->Picture().Image(), Main->Image4->Picture().Image()};
  };
  const std::vector<QString> shown = window();
  const std::vector<QImage> before = pictures();
  const double total = Main->Session().Total();
  const std::string picture = Main->Session().PicturePath();

  struct Case {
    std::string file, message;
  };
  const Case cases[] = {{damaged, damaged + ", Zeile 1, Spalte"},
                        {off, off + ", Stelle /polygons/1/1: der Eckpunkt 400,10 liegt nicht auf dem Bild (400 x 300 Pixel)"},
                        {misfit, misfit + ": die Messung hat " + std::to_string(balls + 1) + " Kugelzeilen"},
                        {Folder + "/missing.json", "missing.json nicht gefunden"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Errors.clear();
    Main->OpenDialogHook = [&c] { return c.file; };
    Main->OpenMeasurement1->trigger();
    WaitForRun();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find(c.message), std::string::npos) << Errors[0];
    EXPECT_EQ(window(), shown);
    EXPECT_TRUE(pictures() == before);
    EXPECT_EQ(Main->Session().PicturePath(), picture);
    EXPECT_EQ(Main->Session().Triangles().Count(), 4);
    EXPECT_EQ(Main->Session().Total(), total);
    EXPECT_TRUE(Tools->Label2->isVisible());
    EXPECT_TRUE(Tools->sbAreaCalc->isEnabled());
  }

  // A detection run that fails on the measurement's picture
  Errors.clear();
  Main->DetectionRun = [](TDetectionTargets&, tLabelObjcts&, TRunObserver&, const TScaleChoice&, TScaleReport*) {
    throw EKorvellaError("Lauf gescheitert");
  };
  Main->OpenDialogHook = [&misfit] { return misfit; };
  Main->OpenMeasurement1->trigger();
  WaitForRun();
  EXPECT_EQ(Errors, std::vector<std::string>{"Lauf gescheitert"});
  EXPECT_EQ(window(), shown);
  EXPECT_TRUE(pictures() == before);
  EXPECT_EQ(Main->Session().Total(), total);
  EXPECT_TRUE(Tools->sbRefBall->isEnabled());
}

TEST_F(TPaletteTest, BallTableNumbersAreFixedAndRowsTellTheirBall) {
  Start();
  OpenBalls();
  Click(Tools->sbRefBall);
  ASSERT_TRUE(Main->Session().Balls());
  Main->Session().Objects().emplace_back();  // a rejected candidate
  Main->Session().TakeDetection(5);
  Tools->FillBallGrid();
  int rejected = 0;
  for (int i = 0; i < Main->Session().Balls()->Count(); ++i) {
    SCOPED_TRACE(i);
    const TRefBall& ball = (*Main->Session().Balls())[i];
    const std::string tip = ball.IsBall ? "Mittelpunkt (" + IntToStr(ball.X) + ", " +
                                              IntToStr(ball.Y) + "), Durchmesser " +
                                              FormatFloat("#0.##", ball.PixelDiameter) + " Pixel"
                                        : "nicht akzeptiert";
    rejected += !ball.IsBall;
    for (int column = 0; column < 2; ++column) {
      const QTableWidgetItem* cell = Tools->sgBalls->item(i, column);
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->toolTip().toStdString(), tip);
      EXPECT_EQ(cell->flags().testFlag(Qt::ItemIsEditable), column == 1);
    }
  }
  EXPECT_EQ(rejected, 1);
  EXPECT_TRUE(Tools->Label2->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
}

// Every successful area command appends a row per region and the total's;
// Ctrl+C in the table copies them for a spreadsheet; "Ergebnisse speichern…" writes it as CSV in the
// locale's style.
TEST_F(TPaletteTest, AreaResultsAreCollectedCopiedAndSaved) {
  const char saved = DecimalSeparator();
  SetDecimalSeparator(',');
  Start();
  EXPECT_FALSE(Main->mnSaveResults->isEnabled());
  OpenBalls();
  Click(Tools->sbRefBall);
  Click(Tools->sbAreaSelect);
  MarkSquare();
  SetDiameters([](const TRefBall& ball) { return FloatToStr(ball.PixelDiameter); });
  Click(Tools->sbAreaCalc);
  SetDiameters([](const TRefBall&) { return "abc"; });
  Click(Tools->sbAreaCalc);  // fails: no row
  SetDiameters([](const TRefBall& ball) { return FloatToStr(2 * ball.PixelDiameter); });
  Click(Tools->sbAreaCalc);  // the same polygon again: its rows are updated
  ASSERT_EQ(Errors.size(), 1u);
  ASSERT_EQ(Main->FResults.size(), 2u);
  EXPECT_NEAR(Main->FResults[1].Area, 40000, 1e-6);
  Click(Tools->sbAreaSelect);  // a second polygon: the measurement's rows are replaced
  Click(Tools->sbAreaSelect);
  MarkPolygon(kSmallSquare);
  Click(Tools->sbAreaCalc);

  ASSERT_EQ(Main->FResults.size(), 3u);  // a row per region and the total
  EXPECT_TRUE(Main->Results->isVisible());
  EXPECT_EQ(Main->Results->Table->rowCount(), 3);
  const TResultRow& first = Main->FResults[0];
  EXPECT_EQ(first.Picture, "balls.bmp");
  EXPECT_NEAR(first.Area, 40000, 1e-6);
  EXPECT_NEAR(Main->FResults[2].Area, 50000, 1e-6);
  EXPECT_EQ(Main->FResults[0].Area + Main->FResults[1].Area, Main->FResults[2].Area);
  EXPECT_EQ(first.Polygons, 1);
  EXPECT_EQ(Main->FResults[2].Polygons, 2);
  EXPECT_EQ(first.LengthUnit, "mm");
  EXPECT_FALSE(first.Balls.empty());
  EXPECT_TRUE(
      QDateTime::fromString(QString::fromStdString(first.When), "yyyy-MM-dd HH:mm:ss").isValid());
  EXPECT_EQ(Main->Results->Table->item(2, 3)->text(), "50000,0000");

  // Ctrl+C copies the selected row, or every row when none is selected.
  QApplication::setActiveWindow(Main.get());
  Main->Results->Table->setFocus();
  Main->Results->Table->clearSelection();
  QTest::keyClick(Main->Results->Table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), ResultsTabText(Main->FResults));
  Main->Results->Table->selectRow(2);
  QTest::keyClick(Main->Results->Table, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0],
            "Bild\tDatum/Zeit\tWahre Fläche (perspektivisch korrigiert)\tFläche (ohne Perspektive)\tEinheit\t"
            "Neigung (°)\tAbstand\tPolygone\tKugeln\tUnsicherheit perspektivisch\tNr.\tName\tUmfang\t"
            "Umfang (perspektivisch korrigiert)\tMaßstab");
  // No corrected total for these balls: its cells stay empty.
  EXPECT_TRUE(lines[1].startsWith("balls.bmp\t" + QString::fromStdString(Main->FResults[2].When) +
                                  "\t\t50000,0000\tqmm\t\t\t2\tKugel "));
  EXPECT_TRUE(lines[1].endsWith("\t\tGesamt\t\t\tKugeln")) << lines[1].toStdString();

  // Saved in German and in another locale, named ".csv" when typed without.
  for (const char decimal : {',', '.'}) {
    SCOPED_TRACE(decimal);
    SetDecimalSeparator(decimal);
    Dialogs.clear();
    DialogAnswer = Folder + (decimal == ',' ? "/ergebnisse" : "/results");
    Main->mnSaveResults->trigger();
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].Folder,
              QFileInfo(QString::fromStdString(Folder)).absoluteFilePath().toStdString());
    EXPECT_TRUE(Dialogs[0].ConfirmReplace);
    std::ifstream in(DialogAnswer + ".csv", std::ios::binary);
    const std::string csv(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(csv, "\xEF\xBB\xBF" + ResultsCsv(Main->FResults, CsvStyleForLocale()));
    EXPECT_NE(csv.find(decimal == ',' ? ";;50000,0000;qmm;;;2;" : ",,50000.0000,qmm,,,2,"),
              std::string::npos);
  }
  EXPECT_EQ(Errors.size(), 1u);
  SetDecimalSeparator(saved);
}

// ---------------------------------------------------------------- one measurement, three ways

namespace {

// A picture, a polygon on its halved picture, the diameter typed for each
// accepted ball (by its place among them) and the model.
struct TSameMeasurement {
  const char* Name;
  std::function<void(const std::string& path)> WritePicture;
  std::vector<TPoint> Polygon;
  std::vector<int> Diameters;  // repeated for further balls
  bool Perspective;
};

// The figures every way of measuring reports, as exact texts.
struct TMeasuredFigures {
  std::string Label, Total, Corrected, Tilt, Distance;
  friend bool operator==(const TMeasuredFigures&, const TMeasuredFigures&) = default;
  friend std::ostream& operator<<(std::ostream& out, const TMeasuredFigures& f) {
    return out << f.Label << " | " << f.Total << " | " << f.Corrected << " | " << f.Tilt << " | " << f.Distance;
  }
};

void WriteCameraPhoto(const TCameraPhoto& photo, const std::string& path) {
  TBitmap picture;
  RenderCameraPhoto(photo, picture);
  picture.SaveToFile(path);
}

const TCameraPhoto kTilted = LeafPhoto(20, 6);

const TSameMeasurement kSameMeasurements[] = {
    {"SquareBetweenBalls", [](const std::string& path) { TBitmap b; RenderScene(BallScene(), b); b.SaveToFile(path); },
     kSquare, {12, 7, 9}, false},
    {"ConcaveOnBalls", [](const std::string& path) { TBitmap b; RenderScene(BallScene(), b); b.SaveToFile(path); },
     {{40, 40}, {360, 40}, {360, 260}, {200, 120}, {40, 260}}, {5}, false},
    {"LeafOnTiltedSurface", [](const std::string& path) { WriteCameraPhoto(kTilted, path); },
     ClickedOutline(kTilted), {10}, false},
    {"LeafPerspective", [](const std::string& path) { WriteCameraPhoto(kTilted, path); },
     ClickedOutline(kTilted), {10, 10, 11}, true},
};

}  // namespace

class SameMeasurementEverywhere : public TPaletteTest, public ::testing::WithParamInterface<TSameMeasurement> {
 protected:
  // The diameter texts of the accepted balls, in row order.
  std::vector<std::pair<int, std::string>> Diameters() const {
    std::vector<std::pair<int, std::string>> rows;
    const TRefBalls& balls = *Main->Session().Balls();
    for (int i = 0; i < balls.Count(); ++i)
      if (balls[i].IsBall) {
        const std::vector<int>& d = GetParam().Diameters;
        rows.emplace_back(i + 1, std::to_string(d[std::min(rows.size(), d.size() - 1)]));
      }
    return rows;
  }

  TMeasuredFigures WindowFigures() const {
    TMeasuredFigures f;
    f.Label = Tools->Label2->text().toStdString();
    f.Total = Double17(Main->Session().Total());
    if (GetParam().Perspective) {
      EXPECT_TRUE(Main->FResults.back().Perspective) << Tools->Label3->text().toStdString();
      const TResultPerspective p = Main->FResults.back().Perspective.value_or(TResultPerspective{});
      f.Corrected = Double17(p.Area);
      f.Tilt = Double17(p.TiltDegrees);
      f.Distance = Double17(p.Distance);
    }
    return f;
  }

  TMeasuredFigures CliFigures(QStringList args) const {
    args << "--json";
    if (GetParam().Perspective) args << "--model" << "perspective" << "--focal-35mm" << "30";
    QProcess cli;
    cli.start(QString::fromLocal8Bit(std::getenv("KORVELLA_BINARY_DIR")) + "/korvella-cli", args);
    EXPECT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    TMeasuredFigures f;
    f.Label = o["label"].toString().toStdString();
    f.Total = Double17(o["total"].toDouble());
    if (GetParam().Perspective) {
      f.Corrected = Double17(o["corrected_total"].toDouble());
      f.Tilt = Double17(o["tilt"].toDouble());
      f.Distance = Double17(o["distance"].toDouble());
    }
    return f;
  }
};

// Clicked in the window, given to the command line, saved and reopened in
// the window, and recomputed from the file by the command line: the same
// label and the same totals to the last bit.
TEST_P(SameMeasurementEverywhere, GivesTheSameFigures) {
  const TSameMeasurement& c = GetParam();
  const std::string picture = Folder + "/picture.bmp";
  c.WritePicture(picture);
  std::ofstream(IniFilePath()) << "[Camera]\nFocalLength35mm=30\n";
  Start();
  Open(picture);
  Click(Tools->sbRefBall);
  Click(Tools->sbAreaSelect);
  MarkPolygon(c.Polygon);
  std::string rows;
  for (const auto& [row, text] : Diameters()) {
    Tools->BallTable().SetCell(1, row, text);
    rows += (rows.empty() ? "" : ",") + std::to_string(row) + "=" + text;
  }
  Click(Tools->sbAreaCalc);
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  const TMeasuredFigures window = WindowFigures();

  std::string polygon;
  for (const TPoint& p : c.Polygon) polygon += (polygon.empty() ? "" : " ") + std::to_string(p.X) + "," + std::to_string(p.Y);
  EXPECT_EQ(CliFigures({"area", QString::fromStdString(picture), "--polygon", QString::fromStdString(polygon),
                        "--diameters", QString::fromStdString(rows), "--unit", "mm"}),
            window);

  const std::string file = Folder + "/measurement.json";
  Main->SaveDialogHook = [file] { return file; };
  Main->SaveMeasurement1->trigger();
  Stop();
  Start();
  Main->OpenDialogHook = [file] { return file; };
  Main->OpenMeasurement1->trigger();
  WaitForRun();
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(WindowFigures(), window);
  EXPECT_EQ(CliFigures({"area", "--measurement", QString::fromStdString(file)}), window);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SameMeasurementEverywhere, ::testing::ValuesIn(kSameMeasurements),
                         [](const ::testing::TestParamInfo<TSameMeasurement>& info) { return info.param.Name; });

// ---------------------------------------------------------------- work kept

namespace {

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Closing or opening another picture with unsaved work asks; each answer
// does what it says, and the table survives a restart.
TEST_F(TPaletteTest, UnsavedWorkIsAskedForAndTheTableIsKept) {
  SquareMarkedOnBalls();
  Click(Tools->sbAreaCalc);
  ASSERT_EQ(Main->FResults.size(), 2u);
  ASSERT_TRUE(Main->MeasurementUnsaved() && Main->ResultsUnsaved());
  const std::string photo = Folder + "/balls.bmp";

  // Cancelled: the window stays; the first question names the measurement.
  Answers = {"Abbrechen"};
  Questions.clear();
  Main->Close1->trigger();
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0].Buttons, (std::vector<std::string>{"Speichern", "Verwerfen", "Abbrechen"}));
  EXPECT_EQ(Questions[0].Text.rfind("Messung von balls.bmp speichern?", 0), 0u) << Questions[0].Text;
  EXPECT_TRUE(Main->isVisible());
  // Another picture with the measurement unsaved: cancelled keeps it.
  Main->OpenDialogHook = [this] { return WriteScene("other.bmp", BallScene()); };
  Main->Open1->trigger();
  EXPECT_EQ(Questions.size(), 2u);
  EXPECT_EQ(Main->Session().PicturePath(), photo);

  // Saved: the save dialogs run (a dialog cancelled keeps the window open),
  // then the window closes with nothing left unsaved.
  Answers = {"Speichern"};
  DialogAnswer.clear();
  Main->Close1->trigger();
  EXPECT_TRUE(Main->isVisible());
  DialogAnswer = Folder + "/kept";
  Main->Close1->trigger();
  EXPECT_FALSE(Main->isVisible());
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Folder + "/kept.json")));
  EXPECT_FALSE(Main->MeasurementUnsaved());
  EXPECT_FALSE(Main->ResultsUnsaved());
  ASSERT_TRUE(Errors.empty()) << Errors.front();

  // Started again: the rows are back; "Zeilen löschen" removes the selected ones for good.
  const std::vector<TResultRow> rows = Main->FResults;
  Stop();
  Start();
  ASSERT_EQ(Main->FResults.size(), 2u);
  EXPECT_EQ(ResultsTabText(Main->FResults), ResultsTabText(rows));
  EXPECT_EQ(Main->Results->Table->rowCount(), 2);
  EXPECT_FALSE(Main->ResultsUnsaved());
  EXPECT_FALSE(Main->mnDeleteResults->isEnabled());
  Main->Results->Table->selectRow(0);
  ASSERT_TRUE(Main->mnDeleteResults->isEnabled());
  Main->mnDeleteResults->trigger();
  ASSERT_EQ(Main->FResults.size(), 1u);
  EXPECT_EQ(ResultsTabText(Main->FResults), ResultsTabText({rows[1]}));
  Main->Results->Table->selectRow(0);
  Main->mnDeleteResults->trigger();
  EXPECT_TRUE(Main->FResults.empty());
  EXPECT_EQ(Main->Results->Table->rowCount(), 0);
  Stop();
  Start();
  EXPECT_TRUE(Main->FResults.empty());
  EXPECT_TRUE(Errors.empty());
}

// Every save dialog asks before replacing, also for a name the extension
// was added to, and none writes over the open picture or another kind of file.
TEST_F(TPaletteTest, SaveDialogsAskBeforeReplacingAndKeepThePicture) {
  Start();
  OpenBalls();
  Click(Tools->sbRefBall);
  const std::string photo = Folder + "/balls.bmp";
  const std::string photoBytes = ReadFileBytes(photo);
  WriteScene("other.bmp", BallScene());
  const std::string other = Folder + "/other.bmp", otherBytes = ReadFileBytes(other);
  std::ofstream(Folder + "/old.json", std::ios::binary) << "{\"format\":\"korvella-measurement\"}";

  struct Case {
    QAction* action;
    std::string typed, written;  // written: the file the question names ("" none asked)
    const char* answer;
    bool refused;
  };
  const Case cases[] = {
      {Main->SaveAccu1, photo, "", "Ersetzen", true},          // the open picture
      {Main->SaveEdge1, Folder + "/old.json", "", "Ersetzen", true},  // a measurement
      {Main->Save1, photo, "", "Ersetzen", true},
      {Main->SaveMeasurement1, Folder + "/balls", "", "Ersetzen", false},  // new: balls.json
      {Main->SaveMeasurement1, photo, "", "Ersetzen", true},
      {Main->SaveMeasurement1, Folder + "/old", Folder + "/old.json", "Abbrechen", false},
      {Main->SaveMeasurement1, Folder + "/old", Folder + "/old.json", "Ersetzen", false},
      {Main->SaveAccu1, other, other, "Abbrechen", false},
      {Main->SaveAccu1, other, other, "Ersetzen", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action->text().toStdString() + " " + c.typed + " " + c.answer);
    const std::string before = ReadFileBytes(c.written.empty() ? c.typed : c.written);
    Questions.clear();
    Errors.clear();
    Answers = {c.answer};
    DialogAnswer = c.typed;
    c.action->trigger();
    EXPECT_EQ(Errors.size(), c.refused ? 1u : 0u);
    EXPECT_EQ(Questions.size(), c.written.empty() ? 0u : 1u);
    if (!c.written.empty()) {
      EXPECT_NE(Questions[0].Text.find(c.written), std::string::npos) << Questions[0].Text;
      EXPECT_EQ(ReadFileBytes(c.written) == before, std::string(c.answer) == "Abbrechen");
    }
  }
  EXPECT_EQ(ReadFileBytes(photo), photoBytes);
  EXPECT_TRUE(ReadFileBytes(Folder + "/balls.json").find("korvella-measurement") != std::string::npos);
  EXPECT_TRUE(QImage(QString::fromStdString(other)).size() == Main->Image2->Picture().Image().size());
  EXPECT_NE(ReadFileBytes(other), otherBytes);
}

// ---------------------------------------------------------------- numbers a user can trust

namespace {

// One picture detected and its diameters typed, then a second picture with
// other balls measured: marked before its detection, then detected,
// measured, and detected again.
struct TTrustScene {
  const char* Name;
  const char* First;                    // sample detected first
  std::vector<std::string> FirstTyped;  // for its accepted balls, in row order
  const char* Picture;                  // sample measured
  std::vector<TPoint> Polygon;
  std::vector<std::string> Typed;  // for the picture's accepted balls (the last one repeats)
  const char* Label;               // its area, '.' as the decimal separator
};

const TTrustScene kTrustScenes[] = {
    {"LeafThenBalls", "leaf.bmp", {"20", "16"}, "balls.bmp", {{300, 250}, {500, 250}, {500, 350}, {300, 350}},
     {"20"}, "8863.6365 qmm"},
    {"BallsThenLeaf", "balls.bmp", {"12", "13", "14", "15"}, "leaf.bmp", {{200, 120}, {420, 150}, {400, 320}, {220, 300}},
     {"20", "16"}, "15629.0276 qmm"},
};

std::string Sample(const char* name) { return std::string(std::getenv("KORVELLA_SOURCE_DIR")) + "/samples/" + name; }

// The polygon's vertices with the middle two swapped: a bow tie.
std::vector<TPoint> Crossed(std::vector<TPoint> polygon) {
  std::swap(polygon[1], polygon[2]);
  return polygon;
}

}  // namespace

class TrustedNumbers : public TPaletteTest, public ::testing::WithParamInterface<TTrustScene> {
 protected:
  void TypeDiameters(const std::vector<std::string>& texts) {
    size_t n = 0;
    for (int i = 0; i < Main->Session().Balls()->Count(); ++i)
      if ((*Main->Session().Balls())[i].IsBall) Tools->BallTable().SetCell(1, i + 1, texts[std::min(n++, texts.size() - 1)]);
  }
  std::string Hint() const { return Main->StatusLine->Hint->text().toStdString(); }
  // Right click on the polygon being marked, which must be refused.
  void ExpectRefused(const std::vector<TPoint>& vertices, const char* message) {
    Errors.clear();
    for (const TPoint& p : vertices) ClickPicture(Qt::LeftButton, p.X, p.Y);
    ClickPicture(Qt::RightButton, 0, 0);
    EXPECT_EQ(Errors, std::vector<std::string>{message});
    EXPECT_EQ(Main->Session().Triangles().Count(), 0);
    // Still open: its vertices can be taken back one by one or all at once.
    EXPECT_EQ(Main->FPolygonMarking.VerticesToTakeBack(), static_cast<int32_t>(vertices.size()));
    Main->mnRemoveVertex->trigger();
    EXPECT_EQ(Main->FPolygonMarking.PolyPoints.size(), vertices.size() - 1);
    Main->mnDropPolygon->trigger();
    EXPECT_TRUE(Main->FPolygonMarking.PolyPoints.empty());
  }
};

TEST_P(TrustedNumbers, AreaOnlyWithThisPicturesBallsAndTheTrueAreaAsHeadline) {
  const TTrustScene& c = GetParam();
  const std::string label = QString(c.Label).replace('.', DecimalSeparator()).toStdString();
  Start();
  Open(Sample(c.First));
  Click(Tools->sbRefBall);
  TypeDiameters(c.FirstTyped);

  // 1. A new picture has no balls until it is detected; marking goes on.
  Open(Sample(c.Picture));
  EXPECT_FALSE(Main->Session().Balls());
  EXPECT_FALSE(Tools->sgBalls->isVisible());
  EXPECT_EQ(Tools->sgBalls->rowCount(), 1);
  EXPECT_EQ(Column(1)[1], "");
  QApplication::setActiveWindow(Main.get());
  QTest::keyClick(Main.get(), Qt::Key_M, Qt::ControlModifier);  // "Flächenmarkierung" by its key
  ASSERT_TRUE(Tools->sbAreaSelect->isChecked());
  // 3. What encloses no single area is not closed and stays editable.
  ExpectRefused({c.Polygon[0], c.Polygon[1]}, kNoAreaPolygonMessage);
  ExpectRefused({c.Polygon[0], c.Polygon[1], c.Polygon[1]}, kNoAreaPolygonMessage);
  ExpectRefused(Crossed(c.Polygon), kCrossingPolygonMessage);
  Errors.clear();
  MarkPolygon(c.Polygon);
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(Main->Session().Triangles().Count(), static_cast<int>(c.Polygon.size()));
  EXPECT_FALSE(Tools->sbAreaCalc->isEnabled());
  EXPECT_FALSE(Main->SaveMeasurement1->isEnabled());
  EXPECT_EQ(Hint(), "Referenzkugelerkennung ausführen, dann Flächenermittlung");

  // The run gives every triangle closed before it the nearest ball it found.
  Click(Tools->sbRefBall);
  const TRefBalls& balls = *Main->Session().Balls();  // until the next run
  for (int t = 0; t < Main->Session().Triangles().Count(); ++t) {
    const TTriangle& tr = Main->Session().Triangles()[t];
    ASSERT_GE(tr.BallIndex, 0);
    ASSERT_TRUE(balls[tr.BallIndex].IsBall);
    for (int i = 0; i < balls.Count(); ++i)
      if (balls[i].IsBall)
        EXPECT_LE(PointDistance({tr.CX, tr.CY}, {balls[tr.BallIndex].X, balls[tr.BallIndex].Y}),
                  PointDistance({tr.CX, tr.CY}, {balls[i].X, balls[i].Y}));
  }
  EXPECT_TRUE(Tools->sbAreaCalc->isEnabled());
  EXPECT_TRUE(Main->SaveMeasurement1->isEnabled());
  TypeDiameters(c.Typed);
  Click(Tools->sbAreaCalc);
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(Tools->Label2->text().toStdString(), label);
  EXPECT_EQ(Hint().rfind("Fläche ermittelt", 0), 0u) << Hint();

  // 2. A second run finds the same balls: every typed diameter stays.
  const std::vector<std::string> typed = Column(1);
  Click(Tools->sbRefBall);
  EXPECT_EQ(Column(1), typed);
  EXPECT_EQ(Hint().find("Neue Kugelerkennung"), std::string::npos) << Hint();
  // A run that finds the first ball 10 pixels away: that row is new, the
  // others keep theirs, and the status bar names it.
  const auto detect = Main->DetectionRun;
  Main->DetectionRun = [detect](TDetectionTargets& targets, tLabelObjcts& objects, TRunObserver& observer,
                                const TScaleChoice& choice, TScaleReport* report) {
    detect(targets, objects, observer, choice, report);
    for (tLabelObs& object : objects)
      if (object.IsBall) {
        object.X += 10;
        break;
      }
  };
  Click(Tools->sbRefBall);
  int first = 0;
  while (!Main->Session().Balls()->Items(first).IsBall) ++first;
  const std::string row = std::to_string(first + 1);
  // Said as the run's outcome; the area shown is brought up to the new balls.
  const std::string outcome = Main->statusBar()->currentMessage().toStdString();
  EXPECT_EQ(outcome.rfind("Neue Kugelerkennung: Kugel " + row + " neu, Kugel " + row + " nicht wiedergefunden – ", 0), 0u)
      << outcome;
  std::vector<std::string> expected = typed;
  expected[static_cast<size_t>(first) + 1] = "5";
  EXPECT_EQ(Column(1), expected);
  Main->DetectionRun = detect;
  Click(Tools->sbRefBall);
  TypeDiameters(c.Typed);

  // 4. The corrected area under a heading that names it, at least as
  // prominent as the total; without one the line says what is missing.
  Click(Tools->sbAreaCalc);
  Click(Tools->sbAreaCalc);  // the same polygon again: one results row
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(Tools->Label2->text().toStdString(), label);
  EXPECT_TRUE(Tools->LabelTrue->isVisible());
  EXPECT_EQ(Tools->LabelTrue->text(), "Wahre Fläche (perspektivisch korrigiert)");
  EXPECT_TRUE(Tools->LabelTrueArea->font().bold());
  EXPECT_GE(Tools->LabelTrueArea->font().pixelSize(), Tools->Label2->font().pixelSize());
  EXPECT_GT(Tools->LabelTrueArea->y(), Tools->Label2->y());
  ASSERT_EQ(Main->FResults.size(), 2u);  // the region's row and the total's
  const QTableWidget* table = Main->Results->Table;
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Wahre Fläche (perspektivisch korrigiert)");
  EXPECT_EQ(table->item(1, 3)->text().toStdString() + " qmm", label);
  if (Main->FResults[1].Perspective) {
    EXPECT_EQ(Tools->LabelTrueArea->text().toStdString(),
              FormatFloat("#0.0000", Main->FResults[1].Perspective->Area) + " qmm");
    EXPECT_EQ(table->item(1, 2)->text(), Tools->LabelTrueArea->text().chopped(4));
  } else {
    EXPECT_EQ(Tools->LabelTrueArea->text(), "nicht verfügbar");
    EXPECT_EQ(table->item(1, 2)->text(), "");
    EXPECT_FALSE(Tools->Label3->text().isEmpty());
  }

  // 6. A focal length entered in the window is kept in the settings and
  // brings the area shown up to date, in the same results row.
  Main->FocalLength->AskHook = [](double current) {
    EXPECT_EQ(current, 0);
    return std::optional<double>(30);
  };
  Main->FocalLength->mnFocalLength->trigger();
  EXPECT_EQ(ReadSettings().FocalLength35, 30);
  EXPECT_EQ(Tools->Label3->text().indexOf("braucht die Brennweite"), -1) << Tools->Label3->text().toStdString();
  EXPECT_EQ(Main->FResults.size(), 2u);
  Main->FocalLength->AskHook = [](double current) {
    EXPECT_EQ(current, 30);
    return std::optional<double>(0);  // none again
  };
  Main->FocalLength->mnFocalLength->trigger();
  const TSettings settings = ReadSettings();
  EXPECT_EQ(settings.FocalLength35, 0);
  EXPECT_TRUE(settings.FocalLengthFault.empty());
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

INSTANTIATE_TEST_SUITE_P(Samples, TrustedNumbers, ::testing::ValuesIn(kTrustScenes),
                         [](const ::testing::TestParamInfo<TTrustScene>& info) { return info.param.Name; });
