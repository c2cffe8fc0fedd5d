#include "imaging/PictureSave.h"

#include <QFileInfo>
#include <QIODevice>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/FileName.h"
#include "platform/FilePath.h"

std::string PictureSaveName(const std::string& typed) { return WithDefaultExtension(typed, "png"); }

void SavePictureByExtension(const TBitmap& picture, const std::string& path) {
  const QString suffix = QFileInfo(FileNameText(path)).suffix().toLower();
  const char* format = suffix == "bmp" ? "BMP" : suffix == "png" ? "PNG" : nullptr;
  if (!format)
    throw EKorvellaError("Bilder werden als BMP (.bmp) oder PNG (.png) gespeichert; " + path +
                         " hat keine dieser Endungen.");
  if (picture.Empty()) throw EKorvellaError("Es gibt hier noch kein Bild zum Speichern.");
  WriteFileAtomically(path, [&](QIODevice& file) { return picture.Image().save(&file, format); });
}
