// The window's regions: "Flächen automatisch finden" on a leaf sheet, the
// outline by a click, and the list "Flächen" with its names and deletion.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>

#include "UiFixture.h"
#include "platform/NumberText.h"
#include "regions/FindRegions.h"
#include "regions/GrowRegion.h"
#include "regions/RegionMeasure.h"
#include "tools/synthetic/LeafSheet.h"
#include "ui/RegionCommands.h"
#include "ui/GridBallTable.h"
#include "ui/RegionsDock.h"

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
      Session().MeasureLength({pa.x(), pa.y()}, {pb.x(), pb.y()}, Tools->BallTable(), 0);
  EXPECT_EQ(Regions->Dock->LengthLabel->text().toStdString(),
            "Strecke: " + FormatFloat("#0.0000", length.Length) + " mm (Kugel " + std::to_string(length.Ball + 1) + ")");
  EXPECT_EQ(Session().RegionCount(), 0u);  // no vertex was set
}
