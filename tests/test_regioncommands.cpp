// The window's regions: "Flächen automatisch finden" on a leaf sheet, the
// outline by a click, and the list "Flächen" with its names and deletion.
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>

#include "UiFixture.h"
#include "json/JsonText.h"
#include "platform/NumberText.h"
#include "regions/FindRegions.h"
#include "regions/GrowRegion.h"
#include "regions/RegionFigures.h"
#include "regions/RegionMeasure.h"
#include "tools/synthetic/LeafSheet.h"
#include "results/ResultRow.h"
#include "ui/RegionCommands.h"
#include "ui/GridBallTable.h"
#include "ui/RegionsDock.h"
#include "ui/ResultsDock.h"
#include "ui/StatusLine.h"

namespace {

class RegionCommandsTest : public TUiTest {
 protected:
  // A leaf sheet opened and its balls detected, the list at hand.
  void OpenSheet() {
    Sheet = LeafSheet(1000, 750, 3);
    TBitmap picture;
    RenderLeafSheet(Sheet, picture);
    const std::string path = Folder + "/sheet.bmp";
    picture.SaveToFile(path);
    Start();
    Open(path);
    Click(Tools->sbRefBall);
    ASSERT_TRUE(Main->Session().HasAcceptedBall());
    Regions = Main->RegionCommands;
  }
  TMeasurementSession& Session() { return Main->Session(); }
  QTableWidget& List() { return *Regions->Dock->Table; }
  std::string TotalLabel() { return FormatFloat("#0.0000", Session().Total()) + " qmm"; }

  TLeafSheet Sheet;
  TRegionCommands* Regions = nullptr;
};

}  // namespace

// Every leaf becomes a region as if its outline had been clicked: the list
// has a row for each, the total label sums them, and each region's area is
// the one its outline gives on its own.
TEST_F(RegionCommandsTest, FindRegionsMeasuresEveryLeaf) {
  OpenSheet();
  ASSERT_TRUE(Regions->FindRegions->isEnabled());
  Regions->FindRegions->trigger();
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  ASSERT_EQ(Session().RegionCount(), Sheet.Leaves.size());
  EXPECT_EQ(List().rowCount(), static_cast<int>(Sheet.Leaves.size()));
  EXPECT_TRUE(Regions->Dock->isVisible());
  EXPECT_EQ(Tools->Label2->text().toStdString(), TotalLabel());

  const TRegionsFound found = FindRegions(Session().UnmarkedPicture(), *Session().Balls(), {TRegionClass::Auto, 0, true});
  const std::vector<TRegionResult> regions = Session().Regions();
  double sum = 0;
  for (size_t k = 0; k < regions.size(); ++k) {
    const double own = MeasureRegion(found.Regions[k], *Session().Balls(), nullptr).Area;
    EXPECT_NEAR(regions[k].Area, own, 1e-12 * own);
    EXPECT_EQ(List().item(static_cast<int>(k), 1)->text().toStdString(), "Fläche " + std::to_string(k + 1));
    EXPECT_EQ(List().item(static_cast<int>(k), 2)->text().toStdString(), FormatFloat("#0.0000", regions[k].Area) + " qmm");
    const TShapeFigures shape = PolygonFigures(regions[k].Polygon, regions[k].Area);
    EXPECT_EQ(List().item(static_cast<int>(k), 5)->text().toStdString(), FormatFloat("#0.00", shape.Length) + " mm");
    EXPECT_GT(shape.Length, shape.Width);
    sum += regions[k].Area;
  }
  EXPECT_EQ(sum, Session().Total());

  // A name typed into the list belongs to its region; taking a region out
  // moves the later ones up and updates the total.
  List().item(2, 1)->setText("Blatt drei");
  EXPECT_EQ(Session().RegionNames().at(2), "Blatt drei");
  const double without = Session().Total() - regions[1].Area;
  List().selectRow(1);
  Regions->Dock->DeleteAction->trigger();
  ASSERT_EQ(Session().RegionCount(), Sheet.Leaves.size() - 1);
  EXPECT_EQ(List().item(1, 1)->text(), "Blatt drei");
  EXPECT_NEAR(Session().Total(), without, 1e-9 * without);
  EXPECT_EQ(Tools->Label2->text().toStdString(), TotalLabel());
}

// A click inside a leaf grows its outline with the tolerance its
// neighbourhood and surroundings give; a right click closes it as a clicked polygon.
TEST_F(RegionCommandsTest, OutlineByAClickClosesTheGrownRegion) {
  OpenSheet();
  Regions->OutlineTool->trigger();
  ASSERT_TRUE(Regions->OutlineTool->isChecked());
  double cx = 0, cy = 0;
  for (const TPoint& p : Sheet.Leaves[0]) {
    cx += p.X / 2.0 / Sheet.Leaves[0].size();
    cy += p.Y / 2.0 / Sheet.Leaves[0].size();
  }
  // The pixel under the click, at whatever zoom the picture is shown
  const QPoint at = Main->Image1->PictureToWidget(QPointF(cx + 0.5, cy + 0.5)).toPoint();
  const QPoint pixel = Main->Image1->PixelAt(at);
  const TPoint seed{pixel.x(), pixel.y()};
  QTest::mouseClick(Main->Image1, Qt::LeftButton, {}, at);
  const int tolerance = DefaultTolerance(Session().UnmarkedPicture(), *Session().Balls(), seed);
  EXPECT_EQ(Regions->Dock->Tolerance->value(), tolerance);
  const TRegionOutline grown = GrowRegion(Session().UnmarkedPicture(), *Session().Balls(), seed, tolerance, true);
  ASSERT_FALSE(grown.Empty());
  EXPECT_EQ(Regions->GrownOutline(), grown.Outline);
  EXPECT_EQ(Session().RegionCount(), 0u);  // nothing closed yet

  // A tighter tolerance, watched live, then the right click
  Regions->Dock->Tolerance->setValue(tolerance / 2);
  const TRegionOutline tighter = GrowRegion(Session().UnmarkedPicture(), *Session().Balls(), seed, tolerance / 2, true);
  EXPECT_EQ(Regions->GrownOutline(), tighter.Outline);
  QTest::mouseClick(Main->Image1, Qt::RightButton, {}, at);
  ASSERT_EQ(Session().RegionCount(), 1u);
  EXPECT_EQ(Session().Triangles().FanPolygons().front(), tighter.Outline);
  EXPECT_TRUE(Regions->GrownOutline().empty());
  EXPECT_TRUE(Tools->sbAreaCalc->isEnabled());
  Click(Tools->sbAreaCalc);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(List().rowCount(), 1);
  EXPECT_EQ(List().item(0, 2)->text().toStdString(), TotalLabel());
}

// "Strecke": two clicks, the real length between them at the scale of the
// ball nearest the line's middle.
TEST_F(RegionCommandsTest, LengthOfTwoClicks) {
  OpenSheet();
  Regions->LengthTool->trigger();
  ASSERT_TRUE(Regions->LengthTool->isChecked());
  const QPoint a = Main->Image1->PictureToWidget(QPointF(100.5, 100.5)).toPoint();
  const QPoint b = Main->Image1->PictureToWidget(QPointF(300.5, 250.5)).toPoint();
  QTest::mouseClick(Main->Image1, Qt::LeftButton, {}, a);
  EXPECT_TRUE(Regions->Dock->LengthLabel->text().isEmpty());
  QTest::mouseClick(Main->Image1, Qt::LeftButton, {}, b);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  const QPoint pa = Main->Image1->PixelAt(a), pb = Main->Image1->PixelAt(b);
  const TMeasurementSession::TLength length =
      Session().MeasureLength({pa.x(), pa.y()}, {pb.x(), pb.y()}, 0);
  EXPECT_EQ(Regions->Dock->LengthLabel->text().toStdString(),
            "Strecke: " + FormatFloat("#0.0000", length.Length) + " mm (Kugel " + std::to_string(length.Ball + 1) + ")");
  EXPECT_EQ(Session().RegionCount(), 0u);  // no vertex was set
}

// "Ergebnisse" after "Flächen automatisch finden": a row per leaf, then the
// total row; the leaves' areas add up to the total the label shows, a name
// typed into the list reaches its row, and measuring again updates the rows.
TEST_F(RegionCommandsTest, ResultRowsPerRegionAndTheTotal) {
  OpenSheet();
  Regions->FindRegions->trigger();
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  const size_t leaves = Session().RegionCount();
  ASSERT_GE(leaves, 2u);
  const std::vector<TResultRow>& rows = Main->FResults;
  ASSERT_EQ(rows.size(), leaves + 1);
  const QTableWidget& table = *Main->Results->Table;
  EXPECT_EQ(table.rowCount(), static_cast<int>(leaves + 1));
  double sum = 0;
  for (size_t k = 0; k < leaves; ++k) {
    EXPECT_EQ(rows[k].Region, static_cast<int32_t>(k + 1));
    EXPECT_EQ(table.item(static_cast<int>(k), 10)->text().toStdString(), std::to_string(k + 1));
    EXPECT_EQ(table.item(static_cast<int>(k), 11)->text().toStdString(), "Fläche " + std::to_string(k + 1));
    EXPECT_GT(rows[k].Perimeter.value_or(0), 0);
    sum += rows[k].Area;
  }
  EXPECT_EQ(sum, rows.back().Area);
  EXPECT_EQ(rows.back().Area, Session().Total());
  EXPECT_EQ(table.item(static_cast<int>(leaves), 3)->text() + " qmm", Tools->Label2->text());
  EXPECT_EQ(table.item(static_cast<int>(leaves), 11)->text(), "Gesamt");

  List().item(1, 1)->setText("Blatt zwei");
  EXPECT_EQ(rows[1].Name, "Blatt zwei");
  EXPECT_EQ(table.item(1, 11)->text(), "Blatt zwei");
  Click(Tools->sbAreaCalc);
  ASSERT_EQ(rows.size(), leaves + 1);
  EXPECT_EQ(rows[1].Name, "Blatt zwei");
  EXPECT_EQ(rows.back().Area, Session().Total());
}

namespace {

// A picture scaled by a line: its ends, its real length, a rectangle
// measured by it, and whether the balls were detected first.
struct TLineScaleCase {
  const char* Name;
  bool Balls;
  TPoint From, To;
  double Length;
  std::vector<TPoint> Rectangle;
  double Area;  // mm²
};

const TLineScaleCase kLineScaleCases[] = {
    // 400 px = 50 mm: 200 x 100 px are 25 x 12.5 mm
    {"BallsFoundLineWins", true, {50, 40}, {450, 40}, 50, {{200, 150}, {400, 150}, {400, 250}, {200, 250}}, 312.5},
    // 320 px = 80 mm, no detection at all: 100 x 60 px are 25 x 15 mm
    {"NoDetection", false, {20, 10}, {20, 330}, 80, {{100, 100}, {200, 100}, {200, 160}, {100, 160}}, 375},
    // 400 px on the slant = 100 mm: 40 x 40 px are 10 x 10 mm
    {"Slanted", false, {12, 9}, {252, 329}, 100, {{60, 60}, {100, 60}, {100, 100}, {60, 100}}, 100},
};

}  // namespace

// "Maßstab aus Strecke setzen…": two clicks over a known length scale the
// picture in place of the balls; the rectangle's area is the one that
// scale gives, every result says which scale it used, and the command
// line's --scale gives the very same number.
TEST_F(RegionCommandsTest, LineScaleInTheWindowAndOnTheCommandLine) {
  for (const TLineScaleCase& c : kLineScaleCases) {
    SCOPED_TRACE(c.Name);
    std::string path;
    if (c.Balls) {
      OpenSheet();
      path = Folder + "/sheet.bmp";
    } else {
      TBitmap picture;
      picture.SetSize(1200, 900);
      picture.Canvas().PenColor = picture.Canvas().BrushColor = clSilver;
      picture.Canvas().Rectangle(0, 0, 1200, 900);
      path = Folder + "/ruler.bmp";
      picture.SaveToFile(path);
      Start();
      Open(path);
      Regions = Main->RegionCommands;
    }
    Main->mnZoom100->trigger();
    ASSERT_TRUE(Regions->ScaleTool->isEnabled());
    EXPECT_FALSE(Regions->ClearScale->isEnabled());
    Regions->ScaleTool->trigger();
    double asked = 0;
    Regions->AskLengthHook = [&](double pixels, const std::string& unit) {
      asked = pixels;
      EXPECT_EQ(unit, "mm");
      return std::optional<double>(c.Length);
    };
    for (const TPoint& p : {c.From, c.To}) ClickPicture(Qt::LeftButton, p.X, p.Y);
    ASSERT_TRUE(Session().LineScale());
    EXPECT_EQ(Session().LineScale()->Pixels(), std::hypot(c.To.X - c.From.X, c.To.Y - c.From.Y));
    EXPECT_EQ(asked, Session().LineScale()->Pixels());
    EXPECT_FALSE(Regions->ScaleTool->isChecked());
    EXPECT_TRUE(Regions->ClearScale->isEnabled());
    const std::string scale = "Maßstab: Strecke " + FloatToStr(c.Length) + " mm = " +
                              FormatFloat("#0.0", Session().LineScale()->Pixels()) + " px";
    // "Strecke" over the same line gives its length back
    Regions->LengthTool->trigger();
    for (const TPoint& p : {c.From, c.To}) ClickPicture(Qt::LeftButton, p.X, p.Y);
    EXPECT_EQ(Regions->Dock->LengthLabel->text().toStdString(),
              "Strecke: " + FormatFloat("#0.0000", c.Length) + " mm (" + scale + ")");
    Regions->LengthTool->trigger();

    // A detection that finds the balls again keeps the line's scale
    if (c.Balls) {
      Click(Tools->sbRefBall);
      ASSERT_TRUE(Session().HasAcceptedBall());
      EXPECT_TRUE(Session().LineScale());
    }
    const size_t rowsBefore = Main->FResults.size();
    Click(Tools->sbAreaSelect);
    for (const TPoint& p : c.Rectangle) ClickPicture(Qt::LeftButton, p.X, p.Y);
    ClickPicture(Qt::RightButton, 0, 0);
    ASSERT_TRUE(Tools->sbAreaCalc->isEnabled());
    Click(Tools->sbAreaCalc);
    ASSERT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_NEAR(Session().Total(), c.Area, 1e-9 * c.Area);
    EXPECT_EQ(Tools->Label2->text().toStdString(), FormatFloat("#0.0000", Session().Total()) + " qmm");
    double perimeter = 0;  // of the rectangle, in pixels
    for (size_t i = 0; i < c.Rectangle.size(); ++i) {
      const TPoint a = c.Rectangle[i], b = c.Rectangle[(i + 1) % c.Rectangle.size()];
      perimeter += std::abs(b.X - a.X) + std::abs(b.Y - a.Y);
    }
    EXPECT_NEAR(Session().Regions().at(0).Perimeter, perimeter * c.Length / Session().LineScale()->Pixels(), 1e-9);
    EXPECT_EQ(Tools->LabelTrueArea->text(), "nicht verfügbar");
    EXPECT_EQ(Tools->Label3->text().toStdString().rfind(scale, 0), 0u) << Tools->Label3->text().toStdString();
    const std::string hint = Main->StatusLine->Hint->text().toStdString();
    EXPECT_EQ(hint.rfind(scale + (c.Balls ? " (statt der Kugeln)" : ""), 0), 0u) << hint;
    // The table kept from the cases before, then this one's region and total
    ASSERT_EQ(Main->FResults.size(), rowsBefore + 2);
    for (size_t r = rowsBefore; r < Main->FResults.size(); ++r) {
      const TResultRow& row = Main->FResults[r];
      EXPECT_EQ(row.LineScale, (TResultLineScale{c.Length, Session().LineScale()->Pixels()}));
      EXPECT_EQ(ResultFields(row, DecimalSeparator()).back(), scale.substr(std::string("Maßstab: ").size()));
      EXPECT_FALSE(row.Perspective);
    }

    // The command line, with the points the clicks set
    const TLineScale& line = *Session().LineScale();
    const std::vector<std::vector<TPoint>> polygons = Session().Triangles().FanPolygons();
    ASSERT_EQ(polygons.size(), 1u);
    std::string polygon;
    for (const TPoint& p : polygons.front())
      polygon += std::to_string(p.X) + "," + std::to_string(p.Y) + " ";
    const std::string scaleArg = std::to_string(line.A.X) + "," + std::to_string(line.A.Y) + " " +
                                 std::to_string(line.B.X) + "," + std::to_string(line.B.Y) + "=" + Double17(c.Length);
    QProcess cli;
    cli.start(QString::fromLocal8Bit(std::getenv("KORVELLA_BINARY_DIR")) + "/korvella-cli",
              {"area", QString::fromStdString(path), "--polygon", QString::fromStdString(polygon), "--scale",
               QString::fromStdString(scaleArg), "--unit", "mm", "--json"});
    ASSERT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    EXPECT_EQ(o["total"].toDouble(), Session().Total());
    EXPECT_EQ(o["scale"].toObject()["source"].toString(), "line");
    EXPECT_EQ(o["scale"].toObject()["pixels"].toDouble(), line.Pixels());

    // Not kept in a measurement file, which could not give it back
    EXPECT_THROW(Main->SaveMeasurement(Folder + "/m.json"), EKorvellaError);

    // Taken away again: the balls, where there are any, scale the area;
    // without them no area is shown
    Regions->ClearScale->trigger();
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_FALSE(Session().LineScale());
    EXPECT_EQ(Tools->sbAreaCalc->isEnabled(), c.Balls);
    EXPECT_EQ(Tools->Label2->isVisible(), c.Balls);
    // Set again, then another picture opened: that one has no line scale
    Regions->ScaleTool->trigger();
    for (const TPoint& p : {c.From, c.To}) ClickPicture(Qt::LeftButton, p.X, p.Y);
    ASSERT_TRUE(Session().LineScale());
    Open(path);
    EXPECT_FALSE(Session().LineScale());
    EXPECT_FALSE(Regions->ClearScale->isEnabled());
    Stop();
    Errors.clear();
  }
}
