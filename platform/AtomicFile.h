#pragma once
// Every file the program writes is written whole: into a temporary file beside
// it, renamed over it once complete. An interrupted or failed write leaves the
// earlier file as it was, or no file, never a part of one.
#include <QFile>
#include <functional>
#include <string>

class QIODevice;

class TAtomicFile {
 public:
  explicit TAtomicFile(std::string path);
  ~TAtomicFile();  // a file not committed is removed
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // Creates the temporary file. A link is written where it points (a link
  // that points nowhere is refused), a read-only file is refused like a
  // read-only folder, and only a regular file is replaced: a device or pipe
  // in its place stays. False when it cannot be written (errno tells why).
  bool Open();
  // The file being written, once opened.
  QFile& Device() { return FFile; }
  // The file that is replaced: the path, or where its link points.
  const std::string& Target() const { return FTarget; }
  // Renames the complete file over the target, with the old file's
  // permissions and owner. False (errno tells why) leaves the old file.
  bool Commit();

 private:
  void Discard();
  std::string FPath, FTarget, FTemporary;
  QFile FFile;
  bool FExisted = false;
  unsigned FMode = 0, FOwner = 0, FGroup = 0;
};

// Runs write on a temporary file beside path and renames it over path when
// write returns true; otherwise, or when the file system refuses, the old
// file stays untouched and EFCreateError is thrown.
void WriteFileAtomically(const std::string& path, const std::function<bool(QIODevice&)>& write);
