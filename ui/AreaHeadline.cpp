#include "ui/AreaHeadline.h"

#include <QLabel>
#include <QScrollArea>

#include "session/MeasurementSession.h"
#include "platform/NumberText.h"
#include "results/ResultRow.h"

const char* const kTrueAreaHeading = "Wahre Fläche (perspektivisch korrigiert)";
const char* const kNoTrueArea = "nicht verfügbar";

TTrueAreaLabels CreateTrueAreaLabels(QWidget& palette, const QLabel& total, int left, int top, int width,
                                     int bottom) {
  TTrueAreaLabels labels;
  labels.Heading = new QLabel(QString::fromUtf8(kTrueAreaHeading), &palette);
  labels.Heading->setWordWrap(true);
  labels.Heading->setGeometry(left, top, width, labels.Heading->heightForWidth(width));
  top += labels.Heading->height();

  labels.Value = new QLabel(&palette);
  QFont bold = total.font();
  bold.setBold(true);
  labels.Value->setFont(bold);
  labels.Value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  const int valueHeight = labels.Value->fontMetrics().height() + 2;
  labels.Value->setGeometry(left, top, width, valueHeight);
  top += valueHeight + 2;

  // Notes on several balls can be longer than the palette: they scroll.
  auto* box = new QScrollArea(&palette);
  box->setFrameShape(QFrame::NoFrame);
  box->setWidgetResizable(true);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setGeometry(left, top, width, bottom - top);
  box->viewport()->setAutoFillBackground(false);
  labels.Details = new QLabel;
  labels.Details->setWordWrap(true);
  labels.Details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  labels.Details->setTextInteractionFlags(Qt::TextSelectableByMouse);
  box->setWidget(labels.Details);
  labels.Details->setAutoFillBackground(false);
  return labels;
}

void ShowTrueArea(const TTrueAreaLabels& labels, const TPerspectiveRun& run, const std::string& unit) {
  labels.Value->setText(run.Model.Valid() ? QString::fromStdString(FormatFloat("#0.0000", run.Total) + " q" + unit)
                                          : QString::fromUtf8(kNoTrueArea));
  labels.Details->setText(QString::fromStdString(PerspectiveDetails(run, unit)));
}

std::string LineScaleCaption(const TLineScale& scale, const std::string& unit) {
  return "Maßstab: " + LineScaleText({scale.Length, scale.Pixels()}, unit);
}

void ShowLineScale(const TTrueAreaLabels& labels, const TLineScale& scale, const std::string& unit) {
  labels.Value->setText(QString::fromUtf8(kNoTrueArea));
  labels.Details->setText(QString::fromStdString(
      LineScaleCaption(scale, unit) +
      "\nDie perspektivische Korrektur braucht die Referenzkugeln; mit dem Maßstab aus einer Strecke ist sie "
      "nicht verfügbar."));
}
