// The bitmap decoder on any bytes: the in-memory and the file entry agree
// (the same picture or the same error), a decoded picture halves, and reading
// the file halved on the way gives that halved picture (or the same error).
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "imaging/BmpReader.h"
#include "imaging/PictureFile.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnsureApplication();
  // Extents from a few header bytes may ask for gigabytes: refused as too
  // large like on a small machine, instead of slowing every run.
  SetPictureMemoryLimit(size_t{1} << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QImage decoded;
  std::string memoryError;
  try {
    decoded = DecodeBmp(data, size);
  } catch (const EKorvellaError& e) {
    memoryError = e.what();
  }
  const std::string path = WriteInputFile("bmp.bmp", data, size);
  TBitmap bitmap;
  std::string fileError;
  try {
    LoadBitmapFile(path, bitmap);
  } catch (const EKorvellaError& e) {
    fileError = e.what();
  }
  Require(memoryError == fileError, "same error: '" + memoryError + "' / '" + fileError + "'");
  TBitmap halved;
  int32_t halvedWidth = 0, halvedHeight = 0;
  std::string halvedError;
  try {
    LoadHalvedBitmapFile(path, halved, halvedWidth, halvedHeight);
  } catch (const EKorvellaError& e) {
    halvedError = e.what();
  }
  // libFuzzer ends without running exit handlers: the file goes after each input.
  std::remove(path.c_str());
  if (!memoryError.empty()) {
    Require(halvedError == memoryError, "same error halved: '" + halvedError + "' / '" + memoryError + "'");
    return 0;
  }
  Require(decoded.format() == QImage::Format_BGR888 && decoded == bitmap.Image(), "same picture");
  const int w = bitmap.Width(), h = bitmap.Height();
  try {
    HalveBitmap(bitmap);
  } catch (const EOutOfMemory&) {
    return 0;
  }
  Require(bitmap.Width() == w / 2 && bitmap.Height() == h / 2, "halved extents");
  Require(halvedError.empty() && halvedWidth == w && halvedHeight == h && halved.Width() == w / 2 &&
              halved.Height() == h / 2 && halved.Image() == bitmap.Image(),
          "read halved: " + halvedError);
  return 0;
}
