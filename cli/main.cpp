// korvella-cli: the detection and the area measurement without a window, for
// batches, scripts and tests.
#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/StderrGate.h"

#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/OutputCheck.h"
#include "cli/RegionsCli.h"
#include "platform/FilePath.h"
#include "platform/NumberText.h"
#include "platform/QtTranslations.h"
#include "platform/Version.h"
#include "settings/Settings.h"
#include "settings/Utils.h"

namespace {

const char* const kHelpPointer = "Alle Befehle und Angaben: korvella-cli --help";

// The window's settings (korvella.ini) serve the command line too, when it
// lies beside the window's program file. A program path that cannot be found
// leaves the settings at their defaults, with a note.
void UseWindowSettings() {
  const std::string self = RunningProgramFilePath();
  SetProgramFilePath(self.empty() ? std::string() : DirectoryOf(self) + "korvella");
  SetIniNoticeHandler([](const std::string& text) { WriteStderr("korvella-cli: Hinweis: " + text + "\n"); });
}

// korvella.ini is the window's file: its numbers are written in the
// locale's notation, whatever the command line reads and writes.
TSettings WindowSettings() {
  SetDecimalSeparator(0);  // the locale's again
  const TSettings settings = ReadSettings();
  SetDecimalSeparator('.');
  return settings;
}

// A closed standard stream would hand its number to the next file opened,
// which would then receive the output. Standard output closed is held by a
// read-only /dev/null, so that writing the result fails and is reported.
void HoldClosedStandardStreams() {
  for (const int fd : {0, 1, 2}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

// The result counts only once it is written: a full disk or a closed output
// is an error, not a success.
int OutputStatus(int code) {
  std::cout.flush();
  if (std::cout) return code;
  WriteStderr("korvella-cli: Die Ausgabe kann nicht geschrieben werden (Datenträger voll oder Ausgabe geschlossen)\n");
  return 1;
}

// Qt's notes (a missing runtime folder and the like) would mix with the one
// line of error this program promises; only its fatal messages pass.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) WriteStderr(message.toStdString() + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  // Numbers are read and written with a decimal point in every locale, so
  // that a script means the same on every machine (the window keeps the
  // locale's separator).
  SetDecimalSeparator('.');
  std::vector<std::string> args(argv + 1, argv + argc);
  TCommand command;
  try {
    command = ParseCommandLine(args);
  } catch (const ECliValue& e) {
    // The value is named in the line; the whole usage would bury it.
    std::cerr << "korvella-cli: " << e.what() << "\n" << kHelpPointer << "\n";
    return 2;
  } catch (const ECliUsage& e) {
    std::cerr << "korvella-cli: " << e.what() << "\n\n" << UsageText();
    return 2;
  }
  if (std::holds_alternative<THelpRequest>(command)) {
    std::cout << HelpText();
    return OutputStatus(0);
  }
  if (std::holds_alternative<TVersionRequest>(command)) {
    std::cout << "korvella-cli " << ProgramVersion() << "\n";
    return OutputStatus(0);
  }

  // Drawing text needs fonts, hence an application; never a display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(QuietQtMessages);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  // Qt's own texts (a reader's error) in German, as every message here is.
  const auto qtTexts = InstallQtTranslations(QLocale(QLocale::German, QLocale::Germany));
  UseWindowSettings();
  try {
    if (std::holds_alternative<TRegionsOptions>(command)) {
      const TSettings settings = WindowSettings();
      SayFaults(settings);
      return OutputStatus(RunRegionsCommand(std::get<TRegionsOptions>(command), settings));
    }
    if (std::holds_alternative<TDetectOptions>(command))
      return OutputStatus(RunDetectCommand(std::get<TDetectOptions>(command)));
    // Read here, once: the commands and their workers get plain values.
    return OutputStatus(RunAreaCommand(std::get<TAreaOptions>(command), WindowSettings()));
  } catch (const ECliOutputRefused& e) {
    WriteStderr(std::string("korvella-cli: ") + e.what() + "\n");
    return 2;
  } catch (const std::exception& e) {
    WriteStderr(std::string("korvella-cli: ") + e.what() + "\n");
    return 1;
  }
}
