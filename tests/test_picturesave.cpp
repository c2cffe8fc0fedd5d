// Saving a shown picture: the name's extension picks PNG, BMP, TIFF or JPEG, ".png" is
// added to a name without one, and a failed save leaves no file behind.
#include <gtest/gtest.h>

#include <QFile>

#include "TestSupport.h"
#include "imaging/PictureSave.h"
#include "platform/Errors.h"

// A dot inside a directory name is no extension, so "/a.v2/shot" still gets ".png"; a bare
// trailing dot gives "/a/shot.png", and ".PNG" is kept as typed.
TEST(PictureSaveName, AddsPngOnlyWhenTheFileNameHasNoExtension) {
  const struct {
    const char* typed;
    const char* saved;
  } cases[] = {
      {"/a/shot", "/a/shot.png"},     {"/a/shot.bmp", "/a/shot.bmp"},
      {"/a/shot.PNG", "/a/shot.PNG"}, {"/a.v2/shot", "/a.v2/shot.png"},
      {"/a/shot.", "/a/shot.png"},    {"/a/shot.jpg", "/a/shot.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureSaveName(c.typed), c.saved) << c.typed;
}

TEST(SavePictureByExtension, WritesBmpOrPngWithTheSamePixels) {
  TBitmap picture;
  picture.SetSize(7, 5);
  // Red is 30 x and green 40 y, so each of the 35 pixels has its own colour, and a swapped channel
  // or shifted row fails the comparison below.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      picture.Canvas().SetPixel(
          x, y, TColor{static_cast<uint8_t>(30 * x), static_cast<uint8_t>(40 * y), 9});
  // Extensions match in any case; "II*" opens a little-endian TIFF file.
  const struct {
    const char* name;
    QByteArray magic;
  } cases[] = {{"p.bmp", "BM"}, {"p.png", "\x89PNG"}, {"p.Bmp", "BM"},
               {"p.tif", "II*"}, {"p.TIFF", "II*"}, {"plain", "BM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = QString::fromStdString(TestTempDir() + "/" + c.name);
    // "plain" has no extension, so the "BMP" passed here decides its format, and the file is
    // written at exactly that path with no ".png" added.
    SavePictureByExtension(picture, path.toStdString(), "BMP");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith(c.magic));
    // Reloaded in the picture's BGR888 layout, the BMP, PNG and TIFF files each give back every
    // pixel unchanged.
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_BGR888), picture.Image());
  }
}

// JPEG cannot keep every pixel; it is a JPEG file of the picture's size.
TEST(SavePictureByExtension, WritesJpegForJpgAndJpeg) {
  TBitmap picture;
  picture.SetSize(16, 8);
  for (const char* name : {"p.jpg", "p.JPEG"}) {
    const QString path = QString::fromStdString(TestTempDir() + "/" + name);
    SavePictureByExtension(picture, path.toStdString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    // FF D8 FF opens every JPEG file: the start-of-image marker and the first byte of the next
    // marker.
    EXPECT_TRUE(file.readAll().startsWith("\xFF\xD8\xFF")) << name;
    EXPECT_EQ(QImage(path).size(), QSize(16, 8)) << name;
  }
}

TEST(SavePictureByExtension, RefusesWhatItCannotWriteAndLeavesNoFile) {
  TBitmap picture, empty;
  picture.SetSize(2, 2);
  const std::string dir = TestTempDir();
  const struct {
    const TBitmap* picture;
    std::string path;
    std::string message;
  } cases[] = {
      {&picture, dir + "/p.gif",
       "Bilder werden als PNG (.png), BMP (.bmp), TIFF (.tif, .tiff) oder JPEG (.jpg, .jpeg) gespeichert; " + dir +
           "/p.gif hat keine dieser Endungen."},
      {&picture, dir + "/p", UnknownPictureExtensionMessage(dir + "/p")},
      {&empty, dir + "/empty.png", "Es gibt hier noch kein Bild zum Speichern."},
      {&picture, dir + "/missing/p.png",
       "Datei " + dir + "/missing/p.png kann nicht erstellt werden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      SavePictureByExtension(*c.picture, c.path);
      ADD_FAILURE() << "saved";
    } catch (const EKorvellaError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
    // This is checked whether or not the save threw, so a bad extension, an empty picture or a
    // failed create may not leave even a partial file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(c.path)));
  }
}
