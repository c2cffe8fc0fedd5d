#pragma once
// Per-picture working planes and the region analysis on them: accumulator
// peak extraction and the statistics of every region.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/PlaneAllocator.h"
#include "platform/Raster.h"
#include "platform/RunObserver.h"

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Statistics of one labelled region.
struct tLabelObs {
  int32_t X = 0;  // rounded centroid
  int32_t Y = 0;
  int32_t Count = 0;
  int32_t BorderCount = 0;
  double RMin = 0.0;
  double RMax = 0.0;
  std::vector<TPoint> Border;  // in scan order
  bool IsBall = false;
};

// Indexed by label; entry 0 is the background.
using tLabelObjcts = std::vector<tLabelObs>;

// Euclidean distance; squares summed in 64 bits.
double PointDistance(TPoint a, TPoint b);

// The finishing of collected objects from their coordinate sums (one per
// entry): rounded centroid, then the largest and smallest border distance.
void FinishObjects(tLabelObjcts& objects, const std::vector<int64_t>& sumX,
                   const std::vector<int64_t>& sumY, TRunObserver& observer);

class CVisionKernel {
 public:
  // Converts the bitmap to 24 bits per pixel and takes the grey plane from the
  // channel 'r', 'g', 'b' or 'c' (luminance). Throws EOutOfMemory; no partial
  // kernel is handed out. The kernel keeps no reference beyond the bitmap's
  // pixel memory, valid while the bitmap is neither resized nor converted.
  static CVisionKernel CreateFromBitmap(TBitmap& bitmap, char channel);
  // The grey plane alone, from a picture the kernel leaves untouched: it is
  // neither converted nor, when its pixels are shared, copied. PixelAt is not
  // available on such a kernel.
  static CVisionKernel CreateFromPicture(const TBitmap& picture, char channel);

  void ResetAccu();
  // The same, zeroing column by column and ticking the observer after each:
  // a fresh plane's memory is first touched there, and on some systems its
  // page faults alone take tens of milliseconds.
  void ResetAccu(TRunObserver& observer);

  // The pixel's three bytes (blue, green, red) in the source bitmap.
  uint8_t* PixelAt(int32_t x, int32_t y) const {
    return FRows + static_cast<ptrdiff_t>(y) * FRowStride + 3 * static_cast<ptrdiff_t>(x);
  }
  uint8_t GetGrey(int32_t x, int32_t y) const { return FGrey[Index(x, y)]; }
  void SetGrey(int32_t x, int32_t y, int32_t value) {
    FGrey[Index(x, y)] = static_cast<uint8_t>(value);
  }
  int32_t GetAccu(int32_t x, int32_t y) const { return FAccu[Index(x, y)]; }
  void SetAccu(int32_t x, int32_t y, int32_t value) { FAccu[Index(x, y)] = value; }

  void FillGrey(uint8_t value);
  // Renders Grey into the bitmap, resized to Width x Height at 24 bits per pixel.
  void DrawGrey(char channel, TBitmap& bitmap) const;

  // Part of the kernel's contract with the peak extraction.
  void ExtractPeaks(int32_t minPeak, int32_t minLevel, int32_t passes);

  // The same, ticking the observer about once per column, picture row or
  // flooded cell, so that a window stays responsive; the results are those
  // of the silent versions above.
  void DrawGrey(char channel, TBitmap& bitmap, TRunObserver& observer) const;
  void ExtractPeaks(int32_t minPeak, int32_t minLevel, int32_t passes, TRunObserver& observer);

  // Whole planes, x-major (element (x, y) at x * Height + y), for tight loops.
  uint8_t* GreyPlane() { return FGrey.data(); }
  const uint8_t* GreyPlane() const { return FGrey.data(); }
  int32_t* AccuPlane() { return FAccu.data(); }
  const int32_t* AccuPlane() const { return FAccu.data(); }
  // True when Accu holds Width x Height cells, false before ResetAccu.
  bool HasAccu() const { return FAccu.size() == CellCount(); }

  int32_t Width = 0;
  int32_t Height = 0;

 private:
  CVisionKernel() = default;
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(x) * static_cast<size_t>(Height) + static_cast<size_t>(y);
  }
  // Columns first..last (inclusive) of the cells one flood changed;
  // First > Last when it changed nothing.
  struct TColumnSpan {
    int32_t First;
    int32_t Last;
  };
  // The flood works through an explicit stack instead of recursing, so that
  // a region as large as the picture cannot overflow the thread's stack.
  TColumnSpan FloodPeak(int32_t x, int32_t y, int32_t minLevel, std::vector<TPoint>& stack,
                        TRunObserver& observer);
  void TakeChannel(const uint8_t* rows, ptrdiff_t stride, char channel);
  size_t CellCount() const { return static_cast<size_t>(Width) * static_cast<size_t>(Height); }
  // Creates Accu when a caller forgot ResetAccu, so that whole-plane methods
  // never walk a missing plane.
  void EnsureAccu();

  uint8_t* FRows = nullptr;  // row 0 of the source bitmap
  ptrdiff_t FRowStride = 0;  // bytes from one row to the next
  std::vector<uint8_t, TPlaneAllocator<uint8_t>> FGrey;
  std::vector<int32_t, TPlaneAllocator<int32_t>> FAccu;
};
