/*
 * Maps a picture file name's extension, in any case, to a Qt image format, refusing other
 * extensions with a German message, and writes the picture in that format through
 * WriteFileAtomically.
 */
#include "imaging/PictureSave.h"

#include <QFileInfo>
#include <QIODevice>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/FileName.h"
#include "platform/FilePath.h"

std::string PictureSaveName(const std::string& typed) { return WithDefaultExtension(typed, "png"); }

const char* PictureFormatOf(const std::string& path, const char* withoutExtension) {
  const QString suffix = QFileInfo(FileNameText(path)).suffix().toLower();
  // A name such as "scan" gets the caller's withoutExtension, which may itself be nullptr and is
  // then refused like an unknown extension.
  if (suffix.isEmpty()) return withoutExtension;
  if (suffix == "png") return "PNG";
  if (suffix == "bmp") return "BMP";
  if (suffix == "tif" || suffix == "tiff") return "TIFF";
  if (suffix == "jpg" || suffix == "jpeg") return "JPEG";
  return nullptr;
}

std::string UnknownPictureExtensionMessage(const std::string& path) {
  return "Bilder werden als PNG (.png), BMP (.bmp), TIFF (.tif, .tiff) oder JPEG (.jpg, .jpeg) gespeichert; " +
         path + " hat keine dieser Endungen.";
}

void SavePictureByExtension(const TBitmap& picture, const std::string& path, const char* withoutExtension) {
  const char* format = PictureFormatOf(path, withoutExtension);
  // The format is checked before emptiness, so a bad extension is reported even when there is no
  // picture.
  if (!format) throw EKorvellaError(UnknownPictureExtensionMessage(path));
  if (picture.Empty()) throw EKorvellaError("Es gibt hier noch kein Bild zum Speichern.");
  // -1 leaves the quality to Qt's default for the non-JPEG formats.
  const int quality = std::string(format) == "JPEG" ? 95 : -1;
  WriteFileAtomically(path, [&](QIODevice& file) { return picture.Image().save(&file, format, quality); });
}
