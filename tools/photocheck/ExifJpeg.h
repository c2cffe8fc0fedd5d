#pragma once
// JPEG files carrying chosen EXIF entries, as cameras write them, for tests
// of reading the focal length.
#include <libexif/exif-data.h>

#include <QImage>
#include <string>
#include <vector>

struct TExifValue {
  ExifTag Tag;
  ExifFormat Format;  // SHORT, LONG or RATIONAL (stored to 1/100)
  double Value;
};

// Writes the picture as a JPEG (quality 95) with an EXIF segment of the
// entries right after its start marker. Returns false when it cannot be written.
bool WriteExifJpeg(const std::string& path, const QImage& picture, const std::vector<TExifValue>& entries);
