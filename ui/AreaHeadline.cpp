#include "ui/AreaHeadline.h"

#include <QLabel>

#include "camera/TrueAreaRun.h"
#include "platform/NumberText.h"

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

  labels.Details = new QLabel(&palette);
  labels.Details->setWordWrap(true);
  labels.Details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  labels.Details->setGeometry(left, top, width, bottom - top);
  return labels;
}

void ShowTrueArea(const TTrueAreaLabels& labels, const TPerspectiveRun& run, const std::string& unit) {
  labels.Value->setText(run.Model.Valid() ? QString::fromStdString(FormatFloat("#0.0000", run.Total) + " q" + unit)
                                          : QString::fromUtf8(kNoTrueArea));
  labels.Details->setText(QString::fromStdString(PerspectiveDetails(run, unit)));
}
