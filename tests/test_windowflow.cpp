// The window as a user goes through it: which tool is on and what the status
// bar says, the questions before work is lost, and how the fans are drawn.
#include <QAction>
#include <QFileInfo>
#include <QStatusBar>
#include <fstream>

#include "UiFixture.h"
#include "platform/NumberText.h"
#include "settings/Utils.h"
#include "tools/synthetic/CameraPhoto.h"
#include "ui/FanViewMenu.h"
#include "ui/RegionCommands.h"
#include "ui/StatusLine.h"

namespace {

// Two bright balls and a leaf between them; the halved picture is 400 x 300.
TSyntheticScene LeafScene() {
  TSyntheticScene scene;
  scene.Width = 800;
  scene.Height = 600;
  scene.Seed = 5;
  scene.Balls = {{150, 150, 30}, {650, 450, 30}};
  scene.Region = LeafPolygon(400, 300, 180, 90, 12);
  return scene;
}

// A square of 60 x 60 picture pixels on the leaf's middle.
const std::vector<TPoint> kSquare = {{170, 120}, {230, 120}, {230, 180}, {170, 180}};

class WindowFlowTest : public TUiTest {
 protected:
  // The leaf picture opened and its balls detected.
  void OpenDetected(const std::string& name = "leaf.bmp") {
    Open(WriteScene(name, LeafScene()));
    Click(Tools->sbRefBall);
    ASSERT_TRUE(Main->Session().HasAcceptedBall());
  }
  void MarkSquare() {
    for (const TPoint& p : kSquare) ClickPicture(Qt::LeftButton, p.X, p.Y);
    ClickPicture(Qt::RightButton, 0, 0);
  }
  int AcceptedBalls() const {
    int accepted = 0;
    for (int i = 0; i < Main->Session().Balls()->Count(); ++i) accepted += Main->Session().Balls()->Items(i).IsBall;
    return accepted;
  }
  std::string Hint() const { return Main->StatusLine->Hint->text().toStdString(); }
  std::string Message() const { return Main->statusBar()->currentMessage().toStdString(); }
  TColor Pixel(TPoint p) const { return Main->Image1->Picture().Canvas().GetPixel(p.X, p.Y); }
};

}  // namespace

// The detection's outcome shows over the hint whatever tool is on; a tool's
// hint shows while that tool is on and no longer.
TEST_F(WindowFlowTest, StatusBarSaysWhatTheDetectionFoundAndWhichToolIsOn) {
  Start();
  Open(WriteScene("leaf.bmp", LeafScene()));
  Click(Tools->sbAreaSelect);
  const std::string marking = "Eckpunkte mit Linksklick setzen, Rechtsklick schließt das Polygon";
  EXPECT_EQ(Hint(), marking);
  Click(Tools->sbRefBall);
  EXPECT_EQ(Message(), AcceptedBallsText(AcceptedBalls()).toStdString());
  EXPECT_EQ(Hint(), marking);  // back when the outcome times out

  // A run that finds nothing says why, also while marking is on.
  TSyntheticScene plain = LeafScene();
  plain.Balls.clear();
  Open(WriteScene("plain.bmp", plain));
  Click(Tools->sbRefBall);
  EXPECT_EQ(Message().rfind("Keine Referenzkugel gefunden", 0), 0u) << Message();
  Main->statusBar()->clearMessage();

  // "Umriss automatisch": its hint while it is on, gone when it is off.
  Open(WriteScene("leaf.bmp", LeafScene()));
  Click(Tools->sbRefBall);
  if (Tools->sbAreaSelect->isChecked()) Click(Tools->sbAreaSelect);
  QAction* outline = Main->RegionCommands->OutlineTool;
  outline->trigger();
  ASSERT_TRUE(outline->isChecked());
  EXPECT_EQ(Hint().rfind("Umriss automatisch: ", 0), 0u) << Hint();
  Click(Tools->sbRefBall);
  EXPECT_EQ(Message(), AcceptedBallsText(AcceptedBalls()).toStdString());
  EXPECT_EQ(Hint().rfind("Umriss automatisch: ", 0), 0u) << Hint();
  outline->trigger();
  EXPECT_EQ(Hint().find("Umriss"), std::string::npos) << Hint();
  // "Strecke" likewise.
  Main->RegionCommands->LengthTool->trigger();
  EXPECT_EQ(Hint().rfind("Strecke: ", 0), 0u) << Hint();
  Main->RegionCommands->LengthTool->trigger();
  EXPECT_EQ(Hint().find("Strecke"), std::string::npos) << Hint();
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// At closing, one question for each thing that would be lost, each naming
// what it saves; the save dialogs say what they save; a measurement that
// cannot be saved is offered no "Speichern".
TEST_F(WindowFlowTest, QuestionsNameWhatTheySave) {
  Start();
  OpenDetected();
  Click(Tools->sbAreaSelect);
  MarkSquare();
  Click(Tools->sbAreaCalc);
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  const size_t rows = Main->FResults.size();
  ASSERT_GT(rows, 0u);

  // Cancelled at the first question: the window stays.
  Answers = {"Abbrechen"};
  Main->Close1->trigger();
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0].Text.rfind("Messung von leaf.bmp speichern?", 0), 0u) << Questions[0].Text;
  EXPECT_EQ(Questions[0].Buttons, (std::vector<std::string>{"Speichern", "Verwerfen", "Abbrechen"}));
  EXPECT_TRUE(Main->isVisible());

  // The measurement kept, the results table as CSV kept: each in its own
  // question and its own dialog, titled with what it saves.
  Questions.clear();
  Answers = {"Speichern"};
  DialogAnswer = Folder + "/kept";
  Dialogs.clear();
  Main->Close1->trigger();
  ASSERT_EQ(Questions.size(), 2u);
  EXPECT_EQ(Questions[1].Text.rfind("Ergebnistabelle (" + std::to_string(rows) + " Zeilen) als CSV speichern?", 0),
            0u)
      << Questions[1].Text;
  EXPECT_EQ(Questions[1].Buttons, (std::vector<std::string>{"Speichern", "Nicht speichern", "Abbrechen"}));
  ASSERT_EQ(Dialogs.size(), 2u);
  EXPECT_EQ(Dialogs[0].Title, "Messung von leaf.bmp speichern");
  EXPECT_EQ(Dialogs[1].Title, "Ergebnistabelle als CSV speichern");
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Folder + "/kept.json")));
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Folder + "/kept.csv")));
  EXPECT_FALSE(Main->isVisible());
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  Stop();

  // A line scale cannot go into a measurement file: no "Speichern", and why.
  Start();
  OpenDetected("scaled.bmp");
  Main->RegionCommands->AskLengthHook = [](double, const std::string&) { return std::optional<double>(50); };
  Main->RegionCommands->ScaleTool->trigger();
  ClickPicture(Qt::LeftButton, 20, 280);
  ClickPicture(Qt::LeftButton, 220, 280);
  ASSERT_TRUE(Main->Session().LineScale());
  EXPECT_FALSE(Main->SaveMeasurement1->isEnabled());
  Questions.clear();
  Answers = {"Abbrechen"};
  Main->Close1->trigger();
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0].Buttons, (std::vector<std::string>{"Verwerfen", "Abbrechen"}));
  EXPECT_NE(Questions[0].Text.find("Maßstab aus einer Strecke"), std::string::npos) << Questions[0].Text;
  EXPECT_TRUE(Main->isVisible());
  Answers = {"Verwerfen", "Nicht speichern"};
  Main->Close1->trigger();
  EXPECT_FALSE(Main->isVisible());
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// "Fächer halbdurchsichtig" lets the picture show through the fan, "Linien zu
// den Kugeln" leaves out the area command's lines; both are kept for the
// next start, and unset the fan is drawn as it always was.
TEST_F(WindowFlowTest, SeeThroughFansAndBallLinesAreChosenAndKept) {
  Start();
  EXPECT_FALSE(Main->FanView->SeeThrough());
  EXPECT_TRUE(Main->FanView->BallLines());
  OpenDetected();
  const TPoint inside{200, 125};  // in the square, off its spokes and centroids
  const TColor unmarked = Pixel(inside);
  Click(Tools->sbAreaSelect);
  MarkSquare();
  EXPECT_EQ(Pixel(inside), clBlue);

  Main->FanView->mnSeeThrough->trigger();
  EXPECT_EQ(ReadIniInteger("View", "SeeThroughFans", 0), 1);
  const TColor blended = Pixel(inside);
  EXPECT_NE(blended, clBlue);
  EXPECT_NE(blended, unmarked);
  EXPECT_GT(blended.B, unmarked.B);  // blue over the leaf

  // The lines from each triangle's centroid to its ball go and come back;
  // the area stays shown.
  Click(Tools->sbAreaCalc);
  const QImage withLines = Main->Image1->Picture().Image().copy();
  Main->FanView->mnBallLines->trigger();
  EXPECT_EQ(ReadIniInteger("View", "BallLines", 1), 0);
  EXPECT_NE(Main->Image1->Picture().Image(), withLines);
  EXPECT_TRUE(Tools->Label2->isVisible());
  Main->FanView->mnBallLines->trigger();
  EXPECT_EQ(Main->Image1->Picture().Image(), withLines);
  Main->FanView->mnBallLines->trigger();
  Stop();

  // Kept: the next start draws see-through fans without lines.
  Start();
  EXPECT_TRUE(Main->FanView->SeeThrough());
  EXPECT_FALSE(Main->FanView->BallLines());
  OpenDetected();
  Click(Tools->sbAreaSelect);
  MarkSquare();
  EXPECT_EQ(Pixel(inside), blended);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// One row per region and one total row for the measurement as it is: a later
// area command replaces them, a measurement emptied keeps none, another
// picture adds its own; every region row has its own "± %".
TEST_F(WindowFlowTest, ResultsRowsFollowTheMeasurement) {
  std::ofstream(IniFilePath()) << "[Camera]\nFocalLength35mm=30\n";
  // A tilted photo whose balls give the perspective model.
  const TCameraPhoto photo = LeafPhoto(25, 6);
  TBitmap picture;
  RenderCameraPhoto(photo, picture);
  const std::string path = Folder + "/tilted.bmp";
  picture.SaveToFile(path);
  const std::vector<TPoint> leaf = ClickedOutline(photo);
  TPoint c{0, 0};
  for (const TPoint& p : leaf) c = {c.X + p.X, c.Y + p.Y};
  c = {c.X / static_cast<int>(leaf.size()), c.Y / static_cast<int>(leaf.size())};
  const std::vector<TPoint> small = {c, {c.X + 40, c.Y}, {c.X, c.Y + 30}};
  const auto mark = [this](const std::vector<TPoint>& polygon) {
    for (const TPoint& p : polygon) ClickPicture(Qt::LeftButton, p.X, p.Y);
    ClickPicture(Qt::RightButton, 0, 0);
  };

  Start();
  Open(path);
  Click(Tools->sbRefBall);
  Click(Tools->sbAreaSelect);
  mark(leaf);
  Click(Tools->sbAreaCalc);
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  ASSERT_EQ(Main->FResults.size(), 2u);  // the region and the total

  // A second region: the measurement's rows are replaced, not copied.
  Click(Tools->sbAreaSelect);
  Click(Tools->sbAreaSelect);
  mark(small);
  Click(Tools->sbAreaCalc);
  ASSERT_EQ(Main->FResults.size(), 3u);
  EXPECT_EQ(Main->FResults[0].Region, 1);
  EXPECT_EQ(Main->FResults[1].Region, 2);
  EXPECT_EQ(Main->FResults[2].Region, 0);
  ASSERT_TRUE(Main->FResults[2].Perspective) << Tools->Label3->text().toStdString();
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(Main->FResults[k].Perspective);
    EXPECT_GT(Main->FResults[k].Perspective->Uncertainty, 0);
  }
  EXPECT_NE(Main->FResults[0].Perspective->Uncertainty, Main->FResults[1].Perspective->Uncertainty);

  // Regions taken out in the list: the rows follow, and none stays for an
  // empty measurement.
  Main->RegionCommands->DeleteRegion(1);
  ASSERT_EQ(Main->FResults.size(), 2u);
  EXPECT_EQ(Main->FResults[1].Polygons, 1);
  Main->RegionCommands->DeleteRegion(0);
  EXPECT_TRUE(Main->FResults.empty());

  // The picture opened again is a new measurement with rows of its own.
  mark(small);
  Click(Tools->sbAreaCalc);
  ASSERT_EQ(Main->FResults.size(), 2u);
  Open(path);
  Click(Tools->sbRefBall);
  if (!Tools->sbAreaSelect->isChecked()) Click(Tools->sbAreaSelect);
  mark(small);
  Click(Tools->sbAreaCalc);
  EXPECT_EQ(Main->FResults.size(), 4u);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}
