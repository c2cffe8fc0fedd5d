#include "cli/CsvOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "cli/CellText.h"
#include "cli/OutputCheck.h"
#include "cli/CliErrors.h"
#include "platform/AtomicFile.h"
#include "platform/FilePath.h"

namespace {

// A pipe or device in the table's place (/dev/stdout, a shell's >(...)) is
// written to as it is; only a regular file can be replaced whole.
bool IsStream(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

}  // namespace

std::string WithEmptyErrorCells(const std::string& rows) {
  std::string out;
  out.reserve(rows.size() + rows.size() / 16);
  bool quoted = false;
  for (const char c : rows) {
    if (c == '"') quoted = !quoted;
    if (c == '\n' && !quoted) out += ',';
    out += c;
  }
  return out;
}

std::string CsvField(const std::string& text) {
  const std::string cell = CellText(text);
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

TCsvFile::TCsvFile(const std::string& path, const std::string& heading, bool append)
    : FPath(path), FHeading(heading + ",error") {
  if (path.empty()) return;
  FColumns = static_cast<size_t>(std::count(FHeading.begin(), FHeading.end(), ',')) + 1;
  Open(append);
}

TCsvFile::~TCsvFile() = default;

void TCsvFile::Open(bool append) {
  bool fresh = !append;
  if (ToStandardOutput()) {
    Check(FStream.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle));
    FOut = &FStream;
  } else if (IsStream(FPath)) {
    const int fd = open(FPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : 0));
    Check(fd >= 0 && FStream.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    FOut = &FStream;
  } else {
    FAtomic = std::make_unique<TAtomicFile>(FPath);
    Check(FAtomic->Open());
    FOut = &FAtomic->Device();
    if (append) {
      CopyEarlierRows();
      fresh = FAtomic->Device().pos() == 0;
    } else {
      fresh = true;
    }
  }
  // Buffered: a device that refuses it fails with the first rows.
  if (fresh) Check(FOut->write((FHeading + "\n").c_str()) == static_cast<qint64>(FHeading.size() + 1));
}

// The earlier table comes first in the new file; the old one stays in
// place until the new one is complete.
void TCsvFile::CopyEarlierRows() {
  QFile earlier;
  if (OpenRegularFile(FAtomic->Target(), earlier, false) != TOpenResult::Opened) return;
  const QByteArray rows = earlier.readAll();
  Check(earlier.error() == QFileDevice::NoError);
  if (rows.isEmpty()) return;
  const std::string heading = FirstLine(rows.left(64 * 1024).toStdString());
  if (heading != FHeading)
    throw ECliOutputRefused("--append: " + FPath + " hat andere Spalten (" + heading + ") als diese Tabelle (" +
                            FHeading + ") und bleibt, wie sie ist.");
  Put(rows.toStdString() + (rows.endsWith('\n') ? "" : "\n"));
}

void TCsvFile::Write(const std::string& rows) {
  if (FOut && !rows.empty()) Put(WithEmptyErrorCells(rows));
}

void TCsvFile::WriteError(const std::string& file, const std::string& error) {
  if (FOut) Put(CsvField(file) + std::string(FColumns - 1, ',') + CsvField(error) + "\n");
}

void TCsvFile::Close() {
  if (!FOut) return;
  FOut = nullptr;
  if (FAtomic) {
    Check(FAtomic->Commit());
  } else {
    FStream.close();
    Check(FStream.error() == QFileDevice::NoError);
  }
}

void TCsvFile::Put(const std::string& text) {
  Check(FOut->write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
        FOut->flush());
}

void TCsvFile::Check(bool ok) {
  if (!ok) throw ECliInput(FPath + ": Die Tabelle kann nicht geschrieben werden");
}
