// Korvella: the main window first, which makes it the application's main
// window, then the palette, hidden until the main window shows it.
#include <QApplication>
#include <QTimer>
#include <exception>

#include "settings/Utils.h"
#include "ui/ErrorBox.h"
#include "ui/QtTranslations.h"
#include "ui/Tools.h"
#include "ui/fMain.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto qtTexts = InstallQtTranslations(QLocale::system());
  // Why the settings are at their defaults is said once, after the window shows.
  SetIniNoticeHandler([](const std::string& text) {
    QTimer::singleShot(0, [text] { ShowError(text); });
  });
  TfMain fMain;
  TfTools fTools(fMain);
  fMain.show();

  // "korvella picture.bmp" opens the picture at once, as "Bild öffnen" would;
  // the name's bytes are used as given.
  if (argc > 1) {
    try {
      fMain.OpenPicture(argv[1]);
    } catch (const std::exception& error) {
      ShowError(error.what());
    }
  }
  return application.exec();
}
