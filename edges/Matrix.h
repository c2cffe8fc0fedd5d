#pragma once
// Two-dimensional planes addressed [x][y]: one contiguous block, x-major, so
// that a column (fixed x) is contiguous and y varies fastest.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/Errors.h"
#include "platform/PlaneAllocator.h"

template <typename T>
class TMatrix {
 public:
  // Resizes to width x height, every element 0. Throws EOutOfMemory.
  void SetLength(int32_t width, int32_t height) {
    FWidth = width > 0 ? width : 0;
    FHeight = height > 0 ? height : 0;
    try {
      FData.assign(static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight), T{});
    } catch (const std::bad_alloc&) {
      FData.clear();
      FData.shrink_to_fit();
      FWidth = FHeight = 0;
      throw EOutOfMemory();
    }
  }
  // Resizes to width x height leaving the elements unspecified, for a caller
  // that writes every one: a plane of the same size is reused as it is, with
  // no zeroing and no fresh memory. Throws EOutOfMemory.
  void Resize(int32_t width, int32_t height) {
    const size_t cells = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0);
    if (cells != FData.size()) {
      try {
        FData.clear();
        FData.shrink_to_fit();
        FData.resize(cells);
      } catch (const std::bad_alloc&) {
        FWidth = FHeight = 0;
        throw EOutOfMemory();
      }
    }
    FWidth = width > 0 ? width : 0;
    FHeight = height > 0 ? height : 0;
  }
  void Release() {
    FData.clear();
    FData.shrink_to_fit();
    FWidth = FHeight = 0;
  }
  T* operator[](int32_t x) { return FData.data() + static_cast<size_t>(x) * FHeight; }
  const T* operator[](int32_t x) const { return FData.data() + static_cast<size_t>(x) * FHeight; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  T* data() { return FData.data(); }
  const T* data() const { return FData.data(); }

 private:
  std::vector<T, TPlaneAllocator<T>> FData;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
};

using byte_matrix = TMatrix<uint8_t>;
using float_matrix = TMatrix<double>;
// Sobel gradients of byte planes lie in -1020..1020: 16 bits hold them exactly.
using short_matrix = TMatrix<int16_t>;

// A byte image of the edge detection: Data holds exactly Width x Height bytes.
struct CTImage {
  byte_matrix Data;
  int32_t Width = 0;
  int32_t Height = 0;
};
