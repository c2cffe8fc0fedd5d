#include "platform/FilePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <climits>

namespace {

// A program file replaced while it runs reads as "PATH (deleted)".
std::string Undeleted(std::string path) {
  const std::string deleted = " (deleted)";
  struct stat info {};
  if (path.ends_with(deleted) && stat(path.c_str(), &info) != 0)
    path.resize(path.size() - deleted.size());
  return path;
}

}  // namespace

std::string RunningProgramFilePath() {
  // The kernel's link gives the bytes whatever their encoding; Qt's own
  // answer (from the same link, decoded) is the fallback elsewhere.
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length > 0 && static_cast<size_t>(length) < sizeof buffer)
    return Undeleted(std::string(buffer, static_cast<size_t>(length)));
  if (QCoreApplication::instance()) return FileNameBytes(QCoreApplication::applicationFilePath());
  return std::string();
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int OpenRegularDescriptor(const std::string& path, TOpenResult& result, int& error) {
  error = 0;
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) {
    error = path.empty() ? ENOENT : errno;
    result = error == ENOENT || error == ENOTDIR ? TOpenResult::Missing : TOpenResult::Failed;
    return -1;
  }
  result = TOpenResult::NotRegular;
  if (!S_ISREG(info.st_mode)) return -1;
  // Non-blocking in case a pipe took the file's place since the check.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    result = error == ENOENT ? TOpenResult::Missing : TOpenResult::Failed;
    return -1;
  }
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  result = TOpenResult::Opened;
  return fd;
}

TOpenResult OpenRegularFile(const std::string& path, QFile& file, bool unbuffered) {
  TOpenResult result = TOpenResult::Failed;
  int error = 0;
  const int fd = OpenRegularDescriptor(path, result, error);
  if (fd < 0) return result;
  const QIODevice::OpenMode mode = unbuffered ? QIODevice::ReadOnly | QIODevice::Unbuffered : QIODevice::ReadOnly;
  if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
    close(fd);
    return TOpenResult::Failed;
  }
  return TOpenResult::Opened;
}

QString FileNameText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string FileNameBytes(const QString& name) { return QFile::encodeName(name).toStdString(); }

std::string FileKindText(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return {};
  if (S_ISDIR(info.st_mode)) return "ein Ordner";
  if (S_ISFIFO(info.st_mode)) return "eine Pipe (FIFO)";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "ein Gerät";
  if (S_ISSOCK(info.st_mode)) return "ein Socket";
  return "eine besondere Datei";
}
