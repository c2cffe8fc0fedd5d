// "Ansicht" → "Kugelsuche" in the real window: the choice, its setting, and
// what a run at other scales shows.
#include <QMenu>

#include "UiFixture.h"
#include "measurementfile/MeasurementFile.h"
#include "ui/GridBallTable.h"
#include "ui/ScaleSearchMenu.h"
#include "ui/StatusLine.h"

namespace {

class TScaleSearchMenuTest : public TUiTest {
 protected:
  // Two balls of 150 px on a 1200 x 800 photo: too large for the halved picture.
  std::string LargeBalls() { return WriteScene("large.bmp", BallSizesScene(1200, 800, {150, 150}, 41)); }
  std::string NoBalls() { return WriteScene("none.bmp", BallSizesScene(600, 400, {}, 43)); }
  int AcceptedBalls() const {
    int n = 0;
    for (const tLabelObs& o : Main->Session().Objects()) n += o.IsBall ? 1 : 0;
    return n;
  }
  std::string Hint() const { return Main->StatusLine->Hint->text().toStdString(); }
  std::string Report() const { return Main->Memo2->toPlainText().toStdString(); }
};

}  // namespace

TEST_F(TScaleSearchMenuTest, TheChoiceIsKeptInTheSettings) {
  Start();
  EXPECT_TRUE(Main->ScaleSearch->mnAutomatic->isChecked());
  EXPECT_FALSE(Main->ScaleSearch->mnAsBefore->isChecked());
  EXPECT_EQ(Main->ScaleSearch->mnScaleSearch->title().toStdString(), "Kugelsuche");
  Main->ScaleSearch->mnAsBefore->trigger();
  EXPECT_FALSE(Main->ScaleSearch->Automatic());
  EXPECT_EQ(ReadIniInteger("Detection", "ScaleSearch", -1), 0);
  Stop();
  Start();
  EXPECT_TRUE(Main->ScaleSearch->mnAsBefore->isChecked());
  Main->ScaleSearch->mnAutomatic->trigger();
  EXPECT_EQ(ReadIniInteger("Detection", "ScaleSearch", -1), 1);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TScaleSearchMenuTest, LargeBallsAreFoundMarkedAndNamedOnTheReportPage) {
  Start();
  Open(LargeBalls());
  Click(Tools->sbRefBall);
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(AcceptedBalls(), 2);
  ASSERT_TRUE(Main->Session().Balls());
  EXPECT_EQ(Main->Session().Balls()->Count(), static_cast<int>(Main->Session().Objects().size()) - 1);
  const tLabelObs& last = Main->Session().Objects().back();
  EXPECT_TRUE(last.IsBall);
  EXPECT_EQ(Main->Image1->Picture().Canvas().GetPixel(last.Border[0].X, last.Border[0].Y), clLime);
  EXPECT_NE(Report().find("Kugelsuche: Kugeln gefunden bei Verkleinerung "), std::string::npos) << Report();
  EXPECT_EQ(Hint().rfind("2 Referenzkugeln akzeptiert", 0), 0u) << Hint();

  // As before: the halved picture alone finds neither, and says nothing more.
  Main->ScaleSearch->mnAsBefore->trigger();
  Main->Memo2->clear();
  Click(Tools->sbRefBall);
  EXPECT_EQ(AcceptedBalls(), 0);
  EXPECT_EQ(Report().find("Kugelsuche"), std::string::npos);
  // The status bar names the balls the earlier run found and this one lost.
  EXPECT_EQ(Hint(), "Neue Kugelerkennung: Kugel 1 nicht wiedergefunden, Kugel 2 nicht wiedergefunden – "
                    "Keine Referenzkugel akzeptiert");
}

TEST_F(TScaleSearchMenuTest, WithoutABallTheWindowNamesTheRangeSearched) {
  Start();
  Open(NoBalls());
  Click(Tools->sbRefBall);
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(AcceptedBalls(), 0);
  const std::string message = "Keine Referenzkugel gefunden (gesucht: Durchmesser 20–1000 px).";
  EXPECT_EQ(Hint().rfind(message, 0), 0u) << Hint();
  EXPECT_NE(Report().find(message), std::string::npos) << Report();
}

// A measurement saved from the halved picture's balls alone, as every
// version before the scale search saved it, opens under "automatisch" with
// those balls: the same rows, diameters and total as under "nur halbiertes Bild (wie bisher)".
TEST_F(TScaleSearchMenuTest, MeasurementOfTheHalvedRunAloneOpensWithItsBalls) {
  TSyntheticScene scene;
  scene.Width = 1280;
  scene.Height = 720;
  scene.Seed = 21;
  scene.Balls = {{161, 141, 30}, {641, 141, 30}, {401, 481, 30}, {1041, 461, 120}};  // the last: too large
  const std::string picture = WriteScene("mixed.bmp", scene);
  Start();
  Main->ScaleSearch->mnAsBefore->trigger();
  Open(picture);
  Click(Tools->sbRefBall);
  ASSERT_TRUE(Main->Session().Balls());
  const int rows = Main->Session().Balls()->Count();
  TMeasurement m;
  m.Picture = "mixed.bmp";
  m.Unit = "mm";
  m.Diameters.assign(static_cast<size_t>(rows), 12.0);
  m.Polygons = {{{440, 120}, {600, 120}, {600, 170}, {440, 170}}};  // nearest the large ball
  const std::string file = Folder + "/halved-run.json";
  WriteMeasurementFile(file, m);
  Main->OpenDialogHook = [file] { return file; };

  struct Opened {
    int balls;
    std::vector<std::string> diameters;
    double total;
    QImage picture;  // as shown, balls and regions drawn
  };
  const auto open = [&] {
    Main->OpenMeasurement1->trigger();
    WaitForRun();
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    return Opened{Main->Session().Balls()->Count(), Tools->BallTable().Column(1), Main->Session().Total(),
                  Main->Image1->Picture().Image().copy()};
  };
  const Opened asBefore = open();
  Main->ScaleSearch->mnAutomatic->trigger();
  const Opened automatic = open();
  EXPECT_EQ(automatic.balls, rows);
  EXPECT_EQ(automatic.diameters, asBefore.diameters);
  EXPECT_EQ(automatic.total, asBefore.total);
  EXPECT_GT(asBefore.total, 0);
  // The search itself finds the large ball too; its outline, drawn when
  // the measurement was opened, went again with its entry.
  Click(Tools->sbRefBall);
  EXPECT_EQ(Main->Session().Balls()->Count(), rows + 1);
  const tLabelObs& large = Main->Session().Objects().back();
  ASSERT_FALSE(large.Border.empty());
  for (const TPoint& p : large.Border)  // its lower half, away from the region's lime frame
    if (p.Y > large.Y) EXPECT_NE(automatic.picture.pixel(p.X, p.Y), qRgb(0, 255, 0));
}
