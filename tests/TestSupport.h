#pragma once
// Shared helpers of the test programs.
#include <QByteArray>
#include <cstdint>
#include <string>

class QImage;

// Folder for this test program's files, emptied at start.
std::string TestTempDir();

// A JPEG of the picture as Qt writes it, progressive on request; empty when
// it cannot be written.
QByteArray QtJpeg(const QImage& picture, int quality, bool progressive = false);

// A JPEG of the picture with an EXIF orientation tag: the APP1 segment of a
// camera, reduced to the one entry, put right after the start marker. Empty
// when the picture cannot be written.
QByteArray JpegWithOrientation(const QImage& stored, uint16_t orientation, int quality = 100);
