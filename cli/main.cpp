// korvella-cli: the detection and the area measurement without a window, for
// batches, scripts and tests.
#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "platform/FilePath.h"
#include "settings/Utils.h"

namespace {

// The window's settings (korvella.ini) serve the command line too, when it
// lies beside the window's program file. A program path that cannot be found
// leaves the settings at their defaults, with a note.
void UseWindowSettings() {
  const std::string self = RunningProgramFilePath();
  SetProgramFilePath(self.empty() ? std::string() : DirectoryOf(self) + "korvella");
  SetIniNoticeHandler([](const std::string& text) { std::cerr << "korvella-cli: note: " << text << "\n"; });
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

// The result counts only once it is written: a full disk or a closed pipe is
// an error, not a success.
int WriteOutput(const std::string& text) {
  errno = 0;
  std::cout << text << std::flush;
  if (std::cout) return 0;
  std::cerr << "korvella-cli: the output could not be written"
            << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) << "\n";
  return 1;
}

// Qt's notes (a missing runtime folder and the like) would mix with the one
// line of error this program promises; only its fatal messages pass.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << message.toStdString() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  std::vector<std::string> args(argv + 1, argv + argc);
  TCommand command;
  try {
    command = ParseCommandLine(args);
  } catch (const ECliUsage& e) {
    std::cerr << "korvella-cli: " << e.what() << "\n\n" << UsageText();
    return 2;
  }
  if (std::holds_alternative<THelpRequest>(command)) {
    return WriteOutput(HelpText());
  }

  // Drawing text needs fonts, hence an application; never a display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(QuietQtMessages);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  UseWindowSettings();
  try {
    const std::string output = std::holds_alternative<TDetectOptions>(command)
                                   ? RunDetectCommand(std::get<TDetectOptions>(command))
                                   : RunAreaCommand(std::get<TAreaOptions>(command));
    return WriteOutput(output);
  } catch (const std::exception& e) {
    std::cerr << "korvella-cli: " << e.what() << "\n";
    return 1;
  }
}
