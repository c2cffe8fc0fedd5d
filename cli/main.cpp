// korvella-cli: the detection and the area measurement without a window, for
// batches, scripts and tests.
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/StderrGate.h"

#include "cli/Commands.h"
#include "cli/Options.h"
#include "platform/NumberText.h"
#include "settings/Utils.h"

namespace {

// The window's settings (korvella.ini) serve the command line too, when it
// lies beside the window's program file.
void UseWindowSettings() {
  const QFileInfo self(QCoreApplication::applicationFilePath());
  SetProgramFilePath((self.absolutePath() + "/korvella").toStdString());
}

// Qt's notes (a missing runtime folder and the like) would mix with the one
// line of error this program promises; only its fatal messages pass.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) WriteStderr(message.toStdString() + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  TCommand command;
  try {
    command = ParseCommandLine(args);
  } catch (const ECliUsage& e) {
    std::cerr << "korvella-cli: " << e.what() << "\n\n" << UsageText();
    return 2;
  }
  if (std::holds_alternative<THelpRequest>(command)) {
    std::cout << HelpText();
    return 0;
  }

  // Drawing text needs fonts, hence an application; never a display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(QuietQtMessages);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  UseWindowSettings();
  DecimalSeparator();  // read from the locale once, before pictures run on several threads
  try {
    if (std::holds_alternative<TDetectOptions>(command)) return RunDetectCommand(std::get<TDetectOptions>(command));
    return RunAreaCommand(std::get<TAreaOptions>(command));
  } catch (const std::exception& e) {
    WriteStderr(std::string("korvella-cli: ") + e.what() + "\n");
    return 1;
  }
}
