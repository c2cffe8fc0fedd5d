// "Messung speichern…" and "Messung öffnen…" of the main window's File menu.
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QToolButton>
#include <exception>
#include <memory>

#include "imaging/PictureReader.h"
#include "measurementfile/SessionFile.h"
#include "platform/FilePath.h"
#include "platform/FileName.h"
#include "ui/BackgroundRun.h"
#include "ui/ErrorBox.h"
#include "ui/FanViewMenu.h"
#include "ui/GridBallTable.h"
#include "ui/PictureCopy.h"
#include "ui/Tools.h"
#include "ui/ScaleSearchMenu.h"
#include "ui/fMain.h"

namespace {

const char* const kMeasurementFilter = "Messungen (*.json);;Alle Dateien (*)";
// A measurement file keeps balls and diameters, not a line scale: opened
// again, its areas would come out by another scale.
const char* const kLineScaleNotSaved =
    "Eine Messung mit dem Maßstab aus einer Strecke lässt sich nicht als Messung speichern; die Ergebnistabelle "
    "behält ihre Zahlen.";

}  // namespace

void TfMain::SaveMeasurement1Click() { SaveMeasurementAsked(); }

bool TfMain::SaveMeasurementAsked() {
  if (FSession->LineScale()) {
    ShowError(kLineScaleNotSaved);
    return false;
  }
  // A name typed without an extension gets ".json".
  const std::string path = AskSavePath(SaveRequest("Messung von " + PictureName() + " speichern", "",
                                                   kMeasurementFilter, "json"),
                                       TFileContent::Measurement,
                                       [](const std::string& typed) { return WithDefaultExtension(typed, "json"); });
  if (path.empty()) return false;
  try {
    SaveMeasurement(path);
  } catch (const std::exception& error) {
    ShowError(error.what());
    return false;
  }
  return true;
}

void TfMain::OpenMeasurement1Click() {
  if (!MayDropWork(false)) return;
  const std::string path =
      OpenDialogHook ? OpenDialogHook()
                     : QFileDialog::getOpenFileName(this, QStringLiteral("Messung öffnen"), QString(), kMeasurementFilter)
                           .toStdString();
  if (path.empty()) return;
  try {
    OpenMeasurement(path);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TfMain::SaveMeasurement(const std::string& path) {
  if (FSession->PicturePath().empty() || !FSession->Balls() || !FTools)
    throw EMeasurementFile("Es gibt noch keine Messung: öffnen Sie ein Bild und erkennen Sie die Referenzkugeln.");
  if (FSession->LineScale()) throw EMeasurementFile(kLineScaleNotSaved);
  WriteMeasurementFile(path, SavedMeasurement(path, *FSession, FTools->BallTable(), RefreshSettings().Unit));
  FMeasurementUnsaved = false;
}

// The pages a measurement's detection run draws, away from the window's,
// and the measurement it detects for.
struct TfMain::TAsidePages : TDetectionPages {
  std::string ReportLine;
  TScaleReport Report;
  std::unique_ptr<TMeasurementSession> Session = std::make_unique<TMeasurementSession>();
  double OfferedDiameter = 0;  // the "BallDiameter" setting when the measurement was opened
};

void TfMain::OpenMeasurement(const std::string& path) {
  // The whole measurement is built aside and checked before the window
  // changes: a refusal leaves picture, balls, polygons and diameters as they were.
  const TMeasurement m = ReadMeasurementFile(path);
  if (!FTools || !FPrepared) return;
  const double diameter = RefreshSettings().BallDiameter;
  auto pages = std::make_shared<TAsidePages>();
  pages->OfferedDiameter = diameter;
  TMeasurementSession& session = *pages->Session;
  const std::string picture = ResolvedPicturePath(path, m.Picture);
  int32_t width = 0, height = 0;
  LoadHalvedPictureFile(picture, pages->Picture, width, height);
  session.OpenPicture(FileNameBytes(QFileInfo(FileNameText(picture)).absoluteFilePath()), width, height,
                      pages->Picture);
  CheckPolygonsOnPicture(m, session, path);
  DetectAside(pages, [this, pages, m, path] {
    // Its fans drawn as the window draws them now; the run's marks stay opaque.
    FanView->ApplyTo(pages->Picture.Canvas());
    ApplyMeasurement(m, path, *pages->Session, pages->Picture, HalvedRunEntries(pages->Report),
                     [&pages] { UnmarkAppendedBalls(pages->Picture, pages->Report); });

    ShowOpenedMeasurement(*pages, std::move(pages->Session));
    FTools->ShowSavedDiameters(m, path);
    updateActions();
    if (!m.Polygons.empty()) FTools->sbAreaCalcClick();
  });
}

// The detection run as "Referenzkugelerkennung" runs it, in the background
// on the aside pages; its report line is kept for when the measurement is
// shown. detected follows on the window's thread once the run has completed;
// the run's error, or a refusal detected finds, is shown.
void TfMain::DetectAside(const std::shared_ptr<TAsidePages>& pages, std::function<void()> detected) {
  // The canvas settings the shown pictures carry over into the run
  const TPictureView* shown[] = {Image1, Image2, Image3, Image4};
  TBitmap* aside[] = {&pages->Picture, &pages->Accu, &pages->Edge, &pages->Votes};
  for (int i = 0; i < 4; ++i) CopyCanvasSettings(shown[i]->Picture().Canvas(), aside[i]->Canvas());

  const TScaleChoice choice = ScaleSearch->Choice(pages->Session->PicturePath());
  TBackgroundRun& run = StartRun(true);
  ShowRunProgress(run);
  run.OnReport(&TQueuedObserver::reportLine, [pages](const QString& line) { pages->ReportLine = line.toStdString(); });
  run.Start(
      [pages, detect = DetectionRun, choice](TRunObserver& observer) {
        TMeasurementSession& session = *pages->Session;
        TDetectionTargets targets = session.DetectionTargets(*pages);
        detect(targets, session.Objects(), observer, choice, &pages->Report);
      },
      [this, pages, detected](const TRunOutcome& outcome) {
        RunEnded(outcome, [pages, detected](const TRunOutcome& run) {
          if (run.Cancelled) return;
          if (!run.Error.empty()) {
            ShowError(run.Error);
            return;
          }
          try {
            pages->Session->TakeDetection(pages->OfferedDiameter);
            detected();
          } catch (const std::exception& error) {
            ShowError(error.what());
          }
        });
      });
}

// Swaps the measurement built aside in, as opening its picture, detecting
// and closing its polygons would have left the window.
void TfMain::ShowOpenedMeasurement(TAsidePages& pages, std::unique_ptr<TMeasurementSession> session) {
  TPictureView* shown[] = {Image1, Image2, Image3, Image4};
  TBitmap* aside[] = {&pages.Picture, &pages.Accu, &pages.Edge, &pages.Votes};
  for (int i = 0; i < 4; ++i) {
    CopyPicture(*aside[i], shown[i]->Picture());
    shown[i]->Repaint();
  }
  std::swap(EdgeImage, pages.EdgeImage);
  std::swap(MagImage, pages.MagImage);
  DropTool();
  FSession = std::move(session);
  if (!pages.ReportLine.empty()) Memo2->appendPlainText(QString::fromStdString(pages.ReportLine));
  setWindowTitle(FileNameText(FSession->PicturePath()));
  FPolygonMarking.ForgetPolygon();
  FMeasurementUnsaved = false;
  FLatestRow.Forget();
  FTools->FillBallGrid();
  FTools->sbRefBall->setChecked(false);
  State.BallTableShown = true;
  State.Detected = true;
  State.AreaLabelsShown = false;
  State.AreaShown = false;
}
