// Replacing a file's content whole, so that a reader never sees half of it.
#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

bool WriteAll(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// Writes the whole content beside the file and renames it over the file, so
// the old file stays intact until the new one is complete. The old file's
// permissions carry over; a read-only file is refused like a read-only folder.
// Only a regular file is replaced: a device or pipe in its place stays.
bool ReplaceFile(const std::string& path, const std::string& content) {
  const std::string target = WriteTarget(path);
  if (target.empty()) return false;
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    errno = EINVAL;
    return false;
  }
  if (exists && access(target.c_str(), W_OK) != 0) return false;
  std::string temporary = target + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, content);
  ok = ok && fchmod(fd, exists ? (old.st_mode & 07777) : NewFileMode()) == 0;
  if (ok && exists && (old.st_uid != geteuid() || old.st_gid != getegid()))
    (void)!fchown(fd, old.st_uid, old.st_gid);
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}
