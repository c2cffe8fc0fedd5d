#include "imaging/BmpReader.h"

#include <unistd.h>
#ifdef __linux__
#endif

#include <QBuffer>
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "imaging/HalveRows.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

namespace {

// Compression codes of the info header.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
// Longest header, masks and palette together; the pixel data may start later.
constexpr size_t kHeadBytes = 14 + 124 + 16 + 256 * 4;
constexpr size_t kChunkBytes = size_t{1} << 20;  // rows read at once

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

struct TBgr {
  uint8_t B = 0, G = 0, R = 0;
};

// One channel of a bit-field pixel, scaled to 0..255 so that full scale stays full.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;
  explicit TChannel(uint32_t mask) : Mask(mask) {
    if (mask == 0) return;
    Shift = std::countr_zero(mask);
    Max = mask >> Shift;
  }
  uint8_t Of(uint32_t pixel) const {
    if (Max == 0) return 0;
    const uint64_t v = (pixel & Mask) >> Shift;
    return static_cast<uint8_t>((v * 255 + Max / 2) / Max);
  }
};

struct TBmpHeader {
  int32_t Width = 0;
  int32_t Height = 0;  // rows, always positive
  bool TopDown = false;
  uint32_t BitCount = 0;
  uint32_t Compression = kRgb;
  uint32_t Masks[3] = {0, 0, 0};  // red, green, blue
  TBgr Palette[256];              // entries beyond the file's palette are black
  uint32_t PaletteCount = 0;
  uint64_t DataOffset = 0;

  bool Rle() const { return Compression == kRle8 || Compression == kRle4; }
  uint64_t Stride() const { return (static_cast<uint64_t>(Width) * BitCount + 31) / 32 * 4; }
  uint64_t RowBytesUsed() const { return (static_cast<uint64_t>(Width) * BitCount + 7) / 8; }
};

[[noreturn]] void Invalid() { throw EInvalidGraphic(); }
[[noreturn]] void Invalid(const std::string& reason) { throw EInvalidGraphic(reason); }

// Bit-field masks must pick disjoint bits inside the pixel, at least one
// channel's worth: a picture of all-zero masks would be black whatever it holds.
void CheckMasks(const TBmpHeader& h) {
  const uint32_t r = h.Masks[0], g = h.Masks[1], b = h.Masks[2];
  if ((r | g | b) == 0) Invalid("die Farbmasken sind alle null");
  if ((r & g) | (r & b) | (g & b)) Invalid("die Farbmasken überschneiden sich");
  if (h.BitCount < 32 && (r | g | b) >> h.BitCount != 0)
    Invalid("eine Farbmaske reicht über die " + std::to_string(h.BitCount) + " Bit eines Pixels hinaus");
}

void ReadPalette(const uint8_t* head, size_t headSize, size_t offset, size_t entrySize,
                 TBmpHeader& h) {
  if (offset > headSize || (headSize - offset) / entrySize < h.PaletteCount) Invalid();
  for (uint32_t i = 0; i < h.PaletteCount; ++i) {
    const uint8_t* e = head + offset + i * entrySize;
    h.Palette[i] = TBgr{e[0], e[1], e[2]};
  }
}

void CheckWindowsCompression(TBmpHeader& h, uint32_t infoSize) {
  // OS/2 2.x numbers its compressions differently beyond RLE4.
  if (infoSize == 64 && h.Compression > kRle4) Invalid();
  switch (h.Compression) {
    case kRgb:
      if (h.BitCount != 1 && h.BitCount != 2 && h.BitCount != 4 && h.BitCount != 8 &&
          h.BitCount != 16 && h.BitCount != 24 && h.BitCount != 32)
        Invalid();
      break;
    case kRle8:
    case kRle4:
      if (h.BitCount != (h.Compression == kRle8 ? 8u : 4u) || h.TopDown) Invalid();
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (h.BitCount != 16 && h.BitCount != 32) Invalid();
      break;
    default:
      Invalid();  // JPEG, PNG or unknown
  }
}

// The file header and the info header, masks and palette from the file's head.
TBmpHeader ParseHeader(const uint8_t* head, size_t headSize, uint64_t fileSize) {
  if (headSize < 18 || head[0] != 'B' || head[1] != 'M') Invalid();
  TBmpHeader h;
  h.DataOffset = U32(head + 10);
  const uint32_t infoSize = U32(head + 14);
  const uint8_t* info = head + 14;
  if (infoSize > headSize - 14) Invalid();
  if (infoSize == 12) {
    // Core header: 16-bit extents, no compression, three-byte palette entries.
    h.Width = U16(info + 4);
    h.Height = U16(info + 6);
    h.BitCount = U16(info + 10);
    if (h.BitCount != 1 && h.BitCount != 4 && h.BitCount != 8 && h.BitCount != 24) Invalid();
    if (h.BitCount <= 8) h.PaletteCount = 1u << h.BitCount;
    ReadPalette(head, headSize, 14 + 12, 3, h);
  } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 ||
             infoSize == 108 || infoSize == 124) {
    h.Width = I32(info + 4);
    const int32_t height = I32(info + 8);
    if (height == INT32_MIN) Invalid();
    h.TopDown = height < 0;
    h.Height = height < 0 ? -height : height;
    h.BitCount = U16(info + 14);
    h.Compression = U32(info + 16);
    CheckWindowsCompression(h, infoSize);
    size_t paletteOffset = 14 + infoSize;
    if (h.Compression == kBitFields || h.Compression == kAlphaBitFields) {
      const uint8_t* masks = info + 40;
      if (infoSize == 40) {
        // The masks follow the header.
        masks = head + paletteOffset;
        paletteOffset += h.Compression == kBitFields ? 12 : 16;
        if (paletteOffset > headSize) Invalid();
      }
      for (int c = 0; c < 3; ++c) h.Masks[c] = U32(masks + 4 * c);
      CheckMasks(h);
    } else if (h.BitCount == 16) {
      h.Masks[0] = 0x7C00, h.Masks[1] = 0x03E0, h.Masks[2] = 0x001F;
    } else if (h.BitCount == 32) {
      h.Masks[0] = 0xFF0000, h.Masks[1] = 0x00FF00, h.Masks[2] = 0x0000FF;
    }
    if (h.BitCount <= 8) {
      const uint32_t colorsUsed = U32(info + 32), full = 1u << h.BitCount;
      if (colorsUsed > full)
        Invalid("die Palette gibt " + std::to_string(colorsUsed) + " Farben an, bei " +
                std::to_string(h.BitCount) + " Bit je Pixel sind höchstens " + std::to_string(full) +
                " möglich");
      h.PaletteCount = colorsUsed == 0 ? full : colorsUsed;
      ReadPalette(head, headSize, paletteOffset, 4, h);
    }
  } else {
    Invalid();
  }
  if (h.Width <= 0 || h.Height <= 0) Invalid();
  if (h.DataOffset < 14 + uint64_t{infoSize} || h.DataOffset > fileSize) Invalid();
  if (!h.Rle()) {
    // Every row must be there (the last may lack its padding), checked before
    // the picture is allocated.
    const uint64_t available = fileSize - h.DataOffset, used = h.RowBytesUsed();
    if (available < used || (available - used) / h.Stride() < static_cast<uint64_t>(h.Height - 1))
      Invalid();
  }
  return h;
}

void PutColor(uint8_t* p, TBgr c) {
  p[0] = c.B;
  p[1] = c.G;
  p[2] = c.R;
}

// One stored row to blue-green-red bytes.
void ConvertRow(const uint8_t* src, uint8_t* dst, const TBmpHeader& h, const TChannel* rgb) {
  const int32_t w = h.Width;
  switch (h.BitCount) {
    case 24:
      std::memcpy(dst, src, 3 * static_cast<size_t>(w));
      break;
    case 32:
    case 16:
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t pixel = h.BitCount == 32 ? U32(src + 4 * x) : U16(src + 2 * x);
        dst[3 * x] = rgb[2].Of(pixel);
        dst[3 * x + 1] = rgb[1].Of(pixel);
        dst[3 * x + 2] = rgb[0].Of(pixel);
      }
      break;
    default: {
      // Indices packed from the most significant bits of each byte.
      const uint32_t bits = h.BitCount, perByte = 8 / bits, mask = (1u << bits) - 1;
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t shift = 8 - bits * (x % perByte + 1);
        PutColor(dst + 3 * x, h.Palette[(src[x / perByte] >> shift) & mask]);
      }
    }
  }
}

// Where converted rows go: row r of the picture is converted into Row(r),
// then RowDone(r) is told.
class TRowSink {
 public:
  virtual ~TRowSink() = default;
  virtual uint8_t* Row(int32_t r) = 0;
  virtual void RowDone(int32_t /*r*/) {}
};

// Straight into the picture.
class TPictureRows : public TRowSink {
 public:
  explicit TPictureRows(QImage& image) : FImage(image) {}
  uint8_t* Row(int32_t r) override { return FImage.scanLine(r); }

 private:
  QImage& FImage;
};

// Into two rows of the picture at a time, whose 2 x 2 block means make a row
// of the halved picture as soon as both rows are there; an odd last row
// takes part in no block.
class THalvingRows : public TRowSink {
 public:
  THalvingRows(int32_t width, int32_t height, bool topDown)
      : FHalf(NewPicture(width / 2, height / 2)),
        FStride(3 * static_cast<size_t>(width)),
        FSecondOfPair(topDown ? 1 : 0) {
    try {
      FPair.resize(2 * FStride);
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory();
    }
  }
  uint8_t* Row(int32_t r) override { return FPair.data() + static_cast<size_t>(r & 1) * FStride; }
  void RowDone(int32_t r) override {
    if ((r & 1) != FSecondOfPair || r / 2 >= FHalf.height()) return;
    HalveRows(FPair.data(), FPair.data() + FStride, FHalf.width(), FHalf.scanLine(r / 2));
  }
  QImage Half() const { return FHalf; }

 private:
  QImage FHalf;
  size_t FStride;
  int FSecondOfPair;  // 1 when rows arrive top first, 0 when bottom first
  std::vector<uint8_t> FPair;
};

// Uncompressed rows, read a chunk of whole rows at a time.
void ReadRows(QIODevice& device, const TBmpHeader& h, TRowSink& sink) {
  const TChannel rgb[3] = {TChannel(h.Masks[0]), TChannel(h.Masks[1]), TChannel(h.Masks[2])};
  const uint64_t stride = h.Stride();
  const int32_t rowsPerChunk =
      static_cast<int32_t>(std::clamp<uint64_t>(kChunkBytes / stride, 1, static_cast<uint64_t>(h.Height)));
  std::vector<uint8_t> chunk;
  try {
    chunk.resize(stride * rowsPerChunk);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  if (!device.seek(static_cast<qint64>(h.DataOffset))) Invalid();
  for (int32_t first = 0; first < h.Height; first += rowsPerChunk) {
    const int32_t rows = std::min(rowsPerChunk, h.Height - first);
    const qint64 wanted = static_cast<qint64>(stride * rows);
    const qint64 got = device.read(reinterpret_cast<char*>(chunk.data()), wanted);
    // Only the very last row may come short, by its padding.
    if (got != wanted && (first + rows < h.Height || got < wanted - static_cast<qint64>(stride - h.RowBytesUsed())))
      Invalid();
    for (int32_t k = 0; k < rows; ++k) {
      const int32_t r = h.TopDown ? first + k : h.Height - 1 - (first + k);  // bottom row first unless top-down
      ConvertRow(chunk.data() + stride * k, sink.Row(r), h, rgb);
      sink.RowDone(r);
    }
  }
}

// Run-length encoded 4- or 8-bit indices, bottom-up. A stream that ends before
// its end-of-bitmap mark while rows remain is truncated. Without kDraw the
// stream is only followed, so that a broken one is found before the picture
// is allocated.
template <bool kDraw>
void DecodeRle(const uint8_t* p, const uint8_t* end, const TBmpHeader& h, QImage* image) {
  const bool four = h.Compression == kRle4;
  const int32_t w = h.Width;
  uint8_t* bottomRow = nullptr;
  ptrdiff_t bytesPerLine = 0;
  if constexpr (kDraw) {
    for (int32_t y = 0; y < h.Height; ++y) {
      uint8_t* dst = image->scanLine(y);
      for (int32_t x = 0; x < w; ++x) PutColor(dst + 3 * x, h.Palette[0]);
    }
    bottomRow = image->scanLine(h.Height - 1);
    bytesPerLine = image->bytesPerLine();
  }
  int32_t x = 0, y = 0;  // y counts rows from the bottom
  // Pixels past the row's end are dropped; x stops at w so that no run or
  // jump can make it overflow.
  auto run = [&](uint32_t count, auto indexOf) {
    const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(w - x));
    if constexpr (kDraw)
      for (uint32_t i = 0; i < n; ++i) PutColor(bottomRow - bytesPerLine * y + 3 * (x + i), h.Palette[indexOf(i)]);
    x += static_cast<int32_t>(n);
  };
  while (y < h.Height) {
    if (end - p < 2) Invalid();
    const uint32_t count = p[0], value = p[1];
    p += 2;
    if (count > 0) {
      // Encoded run: one index, or two alternating nibbles.
      run(count, [&](uint32_t i) { return four ? (i % 2 == 0 ? value >> 4 : value & 15) : value; });
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (end - p < 2) Invalid();
      x = std::min(x + p[0], w);
      y += p[1];
      p += 2;
    } else {
      // Absolute run of 'value' indices, padded to a 16-bit boundary.
      const size_t bytes = four ? (value + 1) / 2 : value;
      const size_t padded = (bytes + 1) / 2 * 2;
      if (static_cast<size_t>(end - p) < padded) Invalid();
      run(value, [&](uint32_t i) { return four ? (i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2] & 15) : p[i]; });
      p += padded;
    }
  }
}

QByteArray ReadRleStream(QIODevice& device, uint64_t fileSize, const TBmpHeader& h) {
  try {
    if (!device.seek(static_cast<qint64>(h.DataOffset))) Invalid();
    return device.read(static_cast<qint64>(fileSize - h.DataOffset));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}


}  // namespace

namespace {

TBmpHeader ReadHeader(QIODevice& device) {
  const uint64_t fileSize = static_cast<uint64_t>(std::max<qint64>(device.size(), 0));
  if (!device.seek(0)) Invalid();
  const QByteArray head = device.read(static_cast<qint64>(std::min<uint64_t>(fileSize, kHeadBytes)));
  const TBmpHeader header =
      ParseHeader(reinterpret_cast<const uint8_t*>(head.constData()), head.size(), fileSize);
  // Everything the picture will need is checked before anything is allocated.
  CheckPictureMemory(header.Width, header.Height);
  return header;
}

QImage ReadRlePicture(QIODevice& device, const TBmpHeader& header) {
  const uint64_t fileSize = static_cast<uint64_t>(std::max<qint64>(device.size(), 0));
  const QByteArray stream = ReadRleStream(device, fileSize, header);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(stream.constData());
  DecodeRle<false>(p, p + stream.size(), header, nullptr);
  QImage image = NewPicture(header.Width, header.Height);
  DecodeRle<true>(p, p + stream.size(), header, &image);
  return image;
}

}  // namespace

QImage ReadBmp(QIODevice& device) {
  const TBmpHeader header = ReadHeader(device);
  if (header.Rle()) return ReadRlePicture(device, header);
  QImage image = NewPicture(header.Width, header.Height);
  TPictureRows rows(image);
  ReadRows(device, header, rows);
  return image;
}

THalvedBmp ReadBmpHalved(QIODevice& device) {
  const TBmpHeader header = ReadHeader(device);
  if (header.Rle()) return {HalvePicture(ReadRlePicture(device, header)), header.Width, header.Height};
  THalvingRows rows(header.Width, header.Height, header.TopDown);
  ReadRows(device, header, rows);
  return {rows.Half(), header.Width, header.Height};
}

QImage DecodeBmp(const uint8_t* data, size_t size) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return ReadBmp(buffer);
}
