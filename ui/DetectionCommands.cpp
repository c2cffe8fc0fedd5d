// The commands that work through a whole picture: the detection run and the
// two diagnostic commands. Each works on a thread of its own, on copies of
// the pictures it draws into; the pages take each picture as it is ready and,
// once the command has ended, its last pictures with their canvases.
#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>
#include <memory>
#include <utility>

#include "ui/BackgroundRun.h"
#include "ui/Diagnostics.h"
#include "ui/PictureCopy.h"
#include "ui/Tools.h"
#include "ui/fMain.h"
#include "ui/ScaleSearchMenu.h"

namespace {

// What a detection run works on: the pages' pictures as they were when it
// started, the unmarked picture it reads, and the edge images the window
// keeps between runs.
struct TDetectionJob : TDetectionPages {
  TBitmap Source;
  tLabelObjcts Objects;
  TScaleChoice Choice;
  TScaleReport Report;
};

// What a diagnostic command works on.
struct TPictureJob {
  TBitmap Picture;
  std::vector<TPoint> Points;
  std::vector<std::string> Lines;
};

void ShowPage(TPictureView& view, const QImage& picture) {
  view.Picture().Assign(picture);
  view.Repaint();
}

void ShowFinalPicture(TPictureView& view, const TBitmap& picture) {
  CopyPicture(picture, view.Picture());
  view.Repaint();
}

}  // namespace

TBackgroundRun& TfMain::StartRun(bool detection) {
  FRun = std::make_unique<TBackgroundRun>();
  State.RunInProgress = true;
  State.Detecting = detection;
  updateActions();
  return *FRun;
}

// The palette's progress bar follows the run.
void TfMain::ShowRunProgress(TBackgroundRun& run) {
  TQueuedObserver& reports = run.Observer();
  run.OnReport(&TQueuedObserver::progressChanged, [this, &reports] {
    const int max = std::max(reports.ProgressMax(), 0);
    if (!FTools) return;
    FTools->pb1->setMaximum(max);
    FTools->pb1->setValue(std::clamp(reports.ProgressPosition(), 0, max));
  });
}

// The run's object goes once its end has been handled; the window is idle
// again before the command's own ending runs, which may report an error.
void TfMain::RunEnded(const TRunOutcome& outcome, const TRunDone& done) {
  FRun.release()->deleteLater();
  State.RunInProgress = false;
  State.Detecting = false;
  updateActions();
  if (done) done(outcome);
  CloseIfRequested();
}

void TfMain::CancelRun() {
  if (FRun) FRun->Cancel();
}

void TfMain::DetectRefBalls(TRunDone done) {
  auto job = std::make_shared<TDetectionJob>();
  CopyPicture(Image1->Picture(), job->Picture);
  CopyPicture(Image2->Picture(), job->Accu);
  CopyPicture(Image3->Picture(), job->Edge);
  CopyPicture(Image4->Picture(), job->Votes);
  job->Source.Assign(FSession->UnmarkedPicture().Image());
  std::swap(job->EdgeImage, EdgeImage);
  std::swap(job->MagImage, MagImage);
  // The menu is read here: the worker never touches the window.
  job->Choice = ScaleSearch->Choice(FSession->PicturePath());

  TBackgroundRun& run = StartRun(true);
  ShowRunProgress(run);
  TQueuedObserver& reports = run.Observer();
  run.OnReport(&TQueuedObserver::accuReady, [this](const QImage& accu) { ShowPage(*Image2, accu); });
  run.OnReport(&TQueuedObserver::edgeReady, [this](const QImage& edge) { ShowPage(*Image3, edge); });
  run.OnReport(&TQueuedObserver::chartReady, [this, &reports] { ShowPage(*Image4, reports.TakeChart()); });
  run.OnReport(&TQueuedObserver::pictureMarked,
               [this](const QImage& picture) { ShowPage(*Image1, picture); });
  run.OnReport(&TQueuedObserver::reportLine,
               [this](const QString& line) { Memo2->appendPlainText(line); });

  const int32_t origWidth = FSession->OrigWidth(), origHeight = FSession->OrigHeight();
  run.Start(
      [job, detect = DetectionRun, origWidth, origHeight](TRunObserver& observer) {
        TDetectionTargets targets = DetectionTargets(*job, origWidth, origHeight, &job->Source);
        detect(targets, job->Objects, observer, job->Choice, &job->Report);
      },
      [this, job, done](const TRunOutcome& outcome) {
        std::swap(job->EdgeImage, EdgeImage);
        std::swap(job->MagImage, MagImage);
        if (!outcome.Cancelled) {
          // What the run drew stays drawn, also when it failed on the way.
          ShowFinalPicture(*Image1, job->Picture);
          ShowFinalPicture(*Image2, job->Accu);
          ShowFinalPicture(*Image3, job->Edge);
          ShowFinalPicture(*Image4, job->Votes);
        }
        if (outcome.Completed()) {
          FSession->Objects() = std::move(job->Objects);
          FScaleReport = job->Report;
          // Which scales found the balls, or why there are none.
          if (job->Choice.Automatic && !FScaleReport.Searched.empty())
            Memo2->appendPlainText(QString::fromStdString(ScaleReportLine(job->Choice, FScaleReport)));
        }
        RunEnded(outcome, done);
      });
}

void TfMain::ShowPolygon(TRunDone done) {
  auto job = std::make_shared<TPictureJob>();
  CopyPicture(Image1->Picture(), job->Picture);
  job->Points = FPolygonMarking.PolyPoints;
  StartRun(false).Start([job](TRunObserver&) { job->Lines = ::ShowPolygon(job->Points, job->Picture); },
                        [this, job, done](const TRunOutcome& outcome) {
                          if (!outcome.Cancelled) ShowFinalPicture(*Image1, job->Picture);
                          if (outcome.Completed())
                            for (const std::string& line : job->Lines)
                              Memo1->appendPlainText(QString::fromStdString(line));
                          RunEnded(outcome, done);
                        });
}

void TfMain::CountBlackPixels(TRunDone done) {
  auto job = std::make_shared<TPictureJob>();
  CopyPicture(Image1->Picture(), job->Picture);
  StartRun(false).Start([job](TRunObserver& observer) { ::CountBlackPixels(job->Picture, observer); },
                        [this, job, done](const TRunOutcome& outcome) {
                          if (!outcome.Cancelled) ShowFinalPicture(*Image1, job->Picture);
                          RunEnded(outcome, done);
                        });
}
