// Opening bitmap files of every depth, refusing broken ones, and halving.
#include <gtest/gtest.h>

#include "SimdTargets.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <array>
#include <cstring>
#include <functional>
#include <random>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "TestSupport.h"
#include "imaging/BmpReader.h"
#include "imaging/JpegHalving.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureReader.h"
#include "platform/MemoryLimit.h"

namespace {

// --- Writing bitmap files byte by byte --------------------------------------

void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 255);
  s += static_cast<char>(v >> 8 & 255);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

struct TBmpLayout {
  uint32_t InfoSize = 40;  // 12 core, 40 info, 64 OS/2 2.x, 108 V4, 124 V5
  int32_t Width = 5, Height = 3;
  bool TopDown = false;
  uint32_t BitCount = 24;
  uint32_t Compression = 0;
  std::vector<uint32_t> Masks;  // written after a 40-byte header, inside larger ones
  std::vector<TColor> Palette;
  uint32_t ColorsUsed = 0;
  std::string Data;  // pixel data as stored
};

std::string BuildBmp(const TBmpLayout& layout) {
  std::string info;
  if (layout.InfoSize == 12) {
    Put32(info, 12);
    Put16(info, layout.Width);
    Put16(info, layout.Height);
    Put16(info, 1);
    Put16(info, layout.BitCount);
  } else {
    Put32(info, layout.InfoSize);
    Put32(info, layout.Width);
    Put32(info, layout.TopDown ? -layout.Height : layout.Height);
    Put16(info, 1);
    Put16(info, layout.BitCount);
    Put32(info, layout.Compression);
    Put32(info, static_cast<uint32_t>(layout.Data.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, layout.ColorsUsed);
    Put32(info, 0);
    if (layout.InfoSize > 40)
      for (size_t i = 0; i < 4; ++i) Put32(info, i < layout.Masks.size() ? layout.Masks[i] : 0);
    info.resize(layout.InfoSize, '\0');
  }
  if (layout.InfoSize == 40)
    for (uint32_t m : layout.Masks) Put32(info, m);
  std::string palette;
  for (const TColor& c : layout.Palette) {
    palette += static_cast<char>(c.B);
    palette += static_cast<char>(c.G);
    palette += static_cast<char>(c.R);
    if (layout.InfoSize != 12) palette += '\0';
  }
  const uint32_t offset = static_cast<uint32_t>(14 + info.size() + palette.size());
  std::string file = "BM";
  Put32(file, static_cast<uint32_t>(offset + layout.Data.size()));
  Put32(file, 0);
  Put32(file, offset);
  return file + info + palette + layout.Data;
}

// Rows in file order (bottom row first unless top-down), each padded to 4 bytes.
std::string EncodeRows(const TBmpLayout& layout, const std::function<uint32_t(int, int)>& value) {
  std::string data;
  for (int r = 0; r < layout.Height; ++r) {
    const int y = layout.TopDown ? r : layout.Height - 1 - r;
    std::string row;
    uint32_t acc = 0, bits = 0;
    for (int x = 0; x < layout.Width; ++x) {
      const uint32_t v = value(x, y);
      if (layout.BitCount < 8) {
        acc = acc << layout.BitCount | v;
        bits += layout.BitCount;
        if (bits == 8) row += static_cast<char>(acc), acc = bits = 0;
      } else if (layout.BitCount == 8) {
        row += static_cast<char>(v);
      } else if (layout.BitCount == 16) {
        Put16(row, v);
      } else if (layout.BitCount == 24) {
        Put16(row, v & 0xFFFF);
        row += static_cast<char>(v >> 16);
      } else {
        Put32(row, v);
      }
    }
    if (bits > 0) row += static_cast<char>(acc << (8 - bits));
    row.resize((row.size() + 3) / 4 * 4, '\0');
    data += row;
  }
  return data;
}

// The picture every depth stores: a colour per pixel and a palette index per pixel.
TColor TrueColor(int x, int y) {
  return TColor{static_cast<uint8_t>(x * 50 + 5), static_cast<uint8_t>(y * 80 + 7),
                static_cast<uint8_t>((x * y * 30 + 20) & 255)};
}
uint32_t IndexOf(int x, int y, uint32_t bitCount) { return (x + 5 * y) % (1u << bitCount); }
std::vector<TColor> Palette(uint32_t entries) {
  std::vector<TColor> palette;
  for (uint32_t i = 0; i < entries; ++i)
    palette.push_back(TColor{static_cast<uint8_t>(i * 16 + 1), static_cast<uint8_t>(255 - i),
                             static_cast<uint8_t>(i * 8 + 3)});
  return palette;
}

TBmpLayout Indexed(uint32_t bitCount) {
  TBmpLayout layout;
  layout.BitCount = bitCount;
  layout.Palette = Palette(1u << bitCount);
  layout.Data = EncodeRows(layout, [&](int x, int y) { return IndexOf(x, y, bitCount); });
  return layout;
}

TBmpLayout Direct(uint32_t bitCount, std::function<uint32_t(TColor)> pack) {
  TBmpLayout layout;
  layout.BitCount = bitCount;
  layout.Data = EncodeRows(layout, [&](int x, int y) { return pack(TrueColor(x, y)); });
  return layout;
}

uint32_t PackBgr(TColor c) { return uint32_t{c.B} | uint32_t{c.G} << 8 | uint32_t{c.R} << 16; }

TColor PixelOf(const QImage& image, int x, int y) {
  const uint8_t* p = image.constScanLine(y) + 3 * x;
  return TColor{p[2], p[1], p[0]};
}
TColor PixelOf(const TBitmap& bitmap, int x, int y) { return PixelOf(bitmap.Image(), x, y); }

QImage Decode(const std::string& bytes) {
  return DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = TestTempDir() + "/" + name;
  QFile file(QString::fromStdString(path));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  return path;
}

}  // namespace

// --- Every depth ---------------------------------------------------------------

TEST(LoadBitmapFile, EveryDepthGivesTheStoredColours) {
  struct Case {
    const char* name;
    TBmpLayout layout;
    std::function<TColor(int, int)> expected;
  };
  auto indexed = [](uint32_t bitCount) {
    return [bitCount](int x, int y) { return Palette(1u << bitCount)[IndexOf(x, y, bitCount)]; };
  };
  auto scale = [](uint32_t v, uint32_t max) { return static_cast<uint8_t>((v * 255 + max / 2) / max); };
  auto as555 = [&](int x, int y) {
    const TColor c = TrueColor(x, y);
    return TColor{scale(c.R >> 3, 31), scale(c.G >> 3, 31), scale(c.B >> 3, 31)};
  };
  auto as565 = [&](int x, int y) {
    const TColor c = TrueColor(x, y);
    return TColor{scale(c.R >> 3, 31), scale(c.G >> 2, 63), scale(c.B >> 3, 31)};
  };
  std::vector<Case> cases;
  for (uint32_t bits : {1u, 2u, 4u, 8u}) cases.push_back({"indexed", Indexed(bits), indexed(bits)});
  cases.push_back({"24", Direct(24, PackBgr), TrueColor});
  cases.push_back({"32", Direct(32, [](TColor c) { return PackBgr(c) | 0xAB000000u; }), TrueColor});
  cases.push_back({"16 (5-5-5)", Direct(16, [](TColor c) {
                     return uint32_t(c.R >> 3) << 10 | uint32_t(c.G >> 3) << 5 | uint32_t(c.B >> 3);
                   }), as555});
  {
    TBmpLayout layout = Direct(16, [](TColor c) {
      return uint32_t(c.R >> 3) << 11 | uint32_t(c.G >> 2) << 5 | uint32_t(c.B >> 3);
    });
    layout.Compression = 3;
    layout.Masks = {0xF800, 0x07E0, 0x001F};
    cases.push_back({"16 bit fields (5-6-5)", layout, as565});
  }
  {
    // Channels in an unusual order: red lowest.
    TBmpLayout layout = Direct(32, [](TColor c) {
      return uint32_t{c.R} | uint32_t{c.G} << 8 | uint32_t{c.B} << 16;
    });
    layout.Compression = 3;
    layout.Masks = {0x0000FF, 0x00FF00, 0xFF0000};
    cases.push_back({"32 bit fields", layout, TrueColor});
    layout.InfoSize = 124;
    cases.push_back({"32 bit fields, V5 header", layout, TrueColor});
  }
  {
    TBmpLayout layout = Indexed(8);
    layout.TopDown = true;
    layout.Data = EncodeRows(layout, [](int x, int y) { return IndexOf(x, y, 8); });
    cases.push_back({"8 top-down", layout, indexed(8)});
    layout = Direct(24, PackBgr);
    layout.TopDown = true;
    layout.Data = EncodeRows(layout, [](int x, int y) { return PackBgr(TrueColor(x, y)); });
    cases.push_back({"24 top-down", layout, TrueColor});
  }
  for (uint32_t infoSize : {12u, 64u, 108u, 124u}) {
    TBmpLayout layout = Direct(24, PackBgr);
    layout.InfoSize = infoSize;
    cases.push_back({"24, other header", layout, TrueColor});
    layout = Indexed(4);
    layout.InfoSize = infoSize;
    cases.push_back({"4, other header", layout, indexed(4)});
  }
  {
    // A short palette: indices beyond it are black.
    TBmpLayout layout = Indexed(8);
    layout.Palette.resize(6);
    layout.ColorsUsed = 6;
    cases.push_back({"8, 6 colours", layout, [](int x, int y) {
                       const uint32_t i = IndexOf(x, y, 8);
                       return i < 6 ? Palette(6)[i] : clBlack;
                     }});
    // The last row without its padding.
    layout = Direct(24, PackBgr);
    layout.Data.pop_back();
    cases.push_back({"24, last padding missing", layout, TrueColor});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.layout.BitCount) + " bit, header " +
                 std::to_string(c.layout.InfoSize));
    const QImage image = Decode(BuildBmp(c.layout));
    ASSERT_EQ(image.format(), QImage::Format_BGR888);
    ASSERT_EQ(image.width(), 5);
    ASSERT_EQ(image.height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelOf(image, x, y), c.expected(x, y)) << x << "," << y;
  }
}

TEST(LoadBitmapFile, RunLengthEncodedRowsWithDeltasAndSkips) {
  // Rows from the bottom: an encoded run, an absolute run, a delta jump and an
  // early end of line; the skipped pixels take palette colour 0.
  struct Case {
    uint32_t compression, bitCount;
    std::string data;
    std::vector<std::vector<uint32_t>> indices;  // rows from the top
  };
  auto bytes = [](std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
  };
  const Case cases[] = {
      {1, 8,
       bytes({2, 5, 0, 3, 7, 8, 9, 0, 0, 0,  // bottom: 5 5 7 8 9
              0, 2, 1, 0, 2, 11, 0, 0,       // middle: jump one right, then 11 11
              0, 4, 1, 2, 3, 4, 0, 1}),      // top: 1 2 3 4, end of bitmap
       {{1, 2, 3, 4, 0}, {0, 11, 11, 0, 0}, {5, 5, 7, 8, 9}}},
      {2, 4,
       bytes({5, 0x12, 0, 0,                 // bottom: 1 2 1 2 1
              0, 3, 0x34, 0x50, 0, 0,        // middle: absolute 3 4 5
              0, 2, 2, 0, 2, 0xEF, 0, 1}),   // jump two right, then 14 15
       {{0, 0, 14, 15, 0}, {3, 4, 5, 0, 0}, {1, 2, 1, 2, 1}}},
      // A run past the row's end is cut, as is one after a jump beyond it; the
      // stream may end after the last row.
      {1, 8, bytes({9, 6, 0, 0, 5, 1, 0, 0, 1, 2, 0, 2, 200, 0, 3, 3, 0, 0}),
       {{2, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {6, 6, 6, 6, 6}}},
  };
  for (const Case& c : cases) {
    TBmpLayout layout;
    layout.BitCount = c.bitCount;
    layout.Compression = c.compression;
    layout.Palette = Palette(1u << c.bitCount);
    layout.Data = c.data;
    const QImage image = Decode(BuildBmp(layout));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(PixelOf(image, x, y), layout.Palette[c.indices[y][x]])
            << "compression " << c.compression << " at " << x << "," << y;
  }
}

// Where Qt's own reader is deterministic (complete files, no skipped pixels)
// both readers agree: an independent check of the row order, palettes and
// packing of real files written by Qt.
TEST(LoadBitmapFile, AgreesWithQtOnFilesQtWrites) {
  QImage source(37, 23, QImage::Format_RGB32);
  std::mt19937 random(7);
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, random() | 0xFF000000u);
  const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_RGB888,
                                    QImage::Format_Indexed8, QImage::Format_Mono};
  for (QImage::Format format : formats) {
    const QImage written = source.convertToFormat(format);
    const std::string path = TestTempDir() + "/qt-" + std::to_string(format) + ".bmp";
    ASSERT_TRUE(written.save(QString::fromStdString(path), "BMP"));
    TBitmap bitmap;
    LoadBitmapFile(path, bitmap);
    const QImage expected = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_BGR888);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(bitmap.Width(), 37);
    ASSERT_EQ(bitmap.Height(), 23);
    for (int y = 0; y < 23; ++y)
      ASSERT_EQ(std::memcmp(bitmap.ScanLine(y), expected.constScanLine(y), 3 * 37), 0)
          << "format " << format << " row " << y;
  }
}

// --- Refusals ------------------------------------------------------------------

TEST(LoadBitmapFile, BrokenFilesAreInvalidBitmapsAndChangeNothing) {
  const std::string good = BuildBmp(Direct(24, PackBgr));
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    std::string s = good;
    for (uint8_t b : bytes) s[at++] = static_cast<char>(b);
    return s;
  };
  TBmpLayout rleNoEnd;
  rleNoEnd.BitCount = 8;
  rleNoEnd.Compression = 1;
  rleNoEnd.Palette = Palette(256);
  rleNoEnd.Data = std::string("\x05\x01\x00\x00\x05\x01", 6);  // two of three rows, no end mark
  TBmpLayout rleCutAbsolute = rleNoEnd;
  rleCutAbsolute.Data = std::string("\x00\x05\x01\x02", 4);  // five indices announced, two there
  TBmpLayout rleFour = rleNoEnd;
  rleFour.BitCount = 4;  // RLE8 needs 8 bits
  rleFour.Palette = Palette(16);
  QByteArray png;
  {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
  }
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"text", "This is not a picture at all, only text.\n"},
      {"PNG", png.toStdString()},
      {"BA instead of BM", with(1, {'A'})},
      {"file header only", good.substr(0, 14)},
      {"info header cut", good.substr(0, 30)},
      {"one pixel missing", good.substr(0, good.size() - 4)},
      {"last row missing", good.substr(0, good.size() - 16)},
      {"unknown header size", with(14, {20})},
      {"7 bits per pixel", with(28, {7})},
      {"JPEG compression", with(30, {4})},
      {"RLE8 on 24 bits", with(30, {1})},
      {"bit fields on 24 bits", with(30, {3})},
      {"width 0", with(18, {0, 0, 0, 0})},
      {"height 0", with(22, {0, 0, 0, 0})},
      {"height -2^31", with(22, {0, 0, 0, 0x80})},
      {"negative width", with(18, {0xFB, 0xFF, 0xFF, 0xFF})},
      {"pixel data beyond the end", with(10, {0xFF, 0xFF, 0, 0})},
      {"pixel data inside the header", with(10, {20, 0, 0, 0})},
      {"RLE without end", BuildBmp(rleNoEnd)},
      {"RLE absolute run cut", BuildBmp(rleCutAbsolute)},
      {"RLE8 on 4 bits", BuildBmp(rleFour)},
      {"palette cut", BuildBmp(Indexed(8)).substr(0, 54 + 100)},
      {"huge picture, few bytes", with(18, {0xA0, 0x86, 0x01, 0, 0xA0, 0x86, 0x01, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile("broken.bmp", c.bytes);
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    bitmap.Canvas().SetPixel(1, 1, clTeal);
    try {
      LoadBitmapFile(path, bitmap);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "Bitmap ist ungültig");
    }
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Canvas().GetPixel(1, 1), clTeal);
  }
}

// Damaged headers and streams of every kind of file: a picture or an error,
// never a crash or a read outside the file.
TEST(LoadBitmapFile, RandomDamageNeverCrashes) {
  TBmpLayout rle;
  rle.BitCount = 8;
  rle.Compression = 1;
  rle.Palette = Palette(256);
  rle.Data = std::string("\x02\x05\x00\x03\x07\x08\x09\x00\x00\x02\x01\x00\x00\x00\x00\x01", 16);
  TBmpLayout fields = Direct(16, [](TColor c) { return uint32_t(c.R >> 3) << 11 | uint32_t(c.B >> 3); });
  fields.Compression = 3;
  fields.Masks = {0xF800, 0x07E0, 0x001F};
  const std::string originals[] = {BuildBmp(Indexed(1)), BuildBmp(Indexed(4)), BuildBmp(Indexed(8)),
                                   BuildBmp(Direct(24, PackBgr)), BuildBmp(fields), BuildBmp(rle)};
  // Damaged extents of an RLE file may ask for gigabytes, which would only be
  // slow: such pictures are refused as too large here.
  SetPictureMemoryLimit(size_t{16} << 20);
  std::mt19937 random(3);
  int loaded = 0, refused = 0;
  for (const std::string& original : originals) {
    for (int trial = 0; trial < 2000; ++trial) {
      std::string bytes = original;
      const int changes = 1 + static_cast<int>(random() % 4);
      for (int c = 0; c < changes; ++c) bytes[random() % bytes.size()] = static_cast<char>(random());
      if (random() % 4 == 0) bytes.resize(random() % bytes.size());
      try {
        const QImage image = Decode(bytes);
        EXPECT_EQ(image.format(), QImage::Format_BGR888);
        ++loaded;
      } catch (const EKorvellaError&) {
        ++refused;
      }
    }
  }
  SetPictureMemoryLimit(0);
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

TEST(LoadBitmapFile, DirectoryAndMissingFile) {
  TBitmap bitmap;
  EXPECT_THROW(LoadBitmapFile(TestTempDir(), bitmap), EInvalidGraphic);
  const std::string fifo = TestTempDir() + "/pipe.bmp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(LoadBitmapFile(fifo, bitmap), EInvalidGraphic);  // at once, no writer needed
  const std::string missing = TestTempDir() + "/no such file.bmp";
  try {
    LoadBitmapFile(missing, bitmap);
    ADD_FAILURE() << "loaded";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "Datei " + missing + " nicht gefunden");
  }
  EXPECT_THROW(LoadBitmapFile("", bitmap), EFOpenError);
  if (geteuid() != 0) {  // root reads every file
    const std::string locked = WriteFile("locked.bmp", BuildBmp(Indexed(1)));
    QFile::setPermissions(QString::fromStdString(locked), QFileDevice::WriteOwner);
    try {
      LoadBitmapFile(locked, bitmap);
      ADD_FAILURE() << "loaded";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(std::string(e.what()), "Datei " + locked + " kann nicht geöffnet werden");
    }
  }
  EXPECT_TRUE(bitmap.Empty());
}

TEST(LoadBitmapFile, KeepsCanvasSettingsAndGives24Bits) {
  TBitmap bitmap;
  bitmap.Canvas().FontHeight = 23;
  bitmap.Canvas().BrushColor = clYellow;
  LoadBitmapFile(WriteFile("palette.bmp", BuildBmp(Indexed(8))), bitmap);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap.Canvas().FontHeight, 23);
  EXPECT_EQ(bitmap.Canvas().BrushColor, clYellow);
  EXPECT_EQ(PixelOf(bitmap, 4, 2), Palette(256)[IndexOf(4, 2, 8)]);
}

// --- Size limits -----------------------------------------------------------------

TEST(LoadBitmapFile, LargePictureLoads) {
  // 8000 x 6000 at 24 bits: 144 MB of pixels, beyond Qt's default reader limit.
  const int32_t w = 8000, h = 6000;
  TBmpLayout layout;
  layout.Width = w;
  layout.Height = h;
  std::string bytes = BuildBmp(layout);
  const size_t offset = bytes.size();
  bytes.resize(offset + size_t{3} * w * h);
  // Row r of the file (bottom first) holds byte value r % 251, with the
  // pixel column in the first two bytes of each row.
  for (int32_t r = 0; r < h; ++r) {
    char* row = bytes.data() + offset + size_t{3} * w * r;
    std::memset(row, r % 251, size_t{3} * w);
    row[0] = static_cast<char>(r & 255);
    row[1] = static_cast<char>(r >> 8);
  }
  const std::string path = WriteFile("large.bmp", bytes);
  bytes = std::string();
  TBitmap bitmap;
  LoadBitmapFile(path, bitmap);
  QFile::remove(QString::fromStdString(path));
  ASSERT_EQ(bitmap.Width(), w);
  ASSERT_EQ(bitmap.Height(), h);
  for (int32_t y : {0, 1, 2999, 5999}) {
    const int32_t r = h - 1 - y;
    const uint8_t* row = bitmap.ScanLine(y);
    EXPECT_EQ(row[0] | row[1] << 8, r);
    EXPECT_EQ(row[3 * w - 1], r % 251);
  }
}

TEST(LoadBitmapFile, PictureTooLargeForMemory) {
  // An RLE file is small whatever its extents: this one is one end-of-bitmap mark.
  auto rle = [](int32_t w, int32_t h) {
    TBmpLayout layout;
    layout.Width = w;
    layout.Height = h;
    layout.BitCount = 8;
    layout.Compression = 1;
    layout.Palette = Palette(2);
    layout.ColorsUsed = 2;
    layout.Data = std::string("\x00\x01", 2);
    return BuildBmp(layout);
  };
  TBitmap bitmap;
  EXPECT_THROW(LoadBitmapFile(WriteFile("huge.bmp", rle(200000, 200000)), bitmap), EOutOfMemory);
  EXPECT_THROW(LoadBitmapFile(WriteFile("widest.bmp", rle(INT32_MAX, 1)), bitmap), EOutOfMemory);
  // The 3 MB picture and its halved copy fit, the detection's planes of 23
  // bytes for each of the 250,000 halved pixels do not: refused up front.
  SetPictureMemoryLimit(6'499'999);
  EXPECT_THROW(LoadBitmapFile(WriteFile("over.bmp", rle(1000, 1000)), bitmap), EOutOfMemory);
  SetPictureMemoryLimit(6'500'000);
  EXPECT_NO_THROW(LoadBitmapFile(WriteFile("over.bmp", rle(1000, 1000)), bitmap));
  SetPictureMemoryLimit(0);
  EXPECT_EQ(bitmap.Width(), 1000);
  EXPECT_EQ(PixelOf(bitmap, 999, 999), Palette(2)[0]);
  // The message names the picture's size.
  SetPictureMemoryLimit(2'500'000'000);
  try {
    LoadBitmapFile(WriteFile("huge.bmp", rle(20000, 20000)), bitmap);
    ADD_FAILURE() << "loaded";
  } catch (const EOutOfMemory& e) {
    EXPECT_TRUE(QString(e.what()).startsWith("Zu wenig Arbeitsspeicher: ein Bild von 20000 × 20000 Pixeln"))
        << e.what();
  }
  SetPictureMemoryLimit(0);
}

// The limit is the least of what the system, the address-space limit and the
// control group leave; a process whose RLIMIT_AS leaves 64 MB sees no more.
TEST(LoadBitmapFile, MemoryLimitHonoursTheAddressSpaceLimit) {
  EXPECT_LE(PictureMemoryLimit(), SystemAvailableMemory());
  EXPECT_LE(PictureMemoryLimit(), ControlGroupHeadroom());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    uint64_t usedKib = 0;
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;)
      if (key == "VmSize:") status >> usedKib;
    const rlimit limit{usedKib * 1024 + (64u << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    const uint64_t headroom = AddressSpaceHeadroom();
    _exit(headroom <= (64u << 20) && PictureMemoryLimit() <= headroom ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A cut RLE stream is refused before its picture is allocated: a 1 GB
// picture that ends after one run leaves the process's peak memory as it was.
TEST(LoadBitmapFile, CutRleStreamIsFoundBeforeThePictureIsAllocated) {
  TBmpLayout layout;
  layout.Width = layout.Height = 18000;
  layout.BitCount = 8;
  layout.Compression = 1;
  layout.Palette = Palette(2);
  layout.ColorsUsed = 2;
  layout.Data = std::string("\x05\x01\x00\x00", 4);  // one row, then nothing
  const std::string path = WriteFile("cut.bmp", BuildBmp(layout));
  SetPictureMemoryLimit(uint64_t{1} << 40);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  TBitmap bitmap;
  EXPECT_THROW(LoadBitmapFile(path, bitmap), EInvalidGraphic);
  getrusage(RUSAGE_SELF, &after);
  SetPictureMemoryLimit(0);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kB more at the peak";
}

// Bit fields that pick no bits or the same bits twice, and a palette larger
// than the pixels can index, are refused with the reason.
TEST(LoadBitmapFile, ImpossibleMasksAndPalettesAreRefusedWithTheReason) {
  auto fields = [](uint32_t bitCount, std::vector<uint32_t> masks) {
    TBmpLayout layout;
    layout.Width = layout.Height = 1;
    layout.BitCount = bitCount;
    layout.Compression = 3;
    layout.Masks = std::move(masks);
    layout.Data = std::string(4, '\xFF');
    return BuildBmp(layout);
  };
  TBmpLayout palette;
  palette.Width = palette.Height = 1;
  palette.BitCount = 8;
  palette.Palette = Palette(2);
  palette.ColorsUsed = 0x40000001;
  palette.Data = std::string(4, '\0');
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {fields(16, {0, 0, 0}), "Bitmap ist ungültig: die Farbmasken sind alle null"},
      {fields(32, {0x00FFFF00, 0x0000FF00, 0x000000FF}), "Bitmap ist ungültig: die Farbmasken überschneiden sich"},
      {fields(16, {0x1F0000, 0x07E0, 0x001F}),
       "Bitmap ist ungültig: eine Farbmaske reicht über die 16 Bit eines Pixels hinaus"},
      {BuildBmp(palette),
       "Bitmap ist ungültig: die Palette gibt 1073741825 Farben an, bei 8 Bit je Pixel sind höchstens 256 "
       "möglich"},
  };
  for (const auto& c : cases) {
    try {
      Decode(c.bytes);
      ADD_FAILURE() << "decoded: " << c.message;
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Names are the bytes the system knows the file by, UTF-8 or not.
TEST(LoadBitmapFile, NamesThatAreNotUtf8) {
  const std::string latin1 = TestTempDir() + "/bild_\xe4.bmp";
  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  bitmap.SaveToFile(latin1);
  struct stat info {};
  ASSERT_EQ(stat(latin1.c_str(), &info), 0) << "saved under exactly these bytes";
  TBitmap loaded;
  ASSERT_NO_THROW(LoadBitmapFile(latin1, loaded));
  EXPECT_EQ(loaded.Width(), 3);
  // Other formats too.
  const std::string png = TestTempDir() + "/foto_\xe4.png";
  QImage(5, 4, QImage::Format_RGB32).save(QString::fromStdString(TestTempDir() + "/foto.png"), "PNG");
  ASSERT_EQ(std::rename((TestTempDir() + "/foto.png").c_str(), png.c_str()), 0);
  ASSERT_NO_THROW(LoadPictureFile(png, loaded));
  EXPECT_EQ(loaded.Width(), 5);
  try {
    LoadBitmapFile(TestTempDir() + "/bild_\xf6.bmp", loaded);
    ADD_FAILURE() << "loaded a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("bild_\xf6.bmp nicht gefunden"), std::string::npos);
  }
}

// --- Halving -----------------------------------------------------------------------

namespace {

// The halving exactly as written: a working copy of (red, green, blue) triples
// indexed (x, y), the bitmap resized, then every block's mean per channel.
void PlainHalve(TBitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  std::vector<std::array<int, 3>> copy(static_cast<size_t>(w) * h);
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = bitmap.ScanLine(y) + 3 * x;
      copy[static_cast<size_t>(x) * h + y] = {p[2], p[1], p[0]};
    }
  bitmap.SetWidth(w / 2);
  bitmap.SetHeight(h / 2);
  auto at = [&](int x, int y, int c) { return copy[static_cast<size_t>(x) * h + y][c]; };
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      int v[3];
      for (int c = 0; c < 3; ++c)
        v[c] = (at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                at(2 * x + 1, 2 * y + 1, c)) >> 2;
      uint8_t* p = bitmap.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(v[2]);
      p[1] = static_cast<uint8_t>(v[1]);
      p[2] = static_cast<uint8_t>(v[0]);
    }
}

void FillRandom(TBitmap& bitmap, int w, int h, std::mt19937& random) {
  bitmap.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < 3 * w; ++i) bitmap.ScanLine(y)[i] = static_cast<uint8_t>(random());
}

}  // namespace

TEST(HalveBitmap, TwoByTwoBlockMeanRemainderDropped) {
  TBitmap bitmap;
  bitmap.SetSize(2, 2);
  const uint8_t reds[4] = {10, 20, 30, 41};
  for (int i = 0; i < 4; ++i) bitmap.Canvas().SetPixel(i % 2, i / 2, TColor{reds[i], 255, 3});
  HalveBitmap(bitmap);
  ASSERT_EQ(bitmap.Width(), 1);
  ASSERT_EQ(bitmap.Height(), 1);
  EXPECT_EQ(PixelOf(bitmap, 0, 0), (TColor{25, 255, 3}));
}

TEST(HalveBitmap, SameAsTheWorkingCopyVersion) {
  struct Case {
    int w, h, halfW, halfH;
  };
  // Widths around the vector widths of every instruction set, each of which
  // is run.
  const Case cases[] = {{5, 3, 2, 1},     {1000, 800, 500, 400}, {4, 4, 2, 2},     {7, 9, 3, 4},
                        {1, 5, 0, 2},     {6, 1, 3, 0},          {1, 1, 0, 0},     {0, 0, 0, 0},
                        {33, 5, 16, 2},   {67, 3, 33, 1},        {130, 4, 65, 2},  {257, 7, 128, 3}};
  std::mt19937 random(11);
  ForEachSimdTarget([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
      TBitmap fast, plain;
      FillRandom(fast, c.w, c.h, random);
      plain.Assign(fast.Image().copy());
      fast.Canvas().FontHeight = 17;
      HalveBitmap(fast);
      PlainHalve(plain);
      ASSERT_EQ(fast.Width(), c.halfW);
      ASSERT_EQ(fast.Height(), c.halfH);
      EXPECT_EQ(fast.Empty(), c.halfW == 0 || c.halfH == 0);
      EXPECT_EQ(fast.Canvas().FontHeight, 17);
      ASSERT_EQ(plain.Width(), c.halfW);
      ASSERT_EQ(plain.Height(), c.halfH);
      if (fast.Empty()) continue;
      EXPECT_EQ(fast.PixelFormat(), TPixelFormat::pf24bit);
      for (int y = 0; y < c.halfH; ++y)
        ASSERT_EQ(std::memcmp(fast.ScanLine(y), plain.ScanLine(y), 3 * c.halfW), 0) << "row " << y;
    }
  });
}

TEST(HalveBitmap, OtherFormatsBecome24Bits) {
  // An 8-bit palette picture and a 32-bit one: converted with their colours kept.
  QImage indexed(4, 2, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(200, 0, 0), qRgb(0, 100, 0), qRgb(0, 0, 40)});
  const uchar indices[2][4] = {{0, 1, 2, 2}, {0, 1, 2, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) indexed.setPixel(x, y, indices[y][x]);
  for (const QImage& source : {indexed, indexed.convertToFormat(QImage::Format_RGB32)}) {
    TBitmap bitmap;
    bitmap.Assign(source);
    HalveBitmap(bitmap);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(bitmap.Width(), 2);
    ASSERT_EQ(bitmap.Height(), 1);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), (TColor{100, 50, 0}));
    EXPECT_EQ(PixelOf(bitmap, 1, 0), (TColor{50, 0, 30}));
  }
}

TEST(HalveBitmap, OpenedPaletteFileHalves) {
  TBmpLayout layout = Indexed(8);
  layout.Width = 1000;
  layout.Height = 800;
  layout.Data = EncodeRows(layout, [](int x, int y) { return (x / 2 + y / 2) % 256u; });
  TBitmap bitmap;
  LoadBitmapFile(WriteFile("opened.bmp", BuildBmp(layout)), bitmap);
  EXPECT_EQ(bitmap.Width(), 1000);
  EXPECT_EQ(bitmap.Height(), 800);
  HalveBitmap(bitmap);
  ASSERT_EQ(bitmap.Width(), 500);
  ASSERT_EQ(bitmap.Height(), 400);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  for (int y = 0; y < 400; y += 37)
    for (int x = 0; x < 500; x += 41) EXPECT_EQ(PixelOf(bitmap, x, y), layout.Palette[(x + y) % 256]);
}

// --- Loading and halving in one pass ---------------------------------------------

namespace {

// A bitmap of every kind the one-pass reader treats differently: stored
// depth, row order, odd and even extents, extents whose half is 0.
std::string SizedBmp(uint32_t bitCount, int w, int h, bool topDown) {
  TBmpLayout layout;
  layout.BitCount = bitCount;
  layout.Width = w;
  layout.Height = h;
  layout.TopDown = topDown;
  if (bitCount <= 8) layout.Palette = Palette(1u << bitCount);
  layout.Data = EncodeRows(layout, [&](int x, int y) {
    return bitCount <= 8 ? IndexOf(x, y, bitCount) : bitCount == 16 ? (x * 7 + y * 131) & 0x7FFF : PackBgr(TrueColor(x, y));
  });
  return BuildBmp(layout);
}

// The outcome of opening a file: the halved pixels, the file's extents, or the error text.
struct TOpened {
  std::string Error;
  int32_t Width = 0, Height = 0, HalfWidth = 0, HalfHeight = 0;
  QImage Half;
  bool operator==(const TOpened& o) const {
    return Error == o.Error && Width == o.Width && Height == o.Height && HalfWidth == o.HalfWidth &&
           HalfHeight == o.HalfHeight && Half == o.Half;
  }
};

template <typename Open>
TOpened Opened(Open open) {
  TOpened result;
  TBitmap bitmap;
  try {
    open(bitmap, result.Width, result.Height);
  } catch (const std::exception& e) {
    result.Error = e.what();
  }
  result.HalfWidth = bitmap.Width();
  result.HalfHeight = bitmap.Height();
  result.Half = bitmap.Image();
  return result;
}

// The file opened and halved in one pass, and loaded whole, then halved.
std::pair<TOpened, TOpened> OnePassAndTwoPasses(const std::string& path) {
  const TOpened onePass = Opened([&](TBitmap& bitmap, int32_t& w, int32_t& h) {
    LoadHalvedPictureFile(path, bitmap, w, h);
  });
  const TOpened twoPasses = Opened([&](TBitmap& bitmap, int32_t& w, int32_t& h) {
    LoadPictureFile(path, bitmap);
    w = bitmap.Width();
    h = bitmap.Height();
    HalveBitmap(bitmap);
  });
  return {onePass, twoPasses};
}

}  // namespace

// Reading and halving in one pass gives what loading the whole picture and
// halving it gives, pixel for pixel, for every depth, row order and extent,
// across the reader's chunks, for other formats, and for broken files.
TEST(LoadHalvedPictureFile, SameAsLoadingThenHalving) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const uint32_t bits : {1u, 4u, 8u, 16u, 24u, 32u})
    for (const bool topDown : {false, true})
      for (const auto& [w, h] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{1, 5}, std::pair{6, 1},
                                 std::pair{5, 3}, std::pair{6, 4}, std::pair{33, 17}})
        files.emplace_back(std::to_string(bits) + " bits " + std::to_string(w) + "x" + std::to_string(h) +
                               (topDown ? " top-down" : ""),
                           SizedBmp(bits, w, h, topDown));
  // Pairs of rows that straddle the reader's chunks of rows.
  files.emplace_back("24 bits 2001x1003", SizedBmp(24, 2001, 1003, false));
  files.emplace_back("24 bits 2001x1003 top-down", SizedBmp(24, 2001, 1003, true));
  TBmpLayout rle;
  rle.BitCount = 8;
  rle.Compression = 1;
  rle.Palette = Palette(256);
  rle.Data = std::string("\x05\x01\x00\x00\x03\x02\x00\x00\x05\x07\x00\x01", 12);
  files.emplace_back("RLE8", BuildBmp(rle));
  const std::string good = SizedBmp(24, 6, 4, false);
  files.emplace_back("one pixel missing", good.substr(0, good.size() - 4));
  files.emplace_back("last row missing", good.substr(0, good.size() - 24));
  files.emplace_back("text", "This is not a picture at all, only text.\n");
  std::mt19937 random(17);
  TBitmap noise;
  FillRandom(noise, 7, 5, random);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  noise.Image().save(&buffer, "PNG");
  files.emplace_back("PNG", png.toStdString());

  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const auto [onePass, twoPasses] = OnePassAndTwoPasses(WriteFile("halved.bmp", bytes));
    EXPECT_TRUE(onePass == twoPasses) << onePass.Error << " / " << twoPasses.Error;
    EXPECT_EQ(onePass.Error.empty(), name.find("missing") == std::string::npos && name != "text");
  }
}

// A JPEG is decoded straight into its halves: the same pixels as the whole
// decode halved, for odd and even extents, extents whose half is 0, colour
// and grey, baseline and progressive, every orientation tag (which only the
// whole decode applies) and a file cut short (which the whole decode refuses).
TEST(LoadHalvedPictureFile, JpegSameAsDecodingThenHalving) {
  struct TJpegCase {
    std::string Name;
    QByteArray Bytes;
    bool Straight;  // decoded straight into the halves
  };
  std::mt19937 random(23);
  std::vector<TJpegCase> cases;
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{1, 6}, std::pair{2, 2}, std::pair{5, 3}, std::pair{33, 17},
                             std::pair{64, 48}, std::pair{203, 101}}) {
    TBitmap noise;
    FillRandom(noise, w, h, random);
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    cases.push_back({size + " quality 75", QtJpeg(noise.Image(), 75, false), true});
    cases.push_back({size + " quality 97 progressive", QtJpeg(noise.Image(), 97, true), true});
  }
  TBitmap noise;
  FillRandom(noise, 37, 23, random);
  cases.push_back({"grey", QtJpeg(noise.Image().convertToFormat(QImage::Format_Grayscale8), 90, false), true});
  for (uint16_t orientation = 1; orientation <= 8; ++orientation)
    cases.push_back({"orientation " + std::to_string(orientation), JpegWithOrientation(noise.Image(), orientation, 90),
                     orientation == 1});
  const QByteArray whole = QtJpeg(noise.Image(), 90, false);
  cases.push_back({"cut short", whole.left(whole.size() * 2 / 3), false});

  for (const TJpegCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = WriteFile("halved.jpg", c.Bytes.toStdString());
    const auto [onePass, twoPasses] = OnePassAndTwoPasses(path);
    EXPECT_TRUE(onePass == twoPasses) << onePass.Error << " / " << twoPasses.Error;
    TBitmap straight;
    int32_t w = 0, h = 0;
    EXPECT_EQ(LoadHalvedJpeg(path, straight, w, h), c.Straight);
  }
}
