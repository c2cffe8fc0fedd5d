#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Errors.h"
#include "platform/TemporaryFiles.h"

namespace {

// A file that is a link is written where the link points; a link
// that points nowhere gives no target (empty).
std::string WriteTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return std::string();
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// The mask is read once: reading it means setting it, and workers write
// their files at the same time.
mode_t NewFileMode() {
  static const mode_t mask = [] {
    const mode_t m = umask(0);
    umask(m);
    return m;
  }();
  return 0666 & ~mask;
}

}  // namespace

TAtomicFile::TAtomicFile(std::string path) : FPath(std::move(path)) {}

TAtomicFile::~TAtomicFile() { Discard(); }

bool TAtomicFile::Open() {
  FTarget = FPath.empty() ? std::string() : WriteTarget(FPath);
  if (FTarget.empty()) {
    errno = ENOENT;
    return false;
  }
  struct stat old {};
  FExisted = stat(FTarget.c_str(), &old) == 0;
  if (FExisted && !S_ISREG(old.st_mode)) {
    errno = EINVAL;
    return false;
  }
  if (FExisted && access(FTarget.c_str(), W_OK) != 0) return false;
  FMode = FExisted ? (old.st_mode & 07777) : NewFileMode();
  FOwner = old.st_uid;
  FGroup = old.st_gid;
  std::string temporary = FTarget + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  FTemporary = temporary;
  RemoveOnInterrupt(FTemporary);
  if (!FFile.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    close(fd);
    Discard();
    return false;
  }
  return true;
}

bool TAtomicFile::Commit() {
  if (FTemporary.empty()) return false;
  const int fd = FFile.handle();
  bool ok = FFile.flush() && FFile.error() == QFileDevice::NoError;
  ok = ok && fchmod(fd, FMode) == 0;
  if (ok && FExisted && (FOwner != geteuid() || FGroup != getegid())) (void)!fchown(fd, FOwner, FGroup);
  ok = ok && fsync(fd) == 0;
  FFile.close();
  ok = ok && FFile.error() == QFileDevice::NoError;
  ok = ok && rename(FTemporary.c_str(), FTarget.c_str()) == 0;
  if (!ok) {
    const int error = errno;
    Discard();
    errno = error;
    return false;
  }
  KeepOnInterrupt(FTemporary);
  FTemporary.clear();
  return true;
}

void TAtomicFile::Discard() {
  if (FFile.isOpen()) FFile.close();
  if (FTemporary.empty()) return;
  unlink(FTemporary.c_str());
  KeepOnInterrupt(FTemporary);
  FTemporary.clear();
}

void WriteFileAtomically(const std::string& path, const std::function<bool(QIODevice&)>& write) {
  TAtomicFile file(path);
  if (!file.Open() || !write(file.Device()) || !file.Commit()) throw EFCreateError(path);
}
