// The picture reader on any bytes, through the entry the program opens
// pictures with and with its memory guard: a picture of the promised extents
// in 24 bits, or an error of the program's own (never a library's output on
// standard error counted as success, nor a crash or a hang).
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "imaging/BmpReader.h"
#include "imaging/PictureReader.h"
#include "platform/Errors.h"
#include "platform/MemoryLimit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnsureApplication();
  // Declared extents may ask for gigabytes: refused as on a small machine.
  SetPictureMemoryLimit(size_t{4} << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = WriteInputFile("picture", data, size);
  TBitmap halved;
  int32_t width = 0, height = 0;
  try {
    LoadHalvedPictureFile(path, halved, width, height);
    Require(width > 0 && height > 0, "extents of a read picture");
    Require(halved.Width() == width / 2 && halved.Height() == height / 2, "halved extents");
    Require(halved.Empty() || halved.Image().format() == QImage::Format_BGR888, "24 bits");
  } catch (const EKorvellaError&) {
  }
  std::remove(path.c_str());
  Require(TMemoryReservation::Reserved() == 0, "every reservation given back");
  return 0;
}
