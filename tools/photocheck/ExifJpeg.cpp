#include "tools/photocheck/ExifJpeg.h"

#include <QBuffer>
#include <QFile>
#include <cmath>
#include <cstdlib>

namespace {

// The EXIF segment's payload ("Exif\0\0" and the TIFF structure).
QByteArray ExifPayload(const std::vector<TExifValue>& entries) {
  ExifData* data = exif_data_new();
  const ExifByteOrder order = EXIF_BYTE_ORDER_INTEL;
  exif_data_set_byte_order(data, order);
  ExifMem* mem = exif_mem_new_default();
  for (const TExifValue& v : entries) {
    ExifEntry* e = exif_entry_new_mem(mem);
    e->tag = v.Tag;
    e->format = v.Format;
    e->components = 1;
    e->size = exif_format_get_size(v.Format);
    e->data = static_cast<unsigned char*>(exif_mem_alloc(mem, e->size));
    if (v.Format == EXIF_FORMAT_SHORT) exif_set_short(e->data, order, ExifShort(v.Value));
    if (v.Format == EXIF_FORMAT_LONG) exif_set_long(e->data, order, ExifLong(v.Value));
    if (v.Format == EXIF_FORMAT_RATIONAL)
      exif_set_rational(e->data, order, ExifRational{ExifLong(std::lround(v.Value * 100)), 100});
    exif_content_add_entry(data->ifd[EXIF_IFD_EXIF], e);
    exif_entry_unref(e);
  }
  exif_mem_unref(mem);
  unsigned char* bytes = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data, &bytes, &size);
  QByteArray payload(reinterpret_cast<const char*>(bytes), int(size));
  std::free(bytes);
  exif_data_unref(data);
  return payload;
}

}  // namespace

bool WriteExifJpeg(const std::string& path, const QImage& picture, const std::vector<TExifValue>& entries) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "JPG", 95) || jpeg.size() < 2) return false;
  const QByteArray payload = ExifPayload(entries);
  const int length = payload.size() + 2;
  QByteArray segment("\xFF\xE1", 2);
  segment.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
  jpeg.insert(2, segment);
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}
