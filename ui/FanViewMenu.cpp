#include "ui/FanViewMenu.h"

#include <QAction>
#include <QMenu>
#include <exception>

#include "platform/Raster.h"
#include "settings/Utils.h"
#include "ui/ErrorBox.h"

namespace {

const char* const kViewSection = "View";
const char* const kSeeThroughKey = "SeeThroughFans";
const char* const kBallLinesKey = "BallLines";
// The fill lets three quarters of the picture through, the lines half.
constexpr unsigned char kSeeThroughFill = 64, kSeeThroughLines = 128;

}  // namespace

TFanViewMenu::TFanViewMenu(QMenu& menu) : QObject(&menu) {
  mnSeeThrough = menu.addAction(QStringLiteral("Fächer halbdurchsichtig"));
  mnSeeThrough->setCheckable(true);
  mnSeeThrough->setChecked(ReadIniInteger(kViewSection, kSeeThroughKey, 0) != 0);
  mnBallLines = menu.addAction(QStringLiteral("Linien zu den Kugeln"));
  mnBallLines->setCheckable(true);
  mnBallLines->setChecked(ReadIniInteger(kViewSection, kBallLinesKey, 1) != 0);
  connect(mnSeeThrough, &QAction::triggered, this, [this] { Toggled(mnSeeThrough, kSeeThroughKey); });
  connect(mnBallLines, &QAction::triggered, this, [this] { Toggled(mnBallLines, kBallLinesKey); });
}

bool TFanViewMenu::SeeThrough() const { return mnSeeThrough->isChecked(); }
bool TFanViewMenu::BallLines() const { return mnBallLines->isChecked(); }

void TFanViewMenu::ApplyTo(TCanvas& canvas) const {
  canvas.BrushOpacity = SeeThrough() ? kSeeThroughFill : 255;
  canvas.PenOpacity = SeeThrough() ? kSeeThroughLines : 255;
}

// The picture is redrawn with the new choice even when it cannot be kept.
void TFanViewMenu::Toggled(QAction* item, const char* key) {
  try {
    WriteIniInteger(kViewSection, key, item->isChecked() ? 1 : 0);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  emit changed();
}

TLinesHidden::TLinesHidden(TCanvas& canvas, bool hidden) : FCanvas(canvas), FOpacity(canvas.PenOpacity) {
  if (hidden) FCanvas.PenOpacity = 0;
}

TLinesHidden::~TLinesHidden() { FCanvas.PenOpacity = FOpacity; }
