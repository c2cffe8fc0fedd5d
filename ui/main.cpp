// Korvella: the main window first, which makes it the application's main
// window, then the palette, hidden until the main window shows it.
#include <QApplication>
#include <exception>

#include "ui/ErrorBox.h"
#include "ui/QtTranslations.h"
#include "ui/Tools.h"
#include "ui/fMain.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto qtTexts = InstallQtTranslations(QLocale::system());
  TfMain fMain;
  TfTools fTools(fMain);
  fMain.show();

  // "korvella picture.bmp" opens the picture at once, as "Bild öffnen" would.
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) {
    try {
      fMain.OpenPicture(arguments.at(1).toStdString());
    } catch (const std::exception& error) {
      ShowError(error.what());
    }
  }
  return application.exec();
}
