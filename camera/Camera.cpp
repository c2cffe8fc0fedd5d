#include "camera/Camera.h"

#include <cmath>

namespace {
const double kFilmDiagonal = std::hypot(36.0, 24.0);  // mm
}

TCamera TCamera::FromFocal35(double focal35, int32_t origWidth, int32_t origHeight) {
  TCamera camera;
  camera.F = focal35 * std::hypot(double(origWidth), double(origHeight)) / kFilmDiagonal;
  camera.CX = (origWidth - 1) / 2.0;
  camera.CY = (origHeight - 1) / 2.0;
  return camera;
}
