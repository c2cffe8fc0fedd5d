#include "ui/StatusLine.h"

#include <QLabel>
#include <QStatusBar>
#include <cmath>

QString AcceptedBallsText(int accepted) {
  if (accepted == 0) return QStringLiteral("Keine Referenzkugel akzeptiert");
  return accepted == 1 ? QStringLiteral("1 Referenzkugel akzeptiert")
                       : QStringLiteral("%1 Referenzkugeln akzeptiert").arg(accepted);
}

namespace {

QString StepHint(const TWorkflowState& state) {
  if (state.RunInProgress) return QStringLiteral("Referenzkugelerkennung läuft …");
  if (!state.PictureOpen) return QStringLiteral("Bild öffnen (Strg+O)");
  if (!state.ToolHint.isEmpty()) return state.ToolHint;
  const QString marking = QStringLiteral("Eckpunkte mit Linksklick setzen, Rechtsklick schließt das Polygon");
  if (state.Marking && state.MarkingOpen) return marking;
  if (state.AreaShown && state.Marking)
    return QStringLiteral("Fläche ermittelt – weiteres Polygon: Flächenmarkierung aus- und einschalten");
  if (state.AreaShown) return QStringLiteral("Fläche ermittelt – weiteres Polygon: Flächenmarkierung einschalten");
  const bool line = !state.LineScale.isEmpty();
  if (state.AreaReady && line) return QStringLiteral("Flächenermittlung");
  // Balls of an earlier picture never scale this one.
  if (state.AreaReady && !state.Detected)
    return QStringLiteral("Referenzkugelerkennung ausführen, dann Flächenermittlung");
  if (state.AreaReady) return QStringLiteral("Durchmesser prüfen, dann Flächenermittlung");
  if (state.Marking) return marking;
  if (line) return QStringLiteral("Flächenmarkierung einschalten");
  if (!state.Detected) return QStringLiteral("Referenzkugelerkennung ausführen");
  // Without a ball there is nothing to measure with, so no further step.
  if (state.AcceptedBalls == 0) return state.NoBallText.isEmpty() ? AcceptedBallsText(0) : state.NoBallText;
  return AcceptedBallsText(state.AcceptedBalls) +
         QStringLiteral(" – Flächenmarkierung einschalten");
}

// Which scale the areas take is said whenever it is not the balls': a
// detection that finds balls later does not replace a line scale.
QString ScaleNote(const TWorkflowState& state) {
  if (state.LineScale.isEmpty() || state.RunInProgress) return {};
  if (state.Detected && state.AcceptedBalls > 0) return state.LineScale + QStringLiteral(" (statt der Kugeln)");
  return state.LineScale;
}

}  // namespace

QString NextStepHint(const TWorkflowState& state) {
  QString step = StepHint(state);
  const QString scale = ScaleNote(state);
  if (!scale.isEmpty()) step = scale + QStringLiteral(" – ") + step;
  return state.Note.isEmpty() || state.RunInProgress ? step : state.Note + QStringLiteral(" – ") + step;
}

QString DetectionOutcome(const TWorkflowState& state) {
  const bool why = state.AcceptedBalls == 0 && !state.NoBallText.isEmpty();
  const QString found = why ? state.NoBallText : AcceptedBallsText(state.AcceptedBalls);
  return state.Note.isEmpty() ? found : state.Note + QStringLiteral(" – ") + found;
}

QString ZoomText(double zoom) {
  return QStringLiteral("%1 %").arg(static_cast<int>(std::lround(zoom * 100)));
}

TStatusLine::TStatusLine(QStatusBar& bar) : Hint(new QLabel), Pixel(new QLabel), Zoom(new QLabel), FBar(bar) {
  // Wide enough for "Pixel 99999, 99999", so the bar does not jump while the
  // mouse moves.
  Pixel->setMinimumWidth(
      Pixel->fontMetrics().horizontalAdvance(QStringLiteral("Pixel 99999, 99999")));
  Zoom->setMinimumWidth(Zoom->fontMetrics().horizontalAdvance(QStringLiteral("1600 %")));
  Zoom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bar.addWidget(Hint, 1);
  bar.addPermanentWidget(Pixel);
  bar.addPermanentWidget(Zoom);
  ShowZoom(1.0);
}

void TStatusLine::ShowHint(const TWorkflowState& state) { Hint->setText(NextStepHint(state)); }

// The bar's own message hides the hint until it times out.
void TStatusLine::ShowOutcome(const TWorkflowState& state) {
  FBar.showMessage(DetectionOutcome(state), OutcomeMilliseconds);
}

void TStatusLine::ShowPixel(int x, int y) {
  Pixel->setText(QStringLiteral("Pixel %1, %2").arg(x).arg(y));
}

void TStatusLine::ClearPixel() { Pixel->clear(); }

void TStatusLine::ShowZoom(double zoom) { Zoom->setText(ZoomText(zoom)); }
