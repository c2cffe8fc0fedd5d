#include "ui/ScaleSearchMenu.h"

#include <QActionGroup>
#include <QMenu>
#include <exception>

#include "imaging/PictureReader.h"
#include "settings/Utils.h"
#include "ui/ErrorBox.h"

TScaleSearchMenu::TScaleSearchMenu(QMenu& menu) : QObject(&menu) {
  mnScaleSearch = menu.addMenu(QStringLiteral("Kugelsuche"));
  auto* group = new QActionGroup(mnScaleSearch);
  mnAutomatic = mnScaleSearch->addAction(QStringLiteral("automatisch"));
  mnAsBefore = mnScaleSearch->addAction(QStringLiteral("nur halbiertes Bild (wie bisher)"));
  for (QAction* action : {mnAutomatic, mnAsBefore}) {
    action->setCheckable(true);
    group->addAction(action);
    connect(action, &QAction::triggered, this, &TScaleSearchMenu::mnScaleSearchClick);
  }
  const bool automatic = ReadIniInteger(ScaleSearchSection, ScaleSearchKey, 1) != 0;
  (automatic ? mnAutomatic : mnAsBefore)->setChecked(true);
}

bool TScaleSearchMenu::Automatic() const { return mnAutomatic->isChecked(); }

TScaleChoice TScaleSearchMenu::Choice(const std::string& path) const {
  TScaleChoice choice;
  choice.Automatic = Automatic();
  if (!path.empty()) choice.LoadFullPicture = [path](TBitmap& full) { LoadPictureFile(path, full); };
  return choice;
}

void TScaleSearchMenu::mnScaleSearchClick() {
  try {
    WriteIniInteger(ScaleSearchSection, ScaleSearchKey, Automatic() ? 1 : 0);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}
