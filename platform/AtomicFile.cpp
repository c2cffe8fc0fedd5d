#include "platform/AtomicFile.h"

#include <QSaveFile>

#include "platform/Errors.h"
#include "platform/FilePath.h"

void WriteFileAtomically(const std::string& path, const std::function<bool(QIODevice&)>& write) {
  QSaveFile file(FileNameText(path));
  if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit()) {
    file.cancelWriting();
    throw EFCreateError(path);
  }
}
