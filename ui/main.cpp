// Korvella: the main window first, which makes it the application's main
// window, then the palette, hidden until the main window shows it.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/Version.h"
#include "settings/Utils.h"
#include "ui/StartArguments.h"
#include "ui/ErrorBox.h"
#include "ui/QtTranslations.h"
#include "ui/Tools.h"
#include "ui/fMain.h"

namespace {

// --help and --version answer on standard output without a display.
int PrintAndExit(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (!written) std::fputs("korvella: Die Ausgabe kann nicht geschrieben werden\n", stderr);
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const TStartRequest asked = ReadStartArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (asked.Kind == TStartRequest::Help) return PrintAndExit(StartHelpText());
  if (asked.Kind == TStartRequest::Version) return PrintAndExit("korvella " + ProgramVersion() + "\n");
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
  // the name's bytes are used as given. Qt has taken out its own options.
  const TStartRequest start = ReadStartArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!start.Picture.empty()) {
    try {
      fMain.OpenPicture(start.Picture);
    } catch (const std::exception& error) {
      ShowError(error.what());
    }
  }
  return application.exec();
}
