// Every test program runs headless with a Qt application, which fonts and
// widgets need.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// Removed by the bytes of its entries' names: the tests leave names that are
// not UTF-8, which a QDir cannot name and so would not remove.
std::string TestTempDir() {
  static const std::string dir = [] {
    const std::string path = QDir::tempPath().toStdString() + "/korvella-test-" +
                             std::to_string(QCoreApplication::applicationPid());
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path, ignored);
    return path;
  }();
  return dir;
}

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(TestTempDir(), ignored);
  return result;
}

QByteArray QtJpeg(const QImage& picture, int quality, bool progressive) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  writer.setProgressiveScanWrite(progressive);
  if (!writer.write(picture)) return {};
  return jpeg;
}

QByteArray JpegWithOrientation(const QImage& stored, uint16_t orientation, int quality) {
  const QByteArray jpeg = QtJpeg(stored, quality);
  if (jpeg.isEmpty()) return {};
  const QByteArray tiff = QByteArray("II*\0\x08\0\0\0", 8)             // little-endian, IFD at 8
                          + QByteArray("\x01\0", 2)                    // one entry
                          + QByteArray("\x12\x01\x03\0\x01\0\0\0", 8)  // 0x0112 SHORT x 1
                          + QByteArray(1, static_cast<char>(orientation)) + QByteArray(3, '\0') +
                          QByteArray(4, '\0');  // no next IFD
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  const int length = static_cast<int>(payload.size()) + 2;
  QByteArray app1("\xFF\xE1", 2);
  app1.append(static_cast<char>(length >> 8))
      .append(static_cast<char>(length & 0xFF))
      .append(payload);
  return jpeg.left(2) + app1 + jpeg.mid(2);
}

