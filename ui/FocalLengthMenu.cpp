#include "ui/FocalLengthMenu.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <charconv>
#include <exception>

#include "settings/Settings.h"
#include "settings/Utils.h"
#include "ui/ErrorBox.h"

TFocalLengthMenu::TFocalLengthMenu(QMenu& menu, QWidget& dialogParent) : QObject(&menu), FParent(dialogParent) {
  mnFocalLength = menu.addAction(QStringLiteral("Brennweite (35 mm)…"), this, &TFocalLengthMenu::mnFocalLengthClick);
}

std::string FocalSettingText(double focal35) {
  if (!(focal35 > 0)) return {};
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, focal35);
  return error == std::errc() ? std::string(text, end) : std::string();
}

std::optional<double> TFocalLengthMenu::Ask(double current) {
  if (AskHook) return AskHook(current);
  bool ok = false;
  const double value = QInputDialog::getDouble(
      &FParent, QStringLiteral("Brennweite (35 mm)"),
      QStringLiteral("Brennweite der Kamera in mm, auf Kleinbild (35 mm) umgerechnet.\n"
                     "Gilt für Bilder ohne Brennweite in den EXIF-Daten; 0: keine (dann aus den Kugeln geschätzt)."),
      current, 0, 2000, 1, &ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

void TFocalLengthMenu::mnFocalLengthClick() {
  try {
    const std::optional<double> value = Ask(ReadSettings().FocalLength35);
    if (!value) return;
    WriteIniString("Camera", "FocalLength35mm", FocalSettingText(*value));
    emit changed();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}
