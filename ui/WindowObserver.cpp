#include "ui/WindowObserver.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>

#include "ui/fMain.h"

TWindowObserver::TWindowObserver(TfMain& main, QProgressBar* progress)
    : TRunObserver(kTicksPerCheck), FMain(main), FProgress(progress) {
  if (FProgress) {
    FProgressMax = FProgress->maximum();
    FProgressPosition = FProgress->value();
  }
  FSinceMessages.start();
}

void TWindowObserver::ProcessMessages() {
  if (FSinceMessages.elapsed() < MessagePeriodMs) return;
  // The bar is drawn here rather than at every step: a synchronous repaint per
  // picture column would cost more than the column itself.
  ShowProgress();
  QCoreApplication::processEvents();
  FSinceMessages.restart();
  if (FMain.CloseRequested()) throw ERunCancelled();
}

void TWindowObserver::ShowProgress() {
  if (!FProgress) return;
  FProgress->setMaximum(std::max(FProgressMax, 0));
  FProgress->setValue(std::clamp(FProgressPosition, 0, std::max(FProgressMax, 0)));
}

void TWindowObserver::SetProgressMax(int max) {
  FProgressMax = max;
  ProcessMessages();
}

void TWindowObserver::SetProgressPosition(int position) {
  FProgressPosition = position;
  ProcessMessages();
}

void TWindowObserver::StepProgress() {
  ++FProgressPosition;
  ProcessMessages();
}

void TWindowObserver::AccuReady(const TBitmap&) {
  FMain.Image2->Repaint();
  ProcessMessages();
}

void TWindowObserver::EdgeReady(const TBitmap&) {
  FMain.Image3->Repaint();
  ProcessMessages();
}

void TWindowObserver::ChartReady(int, const TBitmap&) {
  FMain.Image4->Repaint();
  ProcessMessages();
}

void TWindowObserver::PictureMarked(const TBitmap&) {
  FMain.Image1->Repaint();
  ProcessMessages();
}

void TWindowObserver::ReportLine(const std::string& line) {
  FMain.Memo2->appendPlainText(QString::fromStdString(line));
}
