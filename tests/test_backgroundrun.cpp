// The commands that work through a whole picture run on a worker: the pages
// end exactly as a run on the window's own thread leaves them, the window
// keeps handling its messages meanwhile, and closing the window or opening
// another picture cancels the run without a late update.
#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "UiFixture.h"
#include "detection/DetectRefBalls.h"
#include "ui/ScaleSearchMenu.h"
#include "imaging/PictureReader.h"
#include "measurement/BallTable.h"
#include "measurement/RefBalls.h"
#include "platform/NumberText.h"
#include "platform/RunObserver.h"
#include "ui/BackgroundRun.h"
#include "ui/Diagnostics.h"
#include "ui/GridBallTable.h"
#include "ui/PictureCopy.h"
#include "ui/StatusLine.h"

namespace {

// The four pages' pictures with their canvases.
struct TPages {
  TBitmap Picture, Accu, Edge, Votes;
};

std::string SamplePath(const std::string& name) {
  return std::string(std::getenv("KORVELLA_SOURCE_DIR")) + "/samples/" + name;
}

void ExpectSamePicture(const TBitmap& shown, const TBitmap& plain, const char* page) {
  SCOPED_TRACE(page);
  EXPECT_EQ(shown.Image(), plain.Image());
  const TCanvas &a = shown.Canvas(), &b = plain.Canvas();
  EXPECT_EQ(a.PenColor, b.PenColor);
  EXPECT_EQ(a.PenStyle, b.PenStyle);
  EXPECT_EQ(a.BrushColor, b.BrushColor);
  EXPECT_EQ(a.BrushStyle, b.BrushStyle);
  EXPECT_EQ(a.FontColor, b.FontColor);
  EXPECT_EQ(a.FontHeight, b.FontHeight);
}

// Hands everything on to the window's observer and holds the run after its
// first marks on the picture until the test lets it go on.
class THeldObserver : public TRunObserver {
 public:
  THeldObserver(TRunObserver& to, std::promise<void>& marked, std::shared_future<void> goOn)
      : TRunObserver(TQueuedObserver::kTicksPerCheck), FTo(to), FMarked(marked), FGoOn(std::move(goOn)) {}

  void ProcessMessages() override { FTo.ProcessMessages(); }
  void SetProgressMax(int max) override { FTo.SetProgressMax(max); }
  void SetProgressPosition(int position) override { FTo.SetProgressPosition(position); }
  void StepProgress() override { FTo.StepProgress(); }
  void AccuReady(const TBitmap& accu) override { FTo.AccuReady(accu); }
  void EdgeReady(const TBitmap& edge) override { FTo.EdgeReady(edge); }
  void ChartReady(int index, const TBitmap& chart) override { FTo.ChartReady(index, chart); }
  void ReportLine(const std::string& line) override { FTo.ReportLine(line); }
  void PictureMarked(const TBitmap& picture) override {
    FTo.PictureMarked(picture);
    if (FHeld) return;
    FHeld = true;
    FMarked.set_value();
    FGoOn.wait();
  }

 private:
  TRunObserver& FTo;
  std::promise<void>& FMarked;
  std::shared_future<void> FGoOn;
  bool FHeld = false;
};

}  // namespace

class TBackgroundRunTest : public TUiTest {
 protected:
  void Snapshot(TPages& pages) const {
    CopyPicture(Main->Image1->Picture(), pages.Picture);
    CopyPicture(Main->Image2->Picture(), pages.Accu);
    CopyPicture(Main->Image3->Picture(), pages.Edge);
    CopyPicture(Main->Image4->Picture(), pages.Votes);
  }

  void ExpectPages(const TPages& plain) const {
    ExpectSamePicture(Main->Image1->Picture(), plain.Picture, "Image");
    ExpectSamePicture(Main->Image2->Picture(), plain.Accu, "Accu");
    ExpectSamePicture(Main->Image3->Picture(), plain.Edge, "Edge");
    ExpectSamePicture(Main->Image4->Picture(), plain.Votes, "Votes");
  }

  // A detection run that waits for the test's word before it starts.
  void HoldDetection() {
    Main->DetectionRun = [goOn = Gate.get_future().share()](TDetectionTargets& targets, tLabelObjcts& objects,
                                                              TRunObserver& observer, const TScaleChoice&, TScaleReport*) {
      goOn.wait();
      ::DetectRefBalls(targets, objects, observer);
    };
  }

  std::promise<void> Gate;
};

// Two detection runs (the second on the marked picture), "Test" and "Rechnen"
// on each sample: every page's pixels and canvas, the report line, the
// objects and the ball table as the plain run on the window's thread leaves
// them on copies of the same pages.
TEST_F(TBackgroundRunTest, ThreadedCommandsLeaveWhatThePlainCommandsLeave) {
  for (const char* sample : {"balls.bmp", "leaf.bmp", "single-ball.bmp"}) {
    SCOPED_TRACE(sample);
    Start();
    // The comparison is with the halved run alone; the scale search has tests of its own.
    Main->ScaleSearch->mnAsBefore->trigger();
    Open(SamplePath(sample));
    ASSERT_TRUE(Errors.empty()) << Errors.front();

    TPages plain;
    CTImage edgeImage, magImage;
    TTextTable table;
    table.SetCell(0, 0, "Kugelnr.");
    table.SetCell(1, 0, "Durchmesser");
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      Snapshot(plain);
      TDetectionTargets targets{plain.Picture, plain.Accu, plain.Edge, plain.Votes, 500, 415,
                                Main->Session().OrigWidth(), Main->Session().OrigHeight(), edgeImage, magImage,
                                &Main->Session().UnmarkedPicture()};
      tLabelObjcts objects;
      TDetectionDetails details;
      TSilentObserver silent;
      ::DetectRefBalls(targets, objects, silent, &details);

      Click(Tools->sbRefBall);
      ASSERT_TRUE(Errors.empty()) << Errors.front();
      ExpectPages(plain);
      ASSERT_EQ(Main->Session().Objects().size(), objects.size());
      for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(Main->Session().Objects()[i].Border, objects[i].Border);
        EXPECT_EQ(Main->Session().Objects()[i].IsBall, objects[i].IsBall);
      }
      // The report line: the same sizes, the time is the run's own.
      const QStringList lines = Main->Memo2->toPlainText().split('\n');
      ASSERT_EQ(lines.size(), run);
      EXPECT_EQ(lines.back().section(" | ", 0, 1).toStdString(),
                IntToStr(Main->Session().OrigWidth()) + " | " + IntToStr(Main->Session().OrigHeight()));

      FillBallGrid(TRefBalls(objects), table, 5);
      EXPECT_EQ(Tools->BallTable().Column(0), table.Column(0));
      EXPECT_EQ(Tools->BallTable().Column(1), table.Column(1));
    }

    Click(Tools->sbAreaSelect);
    for (const TPoint& p : std::vector<TPoint>{{10, 20}, {130, 40}, {50, 110}})
      ClickPicture(Qt::LeftButton, p.X, p.Y);
    Snapshot(plain);
    const std::vector<std::string> lines = ::ShowPolygon(Main->FPolygonMarking.PolyPoints, plain.Picture);
    Click(Tools->sbTest);
    ExpectPages(plain);
    EXPECT_EQ(Main->Memo1->toPlainText().toStdString(), "10 20\n130 40\n50 110");
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_FALSE(Tools->sbTest->isChecked());

    Snapshot(plain);
    ::CountBlackPixels(plain.Picture);
    Click(Tools->sbCalc);
    ExpectPages(plain);
    EXPECT_FALSE(Tools->sbCalc->isChecked());
    EXPECT_TRUE(Errors.empty());
    Stop();
  }
}

// While a run works only what cannot disturb it is usable: opening a picture
// and closing (both cancel it), the palette's menu item, zoom and scrolling.
TEST_F(TBackgroundRunTest, WhileTheRunWorksOnlyWhatCannotDisturbItIsUsable) {
  Start();
  Open(SamplePath("balls.bmp"));
  HoldDetection();
  Tools->sbRefBall->click();
  ASSERT_TRUE(Main->State.RunInProgress);

  for (QAction* action : Main->File->actions()) {
    if (action->isSeparator()) continue;
    SCOPED_TRACE(action->text().toStdString());
    const bool usable = action == Main->Open1 || action == Main->Close1 || action == Main->mnTools;
    EXPECT_EQ(action->isEnabled(), usable);
  }
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(Tools->sbRefBall), static_cast<QAbstractButton*>(Tools->sbAreaSelect),
                                  static_cast<QAbstractButton*>(Tools->sbTest), static_cast<QAbstractButton*>(Tools->sbCalc),
                                  static_cast<QAbstractButton*>(Tools->sbAreaCalc)})
    EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(Tools->pb1->isVisible());
  EXPECT_EQ(Main->StatusLine->Hint->text().toStdString(), "Referenzkugelerkennung läuft …");

  ASSERT_TRUE(Main->mnZoomIn->isEnabled());
  Main->mnZoomIn->trigger();
  EXPECT_GT(Main->Image1->Zoom(), 1.0);
  QScrollBar* scroll = Main->ScrollBox1->horizontalScrollBar();
  scroll->setValue(scroll->maximum());
  EXPECT_GT(scroll->value(), 0);

  Gate.set_value();
  WaitForRun();
  EXPECT_TRUE(Errors.empty());
  EXPECT_FALSE(Main->Session().Objects().empty());
  for (QAction* action : Main->File->actions()) EXPECT_TRUE(action->isEnabled());
  EXPECT_TRUE(Tools->sbRefBall->isEnabled());
  EXPECT_FALSE(Tools->pb1->isVisible());
}

// A close during the run cancels it; the window closes once the run has
// ended, with nothing of the run applied.
TEST_F(TBackgroundRunTest, ClosingCancelsTheRunAndThenCloses) {
  Start();
  Open(SamplePath("single-ball.bmp"));
  Tools->move(15, 25);
  HoldDetection();
  Tools->sbRefBall->click();
  Main->close();
  EXPECT_TRUE(Main->isVisible());
  Gate.set_value();
  WaitForRun();
  EXPECT_FALSE(Main->isVisible());
  EXPECT_TRUE(Main->Session().Objects().empty());
  EXPECT_TRUE(Main->Image2->Picture().Empty());
  EXPECT_TRUE(Main->Memo2->toPlainText().isEmpty());
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(ReadIniInteger("Tools", "Left", -1), 15);
  EXPECT_EQ(ReadIniInteger("Tools", "Top", -1), 25);
}

// A picture opened while the run has marked the old one: the marks that
// were on their way never reach the new picture, the run's results are
// dropped, and the next run works on the new picture.
TEST_F(TBackgroundRunTest, OpeningAnotherPictureCancelsTheRunWithoutALateUpdate) {
  Start();
  Open(SamplePath("balls.bmp"));
  std::promise<void> marked;
  Main->DetectionRun = [&marked, goOn = Gate.get_future().share()](
                           TDetectionTargets& targets, tLabelObjcts& objects, TRunObserver& observer, const TScaleChoice&, TScaleReport*) {
    THeldObserver held(observer, marked, goOn);
    ::DetectRefBalls(targets, objects, held);
  };
  Tools->sbRefBall->click();
  marked.get_future().wait();  // the marks are posted to the window, not yet handled

  const std::string other = SamplePath("single-ball.bmp");
  Open(other);
  Gate.set_value();
  WaitForRun();
  TBitmap fresh;
  int32_t width = 0, height = 0;
  LoadHalvedPictureFile(other, fresh, width, height);
  EXPECT_EQ(Main->Image1->Picture().Image(), fresh.Image());
  EXPECT_EQ(Main->Session().OrigWidth(), width);
  EXPECT_TRUE(Main->Session().Objects().empty());
  EXPECT_TRUE(Main->Image2->Picture().Empty());
  EXPECT_TRUE(Main->Memo2->toPlainText().isEmpty());
  EXPECT_FALSE(Tools->sgBalls->isVisible());
  EXPECT_FALSE(Tools->sbRefBall->isChecked());
  EXPECT_TRUE(Errors.empty());

  Main->DetectionRun = [](TDetectionTargets& targets, tLabelObjcts& objects, TRunObserver& observer, const TScaleChoice&, TScaleReport*) {
    ::DetectRefBalls(targets, objects, observer);
  };
  Click(Tools->sbRefBall);
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(Main->Memo2->toPlainText().section(" | ", 0, 1).toStdString(),
            IntToStr(width) + " | " + IntToStr(height));
  EXPECT_TRUE(Tools->sgBalls->isVisible());
}

// "Rechnen" cancelled by the next picture: its texts and its 32 bits never
// reach the new picture, and its button comes up.
TEST_F(TBackgroundRunTest, OpeningAnotherPictureCancelsRechnen) {
  Start();
  Open(SamplePath("balls.bmp"));
  Click(Tools->sbAreaSelect);
  QTest::mouseClick(Tools->sbCalc, Qt::LeftButton);
  ASSERT_TRUE(Main->State.RunInProgress);
  const std::string other = SamplePath("single-ball.bmp");
  Open(other);
  WaitForRun();
  TBitmap fresh;
  int32_t width = 0, height = 0;
  LoadHalvedPictureFile(other, fresh, width, height);
  EXPECT_EQ(Main->Image1->Picture().Image(), fresh.Image());
  EXPECT_EQ(Main->Image1->Picture().PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_FALSE(Tools->sbCalc->isChecked());
  EXPECT_FALSE(Tools->sbCalc->isEnabled());  // the new picture starts with marking off
  EXPECT_TRUE(Errors.empty());
}

// A window destroyed in the middle of a run waits for it to end at its next
// checkpoint.
TEST_F(TBackgroundRunTest, DestroyingTheWindowEndsTheRun) {
  Start();
  Open(SamplePath("single-ball.bmp"));
  std::atomic<bool> running{false};
  Main->DetectionRun = [&running](TDetectionTargets&, tLabelObjcts&, TRunObserver& observer, const TScaleChoice&, TScaleReport*) {
    running = true;
    for (;;) {
      observer.TickCells(size_t{1} << 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  Tools->sbRefBall->click();
  while (!running) std::this_thread::yield();
  Stop();
  EXPECT_TRUE(Errors.empty());
}
