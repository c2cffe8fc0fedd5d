#pragma once
#include <cstdint>

#include "imaging/Vision.h"
#include "platform/Raster.h"

// A kernel with zeroed Grey and Accu. Its pixel references point into a
// bitmap that is gone; the tests using it never call PixelAt.
inline CVisionKernel BlankKernel(int32_t width, int32_t height) {
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  CVisionKernel kernel = CVisionKernel::CreateFromBitmap(bitmap, 'r');
  kernel.ResetAccu();
  return kernel;
}
