#include "imaging/PictureReader.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "imaging/BmpReader.h"
#include "imaging/DecoderMessages.h"
#include "imaging/HalveRows.h"
#include "imaging/JpegHalving.h"
#include "imaging/PictureFile.h"
#include "platform/FilePath.h"
#include "platform/MemoryLimit.h"
#include "platform/StderrGate.h"

namespace {

using namespace std::string_view_literals;

// A format known by its signature: its name for messages and Qt's reader for
// it, or none for a format the program does not read.
struct TPictureFormat {
  const char* Name;
  const char* QtFormat;
};

bool BytesAt(const QByteArray& head, qsizetype offset, std::string_view bytes) {
  return head.size() >= offset + static_cast<qsizetype>(bytes.size()) &&
         std::memcmp(head.constData() + offset, bytes.data(), bytes.size()) == 0;
}

// ISO media files (HEIF, AVIF) name their brand after the "ftyp" box type.
bool IsoBrand(const QByteArray& head, std::initializer_list<std::string_view> brands) {
  if (!BytesAt(head, 4, "ftyp")) return false;
  for (const std::string_view brand : brands)
    if (BytesAt(head, 8, brand)) return true;
  return false;
}

std::optional<TPictureFormat> FormatOf(const QByteArray& head) {
  if (BytesAt(head, 0, "\x89PNG\r\n\x1A\n"sv)) return TPictureFormat{"PNG", "png"};
  if (BytesAt(head, 0, "\xFF\xD8\xFF"sv)) return TPictureFormat{"JPEG", "jpeg"};
  if (BytesAt(head, 0, "II*\0"sv) || BytesAt(head, 0, "MM\0*"sv) || BytesAt(head, 0, "II+\0"sv) ||
      BytesAt(head, 0, "MM\0+"sv))
    return TPictureFormat{"TIFF", "tiff"};
  if (BytesAt(head, 0, "RIFF") && BytesAt(head, 8, "WEBP")) return TPictureFormat{"WebP", "webp"};
  // Pictures a user may well pick, which deserve a better answer than
  // "no bitmap".
  if (BytesAt(head, 0, "GIF87a") || BytesAt(head, 0, "GIF89a"))
    return TPictureFormat{"GIF", nullptr};
  if (IsoBrand(head, {"avif", "avis"})) return TPictureFormat{"AVIF", nullptr};
  if (IsoBrand(head, {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"}))
    return TPictureFormat{"HEIF", nullptr};
  if (BytesAt(head, 0, "\0\0\0\x0CjP  \r\n\x87\n"sv) || BytesAt(head, 0, "\xFF\x4F\xFF\x51"sv))
    return TPictureFormat{"JPEG 2000", nullptr};
  if (BytesAt(head, 0, "\xFF\x0A"sv) || BytesAt(head, 0, "\0\0\0\x0CJXL \r\n\x87\n"sv))
    return TPictureFormat{"JPEG XL", nullptr};
  if (BytesAt(head, 0, "8BPS")) return TPictureFormat{"Photoshop (PSD)", nullptr};
  return std::nullopt;
}

// The format of a regular file by its first bytes, the file opened by the
// name's bytes; nothing for anything else (a folder, a pipe, a file that
// cannot be opened), which the bitmap loader then reports as it always has.
std::optional<TPictureFormat> SniffFormat(const std::string& path, QFile& file) {
  if (OpenRegularFile(path, file, false) != TOpenResult::Opened) return std::nullopt;
  return FormatOf(file.read(16));
}

[[noreturn]] void CannotRead(const TPictureFormat& format, const QString& reason) {
  throw EPictureFormatError(std::string("Das ") + format.Name +
                            "-Bild kann nicht gelesen werden: " + reason.toStdString());
}

std::string SizeText(QSize size) {
  return "ein Bild von " + std::to_string(size.width()) + " × " + std::to_string(size.height()) + " Pixeln";
}

// Bytes of the decoded picture and its 24-bit copy.
uint64_t DecodingBytes(QSize size, QImage::Format decoded) {
  const int decodedBits =
      decoded == QImage::Format_Invalid ? 64 : QImage::toPixelFormat(decoded).bitsPerPixel();
  const uint64_t pixels = static_cast<uint64_t>(size.width()) * static_cast<uint64_t>(size.height());
  return pixels * decodedBits / 8 + pixels * 3;
}

// 24 bits per pixel. Qt drops alpha and keeps the colour, even under full
// transparency, as the bitmap decoder does.
QImage To24Bits(QImage image) {
  const QSize size = image.size();
  image.convertTo(QImage::Format_BGR888);
  if (image.isNull())
    throw EOutOfMemory(SizeText(size) + " lässt sich nicht in 24 Bit umwandeln");
  return image;
}

// What a reader's failure means, in the program's language; a message the
// reader gave on the way tells more than its error code.
QString FailureReason(const QImageReader& reader, const QStringList& messages) {
  switch (reader.error()) {
    case QImageReader::DeviceError:
      return QStringLiteral("die Datei kann nicht gelesen werden");
    case QImageReader::UnsupportedFormatError:
      return QStringLiteral("diese Art der Kodierung wird nicht unterstützt");
    case QImageReader::InvalidDataError:
      return messages.isEmpty() ? QStringLiteral("die Bilddaten sind beschädigt oder unvollständig")
                                : QStringLiteral("die Bilddaten sind beschädigt oder unvollständig (%1)")
                                      .arg(messages.front());
    default:
      return reader.errorString();
  }
}

// A decoder that went on past damage: a JPEG cut short or with broken
// codes comes out with the rest grey, reported only as a warning.
std::optional<QString> DamageWarning(const QStringList& messages) {
  for (const QString& m : messages)
    if (m.contains(QLatin1String("premature end"), Qt::CaseInsensitive) ||
        m.contains(QLatin1String("bad Huffman code"), Qt::CaseInsensitive) ||
        m.contains(QLatin1String("bad arithmetic code"), Qt::CaseInsensitive))
      return m;
  return std::nullopt;
}

bool AllocationRefused(const QStringList& messages) {
  for (const QString& m : messages)
    if (m.contains(QLatin1String("allocation limit"))) return true;
  return false;
}

QImage ReadWithQt(QFile& file, const TPictureFormat& format) {
  if (!QImageReader::supportedImageFormats().contains(format.QtFormat))
    CannotRead(format, QStringLiteral("das Qt-Modul für %1-Bilder ist nicht installiert "
                                      "(Paket qt6-image-formats-plugins)")
                           .arg(QString::fromLatin1(format.Name)));
  file.seek(0);
  QImageReader reader(&file, format.QtFormat);
  reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(true);
  // Only around the libraries' own calls: libpng and libtiff print their
  // complaints straight to standard error, and Qt's readers warn.
  TDecoderMessages messages;
  QSize size;
  QImage::Format decoded;
  {
    const TQuietStderr quiet;
    size = reader.size();
    decoded = reader.imageFormat();
  }

  // The declared size against the memory left beside the pictures other
  // workers are decoding now, before anything is allocated.
  std::optional<TMemoryReservation> reserved;
  uint64_t limit = PictureMemoryLimit();
  if (size.isValid()) {
    const uint64_t needed = DecodingBytes(size, decoded), others = TMemoryReservation::Reserved();
    reserved.emplace(needed, limit);
    if (!reserved->Held())
      throw EOutOfMemory(SizeText(size) + " braucht beim Lesen etwa " + GigabyteText(needed) + ", verfügbar sind " +
                         GigabyteText(limit > others ? limit - others : 0));
    limit = needed;
    CheckPictureMemory(size.width(), size.height());
  }
  reader.setAllocationLimit(static_cast<int>(std::min<uint64_t>((limit >> 20) + 1, INT32_MAX)));
  QImage image;
  {
    const TQuietStderr quiet;
    image = reader.read();
  }
  if (image.isNull() && AllocationRefused(messages.Messages()))
    throw EOutOfMemory((size.isValid() ? SizeText(size) : std::string("das Bild")) +
                       " passt nicht in den verfügbaren Speicher (" + GigabyteText(limit) + ")");
  if (image.isNull()) CannotRead(format, FailureReason(reader, messages.Messages()));
  if (const std::optional<QString> damage = DamageWarning(messages.Messages()))
    CannotRead(format, QStringLiteral("die Datei ist beschädigt oder unvollständig (%1)").arg(*damage));
  return To24Bits(std::move(image));
}

}  // namespace

namespace {

// A picture Qt reads, in 24 bits; a bitmap is left to our own decoder (false).
bool ReadOtherFormat(const std::string& path, QImage& image) {
  QFile file;
  const std::optional<TPictureFormat> format = SniffFormat(path, file);
  if (!format) return false;
  if (!format->QtFormat)
    throw EPictureFormatError(
        std::string("Das Bildformat ") + format->Name +
        " wird nicht unterstützt (lesbar sind BMP, PNG, JPEG, TIFF und WebP)");
  image = ReadWithQt(file, *format);
  return true;
}

}  // namespace

void LoadPictureFile(const std::string& path, TBitmap& bitmap) {
  QImage image;
  if (!ReadOtherFormat(path, image)) {
    LoadBitmapFile(path, bitmap);
    return;
  }
  bitmap.Assign(image);
}

void LoadHalvedPictureFile(const std::string& path, TBitmap& bitmap, int32_t& width, int32_t& height) {
  if (LoadHalvedJpeg(path, bitmap, width, height)) return;
  QImage image;
  if (!ReadOtherFormat(path, image)) {
    LoadHalvedBitmapFile(path, bitmap, width, height);
    return;
  }
  width = image.width();
  height = image.height();
  AssignHalved(bitmap, HalvePicture(image), width, height);
}
