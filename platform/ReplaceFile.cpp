// Replacing a file's content whole, so that a reader never sees half of it.
#include "platform/ReplaceFile.h"

#include <cerrno>

#include "platform/AtomicFile.h"

bool ReplaceFile(const std::string& path, const std::string& content) {
  TAtomicFile file(path);
  if (!file.Open()) return false;
  if (file.Device().write(content.data(), static_cast<qint64>(content.size())) !=
      static_cast<qint64>(content.size())) {
    errno = EIO;
    return false;
  }
  return file.Commit();
}
