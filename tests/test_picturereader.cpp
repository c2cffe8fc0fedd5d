// Opening pictures of every format the program reads: the same picture in
// any lossless format gives the same pixels and the same detection, photos
// come upright, every pixel layout becomes 24 bits, and what cannot be read
// says which format and why.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "detection/DetectRefBalls.h"
#include "imaging/BmpReader.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureReader.h"
#include "platform/MemoryLimit.h"
#include "platform/RunObserver.h"
#include "tools/synthetic/SyntheticPicture.h"

namespace {

std::string TempPath(const std::string& name) { return TestTempDir() + "/" + name; }

void WriteBytes(const std::string& path, const QByteArray& bytes) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Saves the picture with Qt's writer for the format; lossless where the
// format allows it.
std::string SaveAs(const QImage& image, const std::string& name, const char* format) {
  const std::string path = TempPath(name);
  QImageWriter writer(QString::fromStdString(path), format);
  if (QByteArray(format) == "webp") writer.setQuality(100);  // lossless WebP
  EXPECT_TRUE(writer.write(image)) << name << ": " << writer.errorString().toStdString();
  return path;
}

QByteArray Bytes(const QImage& image) {
  return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

TColor Colour(QRgb rgb) {
  return TColor{static_cast<uint8_t>(qRed(rgb)), static_cast<uint8_t>(qGreen(rgb)),
                static_cast<uint8_t>(qBlue(rgb))};
}

// The detection as the window runs it: open, halve, detect.
struct TDetected {
  TBitmap Picture, Accu, Edge, Votes;
  CTImage EdgeImage, MagImage;
  tLabelObjcts Objects;
};

void Detect(const std::string& path, TDetected& run) {
  LoadPictureFile(path, run.Picture);
  const int width = run.Picture.Width(), height = run.Picture.Height();
  HalveBitmap(run.Picture);
  TDetectionTargets targets{run.Picture, run.Accu, run.Edge, run.Votes,     500,
                            415,         width,    height,   run.EdgeImage, run.MagImage};
  TSilentObserver observer;
  DetectRefBalls(targets, run.Objects, observer);
}

}  // namespace

TEST(LoadPictureFile, SamePictureInLosslessFormatsGivesTheSameDetection) {
  TSyntheticScene scene;
  scene.Width = 360;
  scene.Height = 240;
  scene.Balls = {{90, 80, 24}, {260, 150, 30}};
  scene.Seed = 11;
  TBitmap original;
  RenderScene(scene, original);
  const std::string bmp = TempPath("scene.bmp");
  original.SaveToFile(bmp);

  TDetected reference;
  Detect(bmp, reference);
  int accepted = 0;
  for (const tLabelObs& o : reference.Objects) accepted += o.IsBall ? 1 : 0;
  ASSERT_GT(accepted, 0) << "the scene must show balls the detection accepts";

  for (const auto& [name, format] : {std::pair{"scene.png", "png"}, std::pair{"scene.tif", "tiff"},
                                     std::pair{"scene.webp", "webp"}}) {
    SCOPED_TRACE(name);
    TDetected run;
    Detect(SaveAs(original.Image(), name, format), run);
    EXPECT_EQ(Bytes(run.Picture.Image()), Bytes(reference.Picture.Image()));  // marks included
    EXPECT_EQ(Bytes(run.Accu.Image()), Bytes(reference.Accu.Image()));
    EXPECT_EQ(Bytes(run.Edge.Image()), Bytes(reference.Edge.Image()));
    ASSERT_EQ(run.Objects.size(), reference.Objects.size());
    for (size_t i = 0; i < run.Objects.size(); ++i) {
      const tLabelObs &a = run.Objects[i], &b = reference.Objects[i];
      EXPECT_EQ(std::tie(a.X, a.Y, a.Count, a.BorderCount, a.RMin, a.RMax, a.IsBall, a.Border),
                std::tie(b.X, b.Y, b.Count, b.BorderCount, b.RMin, b.RMax, b.IsBall, b.Border))
          << "object " << i;
    }
  }
}

TEST(LoadPictureFile, EveryPixelLayoutBecomesTheSame24BitPicture) {
  // Four pixels whose colours each layout can hold exactly.
  const std::vector<QRgb> colours = {qRgb(0, 0, 0), qRgb(255, 128, 1), qRgb(17, 200, 96),
                                     qRgb(255, 255, 255)};
  const std::vector<QRgb> greys = {qRgb(0, 0, 0), qRgb(77, 77, 77), qRgb(200, 200, 200),
                                   qRgb(255, 255, 255)};
  auto filled = [](QImage image, const std::vector<QRgb>& pixels) {
    for (int i = 0; i < 4; ++i) image.setPixel(i % 2, i / 2, pixels[static_cast<size_t>(i)]);
    return image;
  };
  QImage palette(2, 2, QImage::Format_Indexed8);
  palette.setColorTable(QList<QRgb>(colours.begin(), colours.end()));
  for (int i = 0; i < 4; ++i) palette.setPixel(i % 2, i / 2, static_cast<uint>(i));
  QImage deep(2, 2, QImage::Format_RGBX64);  // 16 bits a channel, each 257 times the byte
  for (int i = 0; i < 4; ++i)
    deep.setPixelColor(i % 2, i / 2, QColor(colours[static_cast<size_t>(i)]));
  QImage grey16(2, 2, QImage::Format_Grayscale16);
  for (int i = 0; i < 4; ++i)
    grey16.setPixelColor(i % 2, i / 2, QColor(greys[static_cast<size_t>(i)]));
  // Alpha is dropped and the colour kept, transparent pixels included, as the
  // bitmap decoder does with the alpha of a 32-bit bitmap. (Lossless WebP
  // may change the colour under alpha 0, so its picture has none.)
  auto withAlpha = [&](std::vector<int> alphas) {
    QImage image(2, 2, QImage::Format_ARGB32);
    for (int i = 0; i < 4; ++i)
      image.setPixel(i % 2, i / 2,
                     (colours[static_cast<size_t>(i)] & 0xFFFFFF) |
                         (uint32_t(alphas[static_cast<size_t>(i)]) << 24));
    return image;
  };

  struct Case {
    const char* name;
    const char* format;
    QImage image;
    const std::vector<QRgb>& expected;
  };
  const Case cases[] = {
      {"rgb.png", "png", filled(QImage(2, 2, QImage::Format_RGB32), colours), colours},
      {"grey.png", "png", filled(QImage(2, 2, QImage::Format_Grayscale8), greys), greys},
      {"grey16.png", "png", grey16, greys},
      {"palette.png", "png", palette, colours},
      {"deep.png", "png", deep, colours},
      {"alpha.png", "png", withAlpha({255, 0, 128, 1}), colours},
      {"palette.tif", "tiff", palette, colours},
      {"deep.tif", "tiff", deep, colours},
      {"alpha.webp", "webp", withAlpha({255, 60, 128, 1}), colours},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap bitmap;
    LoadPictureFile(SaveAs(c.image, c.name, c.format), bitmap);
    ASSERT_EQ(bitmap.Image().format(), QImage::Format_BGR888);
    ASSERT_EQ(bitmap.Width(), 2);
    ASSERT_EQ(bitmap.Height(), 2);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(bitmap.Canvas().GetPixel(i % 2, i / 2), Colour(c.expected[static_cast<size_t>(i)]))
          << "pixel " << i;
  }
}

TEST(LoadPictureFile, CameraOrientationTurnsThePhotoUpright) {
  // Upright: 32 x 16, four quadrants of distinct colours, large enough that
  // JPEG keeps each quadrant's middle close to its colour.
  const QRgb quadrant[2][2] = {{qRgb(220, 30, 30), qRgb(30, 220, 30)},
                               {qRgb(30, 30, 220), qRgb(230, 230, 40)}};
  QImage upright(32, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) upright.setPixel(x, y, quadrant[y / 8][x / 16]);

  struct Case {
    uint16_t orientation;  // how the camera stored it: the inverse of what the tag asks
    QTransform stored;
  };
  const Case cases[] = {
      {1, QTransform()},
      {3, QTransform().rotate(180)},
      {6, QTransform().rotate(-90)},  // tag 6: turn 90 degrees clockwise to view
      {8, QTransform().rotate(90)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::string path = TempPath("photo" + std::to_string(c.orientation) + ".jpg");
    WriteBytes(path, JpegWithOrientation(upright.transformed(c.stored), c.orientation));
    TBitmap bitmap;
    LoadPictureFile(path, bitmap);
    ASSERT_EQ(bitmap.Width(), 32);
    ASSERT_EQ(bitmap.Height(), 16);
    for (int qy = 0; qy < 2; ++qy)
      for (int qx = 0; qx < 2; ++qx) {
        const TColor got = bitmap.Canvas().GetPixel(qx * 16 + 8, qy * 8 + 4);
        const TColor want = Colour(quadrant[qy][qx]);
        EXPECT_NEAR(got.R, want.R, 12) << qx << "," << qy;
        EXPECT_NEAR(got.G, want.G, 12) << qx << "," << qy;
        EXPECT_NEAR(got.B, want.B, 12) << qx << "," << qy;
      }
  }
}

TEST(LoadPictureFile, FormatIsTakenFromTheContentNotTheName) {
  QImage image(4, 2, QImage::Format_RGB32);
  image.fill(qRgb(9, 99, 199));
  const std::string png = SaveAs(image, "really-png.bmp", "png");
  const std::string bmp = SaveAs(image, "really-bmp.jpg", "bmp");
  for (const std::string& path : {png, bmp}) {
    SCOPED_TRACE(path);
    TBitmap bitmap;
    LoadPictureFile(path, bitmap);
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Canvas().GetPixel(3, 1), (TColor{9, 99, 199}));
  }
}

TEST(LoadPictureFile, WhatCannotBeReadSaysWhichFormatAndWhy) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QFile whole(QString::fromStdString(SaveAs(image, "whole.png", "png")));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray png = whole.readAll();
  WriteBytes(TempPath("cut.png"), png.left(png.size() / 2));
  WriteBytes(TempPath("notes.png"), "These are notes, not a picture.\n");
  WriteBytes(TempPath("anim.gif"), QByteArray("GIF89a\x08\0\x08\0\0\0\0;", 13));
  WriteBytes(TempPath("phone.heic"), QByteArray("\0\0\0\x18"
                                                "ftypheic\0\0\0\0mif1heic",
                                                24));
  WriteBytes(TempPath("empty.jpg"), QByteArray());
  // A JPEG cut in half decodes with a grey lower half and a warning only.
  QImage noise(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) noise.setPixel(x, y, qRgb(x * 4, (x * y) % 256, (x ^ y) * 4));
  QFile jpeg(QString::fromStdString(SaveAs(noise, "whole.jpg", "jpeg")));
  ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
  const QByteArray jpegBytes = jpeg.readAll();
  WriteBytes(TempPath("cut.jpg"), jpegBytes.left(jpegBytes.size() / 2));
  QDir().mkpath(QString::fromStdString(TempPath("folder.png")));

  struct Case {
    const char* name;
    std::string message;
    bool reasonFollows;  // the reader's own reason after the message
  };
  const Case cases[] = {
      {"cut.png", "Das PNG-Bild kann nicht gelesen werden: die Bilddaten sind beschädigt oder unvollständig", false},
      {"cut.jpg", "Das JPEG-Bild kann nicht gelesen werden: die Datei ist beschädigt oder unvollständig (", true},
      {"folder.png", "Bitmap ist ungültig: das ist ein Ordner, keine Bilddatei", false},
      {"anim.gif",
       "Das Bildformat GIF wird nicht unterstützt (lesbar sind BMP, PNG, JPEG, TIFF und WebP)",
       false},
      {"phone.heic",
       "Das Bildformat HEIF wird nicht unterstützt (lesbar sind BMP, PNG, JPEG, TIFF und WebP)",
       false},
      {"notes.png", "Bitmap ist ungültig", false},
      {"empty.jpg", "Bitmap ist ungültig", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap bitmap;
    bitmap.Canvas().PenColor = clRed;
    std::string message;
    try {
      LoadPictureFile(TempPath(c.name), bitmap);
    } catch (const EKorvellaError& e) {
      message = e.what();
    }
    if (c.reasonFollows) {
      EXPECT_EQ(message.substr(0, c.message.size()), c.message);
      EXPECT_GT(message.size(), c.message.size()) << message;
    } else {
      EXPECT_EQ(message, c.message);
    }
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Canvas().PenColor, clRed);
  }
}

TEST(LoadPictureFile, PictureTooLargeForMemoryIsRefusedBeforeDecoding) {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(Qt::white);
  const std::string path = SaveAs(image, "large.png", "png");
  TBitmap bitmap;
  bitmap.Canvas().PenColor = clRed;
  SetPictureMemoryLimit(64 * 64 * 3);  // room for the 24-bit picture alone
  EXPECT_THROW(LoadPictureFile(path, bitmap), EOutOfMemory);
  SetPictureMemoryLimit(0);
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Canvas().PenColor, clRed);
  LoadPictureFile(path, bitmap);
  EXPECT_EQ(bitmap.Width(), 64);
  EXPECT_EQ(bitmap.Canvas().PenColor, clRed);
}

// A few hundred bytes may declare a picture of gigabytes: the declared size
// is checked before decoding, against what pictures decoded beside it on
// other workers leave.
TEST(LoadPictureFile, DeclaredSizeIsCheckedAgainstTheMemoryLeftBeforeDecoding) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::white);
  QFile file(QString::fromStdString(SaveAs(image, "small.jpg", "jpeg")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bomb = file.readAll();
  const qsizetype frame = bomb.indexOf("\xFF\xC0");
  ASSERT_GT(frame, 0);
  for (const qsizetype at : {frame + 5, frame + 7}) {  // height, width: 20000
    bomb[at] = static_cast<char>(20000 >> 8);
    bomb[at + 1] = static_cast<char>(20000 & 0xFF);
  }
  WriteBytes(TempPath("bomb.jpg"), bomb);
  SetPictureMemoryLimit(uint64_t{1} << 30);
  TBitmap bitmap;
  try {
    LoadPictureFile(TempPath("bomb.jpg"), bitmap);
    ADD_FAILURE() << "decoded";
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Zu wenig Arbeitsspeicher: ein Bild von 20000 × 20000 Pixeln braucht", 0), 0u)
        << e.what();
  }
  // The small picture fits alone, but not beside another worker's.
  const std::string small = SaveAs(image, "small.png", "png");
  {
    const TMemoryReservation other((uint64_t{1} << 30) - 1000, uint64_t{1} << 30);
    ASSERT_TRUE(other.Held());
    EXPECT_THROW(LoadPictureFile(small, bitmap), EOutOfMemory);
  }
  EXPECT_EQ(TMemoryReservation::Reserved(), 0u);
  LoadPictureFile(small, bitmap);
  EXPECT_EQ(bitmap.Width(), 16);
  SetPictureMemoryLimit(0);
}
