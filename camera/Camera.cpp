#include "camera/Camera.h"

#include <cmath>

TCamera TCamera::FromFocal35(double focal35, int32_t origWidth, int32_t origHeight) {
  TCamera camera;
  camera.F = focal35 * std::hypot(double(origWidth), double(origHeight)) / FilmDiagonal35();
  camera.CX = (origWidth - 1) / 2.0;
  camera.CY = (origHeight - 1) / 2.0;
  return camera;
}
