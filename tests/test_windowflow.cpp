// The window as a user goes through it: which tool is on and what the status
// bar says, the questions before work is lost, and how the fans are drawn.
#include <QAction>
#include <QApplication>
#include <QSpinBox>
#include <QFileInfo>
#include <QStatusBar>
#include <fstream>

#include "UiFixture.h"
#include "platform/NumberText.h"
#include "settings/Utils.h"
#include "tools/synthetic/CameraPhoto.h"
#include "ui/FanViewMenu.h"
#include "ui/FocalLengthMenu.h"
#include "ui/RegionCommands.h"
#include "ui/RegionsDock.h"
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

std::vector<std::string>& QtWarnings() {
  static std::vector<std::string> warnings;
  return warnings;
}

void CollectWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg) QtWarnings().push_back(message.toStdString());
}

// Types text into the cell's editor and ends it with key, as a user does.
void TypeInto(QTableWidget& table, int row, int column, const QString& text, Qt::Key key) {
  QTableWidgetItem* cell = table.item(row, column);
  table.setCurrentItem(cell);
  table.editItem(cell);
  QWidget* editor = QApplication::focusWidget();
  if (!editor || editor == &table) return;
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, key);
  QCoreApplication::processEvents();
}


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
  // A tilted photo whose balls give the perspective model, in the test's folder.
  std::string WriteTiltedPhoto() {
    TBitmap picture;
    RenderCameraPhoto(Tilted, picture);
    const std::string path = Folder + "/tilted.bmp";
    picture.SaveToFile(path);
    return path;
  }
  std::string Hint() const { return Main->StatusLine->Hint->text().toStdString(); }

  const TCameraPhoto Tilted = LeafPhoto(25, 6);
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
  const std::string table = "Ergebnistabelle (" + std::to_string(rows) + " Zeilen) als CSV speichern?";
  EXPECT_EQ(Questions[1].Text.rfind(table, 0), 0u) << Questions[1].Text;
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
  const std::string path = WriteTiltedPhoto();
  const std::vector<TPoint> leaf = ClickedOutline(Tilted);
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

// One tool at a time, the same in the palette, the menu and the status bar;
// a new picture starts with none. The repro: "Umriss automatisch" on one
// photo, another photo opened and detected, "Flächenmarkierung": the clicks
// mark the polygon clicked, they regrow no region.
TEST_F(WindowFlowTest, OneToolAtATimeAndNoneOnANewPicture) {
  Start();
  OpenDetected("first.bmp");
  TRegionCommands& regions = *Main->RegionCommands;
  const auto tool = [this] { return Main->ActiveTool(); };
  regions.OutlineTool->trigger();
  EXPECT_EQ(tool(), TTool::Outline);
  Click(Tools->sbAreaSelect);
  EXPECT_EQ(tool(), TTool::Marking);
  EXPECT_TRUE(regions.MarkingTool->isChecked());
  EXPECT_FALSE(regions.OutlineTool->isChecked());
  EXPECT_EQ(Hint(), "Eckpunkte mit Linksklick setzen, Rechtsklick schließt das Polygon");
  regions.LengthTool->trigger();
  EXPECT_EQ(tool(), TTool::Line);
  EXPECT_FALSE(Tools->sbAreaSelect->isChecked());
  EXPECT_FALSE(Main->FPolygonMarking.FMarking);
  EXPECT_FALSE(Tools->sbTest->isEnabled());
  regions.OutlineTool->trigger();
  EXPECT_EQ(tool(), TTool::Outline);
  EXPECT_FALSE(regions.LengthTool->isChecked());

  // Ctrl+O: no tool, and the status bar says which went off.
  Open(WriteScene("second.bmp", LeafScene()));
  EXPECT_EQ(tool(), TTool::None);
  EXPECT_FALSE(regions.OutlineTool->isChecked());
  EXPECT_EQ(Message(), "Werkzeug „Umriss automatisch“ für das neue Bild ausgeschaltet");
  EXPECT_EQ(Hint(), "Referenzkugelerkennung ausführen");
  Click(Tools->sbRefBall);
  Click(Tools->sbAreaSelect);
  const int tolerance = regions.Dock->Tolerance->value();
  MarkSquare();
  EXPECT_EQ(Main->Session().Triangles().FanPolygons(), std::vector<std::vector<TPoint>>{kSquare});
  EXPECT_EQ(regions.Dock->Tolerance->value(), tolerance);
  Click(Tools->sbAreaCalc);
  EXPECT_GT(Main->Session().Total(), 0);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// The area and the true area follow what they depend on, whatever the
// marking state: a focal length set, a diameter typed, a detection run again
// or a region closed update the shown figures at once, and the palette never
// keeps a reason that no longer holds.
TEST_F(WindowFlowTest, AreaFollowsEverythingItDependsOn) {
  Start();
  Open(WriteTiltedPhoto());
  Click(Tools->sbRefBall);
  Click(Tools->sbAreaSelect);
  MarkSquare();
  Click(Tools->sbAreaSelect);  // marking off: the area can still be computed
  ASSERT_TRUE(Tools->sbAreaCalc->isEnabled());
  Click(Tools->sbAreaCalc);
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  const double plain = Main->Session().Total();

  // A focal length: the true area follows without another click.
  Main->FocalLength->AskHook = [](double) { return std::optional<double>(30); };
  Main->FocalLength->mnFocalLength->trigger();
  EXPECT_EQ(Tools->Label3->text().indexOf("braucht die Brennweite"), -1) << Tools->Label3->text().toStdString();
  ASSERT_NE(Tools->LabelTrueArea->text(), "nicht verfügbar") << Tools->Label3->text().toStdString();
  const QString corrected = Tools->LabelTrueArea->text();

  // Every diameter typed twice as large (5 mm by default): four times the area.
  QApplication::setActiveWindow(Tools.get());
  for (int i = 0; i < Main->Session().Balls()->Count(); ++i)
    if (Main->Session().Balls()->Items(i).IsBall) TypeInto(*Tools->sgBalls, i, 1, "10", Qt::Key_Return);
  QCoreApplication::processEvents();
  const double after = Main->Session().Total();
  EXPECT_NEAR(after, 4 * plain, 1e-6 * after);
  EXPECT_EQ(Tools->Label2->text().toStdString(), FormatFloat("#0.0000", after) + " qmm");

  // Detected again: the same balls, the same figures, still shown.
  Click(Tools->sbRefBall);
  EXPECT_TRUE(Tools->Label2->isVisible());
  EXPECT_EQ(Tools->Label2->text().toStdString(), FormatFloat("#0.0000", after) + " qmm");

  // A second region closed: the total grows at once.
  Click(Tools->sbAreaSelect);
  for (const TPoint& p : std::vector<TPoint>{{260, 200}, {320, 200}, {320, 250}})
    ClickPicture(Qt::LeftButton, p.X, p.Y);
  ClickPicture(Qt::RightButton, 0, 0);
  EXPECT_GT(Main->Session().Total(), after);
  EXPECT_EQ(Tools->Label2->text().toStdString(), FormatFloat("#0.0000", Main->Session().Total()) + " qmm");
  EXPECT_NE(Tools->LabelTrueArea->text(), corrected);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}


// A diameter or a region's name typed and taken: the tables are refilled
// without Qt complaining about their cells' editors.
TEST_F(WindowFlowTest, TypedCellsCloseTheirEditorsCleanly) {
  Start();
  OpenDetected();
  Click(Tools->sbAreaSelect);
  MarkSquare();
  Click(Tools->sbAreaCalc);
  const QtMessageHandler previous = qInstallMessageHandler(CollectWarning);
  const auto expectNoEditorWarning = [](const char* what) {
    for (const std::string& warning : QtWarnings())
      EXPECT_EQ(warning.find("closeEditor"), std::string::npos) << what << ": " << warning;
    QtWarnings().clear();
  };
  QtWarnings().clear();
  QApplication::setActiveWindow(Tools.get());
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
    TypeInto(*Tools->sgBalls, 0, 1, "6", key);
    expectNoEditorWarning("diameter typed");
    Click(Tools->sbRefBall);
    expectNoEditorWarning("detected again");
  }
  QApplication::setActiveWindow(Main.get());
  Main->RegionCommands->Dock->show();
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
    TypeInto(*Main->RegionCommands->Dock->Table, 0, 1, "Blatt", key);
    expectNoEditorWarning("region named");
  }
  qInstallMessageHandler(previous);
  EXPECT_EQ(Main->Session().RegionNames().at(0), "Blatt");
}
