#include "imaging/JpegHalving.h"

#include <QFile>
#include <QImageReader>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "imaging/BmpReader.h"
#include "imaging/HalveRows.h"
#include "imaging/PictureFile.h"
#include "platform/FilePath.h"
#include "platform/MemoryLimit.h"
#include "platform/StderrGate.h"

namespace {

// The decoder's error handling: any error or warning ends the straight
// decode by a jump back to where it began.
struct TJpegErrors {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

[[noreturn]] void Abandon(j_common_ptr info) { std::longjmp(reinterpret_cast<TJpegErrors*>(info->err)->Jump, 1); }

void Warned(j_common_ptr info, int level) {
  if (level < 0) Abandon(info);
}

// The decoder with its errors, destroyed whatever happens.
struct TJpegDecoder {
  jpeg_decompress_struct Info{};
  TJpegErrors Errors{};
  TJpegDecoder() {
    Info.err = jpeg_std_error(&Errors.Manager);
    Errors.Manager.error_exit = Abandon;
    Errors.Manager.emit_message = Warned;
    jpeg_create_decompress(&Info);
  }
  ~TJpegDecoder() { jpeg_destroy_decompress(&Info); }
  TJpegDecoder(const TJpegDecoder&) = delete;
  TJpegDecoder& operator=(const TJpegDecoder&) = delete;
};

// Only C calls between the jumps' start and their end: nothing there has a
// destructor to skip.
bool ReadHeader(TJpegDecoder& decoder, const QByteArray& bytes) {
  if (setjmp(decoder.Errors.Jump)) return false;
  jpeg_mem_src(&decoder.Info, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  return jpeg_read_header(&decoder.Info, TRUE) == JPEG_HEADER_OK;
}

// Every row decoded, rows 2y and 2y + 1 halved into row y of half (an odd
// last row is read and left out), in the bitmap's blue-green-red order.
bool DecodeHalved(TJpegDecoder& decoder, uint8_t* rows, uint8_t* half, size_t halfBytesPerLine, int32_t halfWidth) {
  if (setjmp(decoder.Errors.Jump)) return false;
  jpeg_decompress_struct& info = decoder.Info;
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  const size_t rowBytes = 3 * static_cast<size_t>(info.output_width);
  while (info.output_scanline < info.output_height) {
    const JDIMENSION y = info.output_scanline;
    JSAMPROW row = rows + (y % 2) * rowBytes;
    jpeg_read_scanlines(&info, &row, 1);
    if (y % 2 == 1 && halfWidth > 0) HalveRows(rows, rows + rowBytes, halfWidth, half + (y / 2) * halfBytesPerLine);
  }
  jpeg_finish_decompress(&info);
  return true;
}

// Whether Qt's reader, which the whole decode uses, leaves the picture as stored.
bool Upright(QFile& file) {
  file.seek(0);
  QImageReader reader(&file, "jpeg");
  reader.setAutoTransform(true);
  const TQuietStderr quiet;
  return reader.transformation() == QImageIOHandler::TransformationNone;
}

}  // namespace

bool LoadHalvedJpeg(const std::string& path, TBitmap& bitmap, int32_t& width, int32_t& height) {
  QFile file;
  if (OpenRegularFile(path, file, false) != TOpenResult::Opened || file.peek(3) != QByteArray("\xFF\xD8\xFF", 3) ||
      !Upright(file))
    return false;
  file.seek(0);
  const QByteArray bytes = file.readAll();
  TJpegDecoder decoder;
  if (!ReadHeader(decoder, bytes)) return false;
  const J_COLOR_SPACE space = decoder.Info.jpeg_color_space;
  if (space != JCS_YCbCr && space != JCS_GRAYSCALE && space != JCS_RGB) return false;
  const int32_t w = static_cast<int32_t>(decoder.Info.image_width), h = static_cast<int32_t>(decoder.Info.image_height);
  if (PictureWorkingBytes(w, h) > PictureMemoryLimit()) return false;
  QImage half = NewPicture(w / 2, h / 2);
  std::vector<uint8_t> rows(2 * 3 * static_cast<size_t>(w));
  if (!DecodeHalved(decoder, rows.data(), half.isNull() ? nullptr : half.bits(),
                    static_cast<size_t>(half.bytesPerLine()), half.isNull() ? 0 : w / 2))
    return false;
  AssignHalved(bitmap, half, w, h);
  width = w;
  height = h;
  return true;
}
