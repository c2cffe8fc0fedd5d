#include "imaging/Vision.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/Errors.h"

namespace {

// Cells of a width x height plane; EOutOfMemory when the plane cannot hold them.
template <typename Plane>
size_t PlaneCells(const Plane& plane, int32_t width, int32_t height) {
  if (width < 0 || height < 0) throw EOutOfMemory();
  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (cells > plane.max_size()) throw EOutOfMemory();
  return cells;
}

// (Re)creates a plane of width x height zero cells. A size that cannot be
// represented or allocated raises EOutOfMemory and leaves the plane as it was.
template <typename Plane>
void AllocatePlane(Plane& plane, int32_t width, int32_t height) {
  const size_t cells = PlaneCells(plane, width, height);
  try {
    plane.assign(cells, typename Plane::value_type{});
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::length_error&) {
    throw EOutOfMemory();
  }
}

// Makes room for width x height cells without touching the memory; the plane
// keeps its cells, and stays as it was when the room cannot be had
// (EOutOfMemory).
template <typename Plane>
void ReservePlane(Plane& plane, int32_t width, int32_t height) {
  const size_t cells = PlaneCells(plane, width, height);
  if (plane.capacity() >= cells) return;
  try {
    Plane fresh;
    fresh.reserve(cells);
    plane.swap(fresh);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::length_error&) {
    throw EOutOfMemory();
  }
}

// Offset of the selected byte inside a blue-green-red triple; -1 for the
// luminance, -2 for a letter that selects nothing.
int ChannelOffset(char channel) {
  switch (channel) {
    case 'b': return 0;
    case 'g': return 1;
    case 'r': return 2;
    case 'c': return -1;
    default: return -2;
  }
}

inline uint8_t Luminance(const uint8_t* bgr) {
  return static_cast<uint8_t>((77 * bgr[2] + 151 * bgr[1] + 28 * bgr[0]) >> 8);
}

// Halves go to the even neighbour (default rounding mode).
inline int32_t RoundEven(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

// A 24-bit picture whose pixels are left for the caller to write.
QImage UnfilledPicture(int32_t width, int32_t height) {
  QImage image(width, height, QtFormatOf(TPixelFormat::pf24bit));
  if (image.isNull()) throw EOutOfMemory();
  return image;
}

}  // namespace

double PointDistance(TPoint a, TPoint b) {
  const int64_t dx = static_cast<int64_t>(b.X) - a.X;
  const int64_t dy = static_cast<int64_t>(b.Y) - a.Y;
  // Pixel coordinates keep both differences below 2^31, so the sum of squares
  // fits 64 bits; only far-apart arbitrary points need the wide path.
  constexpr int64_t kNarrow = int64_t{1} << 31;
  if (dx > -kNarrow && dx < kNarrow && dy > -kNarrow && dy < kNarrow)
    return std::sqrt(static_cast<double>(dx * dx + dy * dy));
  const __int128 wide = static_cast<__int128>(dx) * dx + static_cast<__int128>(dy) * dy;
  return std::sqrt(static_cast<double>(wide));
}

// --- Planes ------------------------------------------------------------------

CVisionKernel CVisionKernel::CreateFromBitmap(TBitmap& bitmap, char channel) {
  CVisionKernel kernel;
  kernel.Width = bitmap.Width();
  kernel.Height = bitmap.Height();
  ReservePlane(kernel.FGrey, kernel.Width, kernel.Height);
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  if (kernel.Width > 0 && kernel.Height > 0) {
    kernel.FRows = bitmap.ScanLine(0);
    kernel.FRowStride = bitmap.BytesPerLine();
  }
  kernel.TakeChannel(kernel.FRows, kernel.FRowStride, channel);
  return kernel;
}

CVisionKernel CVisionKernel::CreateFromPicture(const TBitmap& picture, char channel) {
  CVisionKernel kernel;
  kernel.Width = picture.Width();
  kernel.Height = picture.Height();
  ReservePlane(kernel.FGrey, kernel.Width, kernel.Height);
  if (kernel.Width <= 0 || kernel.Height <= 0) {
    kernel.TakeChannel(nullptr, 0, channel);
    return kernel;
  }
  const QImage::Format bgr = QtFormatOf(TPixelFormat::pf24bit);
  if (picture.Image().format() == bgr) {
    kernel.TakeChannel(picture.ScanLine(0), picture.BytesPerLine(), channel);
    return kernel;
  }
  const QImage converted = picture.Image().convertToFormat(bgr);
  if (converted.isNull()) throw EOutOfMemory();
  kernel.TakeChannel(converted.constScanLine(0), converted.bytesPerLine(), channel);
  return kernel;
}

// Grey from the selected channel of the 24-bit rows (row 0 at rows), row by
// row from the top; the red channel eight rows at a time, so that each column
// gets eight bytes per store instead of one (a blocked transposition into the
// x-major plane). Every cell is written, so the plane needs no zeroing first.
void CVisionKernel::TakeChannel(const uint8_t* rows, ptrdiff_t stride, char channel) {
  const int offset = ChannelOffset(channel);
  const size_t cells = CellCount();
  if (offset == -2 || cells == 0) {
    FGrey.assign(cells, 0);
    return;
  }
  FGrey.resize(cells);
  const int32_t width = Width, height = Height;
  auto row = [&](int32_t y) { return rows + static_cast<ptrdiff_t>(y) * stride; };
  uint8_t* grey = FGrey.data();
  int32_t firstRow = 0;
  if (offset == 2) {
    for (; firstRow + 8 <= height; firstRow += 8) {
      const uint8_t* red[8];
      for (int k = 0; k < 8; ++k) red[k] = row(firstRow + k) + 2;
      uint8_t* cell = grey + firstRow;
      for (int32_t x = 0; x < width; ++x, cell += height) {
        const size_t at = 3 * static_cast<size_t>(x);
        const uint8_t block[8] = {red[0][at], red[1][at], red[2][at], red[3][at],
                                  red[4][at], red[5][at], red[6][at], red[7][at]};
        std::memcpy(cell, block, sizeof block);
      }
    }
  }
  for (int32_t y = firstRow; y < height; ++y) {
    const uint8_t* pixels = row(y);
    uint8_t* cell = grey + y;
    if (offset >= 0) {
      for (int32_t x = 0; x < width; ++x, cell += height) *cell = pixels[3 * x + offset];
    } else {
      for (int32_t x = 0; x < width; ++x, cell += height) *cell = Luminance(pixels + 3 * x);
    }
  }
}

void CVisionKernel::ResetAccu() { AllocatePlane(FAccu, Width, Height); }

void CVisionKernel::ResetAccu(TRunObserver& observer) {
  ReservePlane(FAccu, Width, Height);
  FAccu.clear();
  for (int32_t x = 0; x < Width; ++x) {
    FAccu.insert(FAccu.end(), static_cast<size_t>(Height), 0);
    observer.Tick(Height);
  }
}

void CVisionKernel::EnsureAccu() {
  if (!HasAccu()) ResetAccu();
}

void CVisionKernel::FillGrey(uint8_t value) { std::fill(FGrey.begin(), FGrey.end(), value); }

void CVisionKernel::DrawGrey(char channel, TBitmap& bitmap) const {
  TSilentObserver silent;
  DrawGrey(channel, bitmap, silent);
}

void CVisionKernel::DrawGrey(char channel, TBitmap& bitmap, TRunObserver& observer) const {
  const int offset = ChannelOffset(channel);
  const bool paintsAll = offset != -2 && !FGrey.empty();
  // A picture of another size that is painted over completely needs no black
  // fill: its fresh memory is then first touched row by row below, between
  // ticks, instead of all at once (the page faults of a fresh picture can
  // take tens of milliseconds).
  if (paintsAll && (bitmap.Width() != Width || bitmap.Height() != Height))
    bitmap.Assign(UnfilledPicture(Width, Height));
  else
    bitmap.SetSize(Width, Height);
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  if (!paintsAll) return;

  // Pixels from the grey plane, row by row from the top; the row's padding
  // bytes are zero as after a fill. Local extents: the byte stores could
  // alias the members.
  const uint8_t* grey = FGrey.data();
  const int32_t width = Width, height = Height;
  const ptrdiff_t pixelBytes = 3 * static_cast<ptrdiff_t>(width);
  const ptrdiff_t rowBytes = bitmap.BytesPerLine();
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* const rowStart = bitmap.ScanLine(y);
    uint8_t* row = rowStart;
    const uint8_t* cell = grey + y;
    for (int32_t x = 0; x < width; ++x, cell += height, row += 3) {
      const uint8_t g = *cell;
      if (offset >= 0) {
        row[0] = row[1] = row[2] = 0;
        row[offset] = g;
      } else {
        row[0] = row[1] = row[2] = g;
      }
    }
    std::fill(rowStart + pixelBytes, rowStart + rowBytes, uint8_t{0});
    observer.Tick(width);
  }
}

// --- Floods ---------------------------------------------------------------------

namespace {

// Neighbour order of the peak flood; the set a flood reaches does not depend
// on the order, which is kept as the recursive definition has it.
constexpr std::array<TPoint, 4> kFourNeighbours{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};

// A flood on an explicit stack instead of recursion, so that a region as large
// as the picture cannot overflow the thread's stack. take(x, y) decides whether
// a cell joins; it marks the cell and pushes it when it does.
template <size_t N, typename Take>
void Flood(int32_t x, int32_t y, const std::array<TPoint, N>& neighbours, Take& take,
           std::vector<TPoint>& stack, TRunObserver& observer) {
  stack.clear();
  take(x, y);
  while (!stack.empty()) {
    const TPoint p = stack.back();
    stack.pop_back();
    for (const TPoint& d : neighbours) take(p.X + d.X, p.Y + d.Y);
    observer.Tick();
  }
}

}  // namespace

// --- Accumulator peak extraction ----------------------------------------------

CVisionKernel::TColumnSpan CVisionKernel::FloodPeak(int32_t x, int32_t y, int32_t minLevel,
                                                    std::vector<TPoint>& stack,
                                                    TRunObserver& observer) {
  TColumnSpan span{Width, -1};
  int32_t* accu = FAccu.data();
  uint8_t* grey = FGrey.data();
  // A cell joins when it lies in the flood area, holds at least minLevel and
  // is not flooded yet; it is emptied as it joins, so each cell joins once.
  // (With minLevel >= 1 an emptied cell is below minLevel anyway; the grey
  // mark keeps the flood finite for any minLevel.)
  auto take = [&](int32_t cx, int32_t cy) {
    if (cx <= 0 || cx >= Width || cy <= 0 || cy >= Height) return;
    const size_t i = Index(cx, cy);
    if (accu[i] < minLevel || grey[i] == 255) return;
    accu[i] = 0;
    grey[i] = 255;
    span.First = std::min(span.First, cx);
    span.Last = std::max(span.Last, cx);
    stack.push_back(TPoint{cx, cy});
  };
  Flood(x, y, kFourNeighbours, take, stack, observer);
  return span;
}

namespace {

// Largest value of one column of the search window and its first row, with
// the same strict comparison against the same start value as a whole-window
// scan; Y < 0 when no cell beats the start value.
struct TColumnPeak {
  int32_t Value;
  int32_t Y;
};

constexpr int32_t kNoPeak = -2147483647;  // the negated largest value, not INT32_MIN

// The strict scan keeps the first cell of the column's largest value: found
// as the largest value (a reduction the compiler vectorises), then its first
// row (for the many columns without votes, the very first).
TColumnPeak ScanColumn(const int32_t* column, int32_t firstY, int32_t lastY) {
  int32_t largest = kNoPeak;
  for (int32_t y = firstY; y <= lastY; ++y) largest = std::max(largest, column[y]);
  if (largest == kNoPeak) return TColumnPeak{kNoPeak, -1};
  int32_t y = firstY;
  while (column[y] != largest) ++y;
  return TColumnPeak{largest, y};
}

}  // namespace

// Each pass takes the first largest cell of the window (x outer, y inner).
// Instead of rescanning the window every pass, the largest value of every
// column is kept and only the columns a flood touched are scanned again: the
// first column holding the overall largest value, at its first row, is the
// very cell a full scan would take.
void CVisionKernel::ExtractPeaks(int32_t minPeak, int32_t minLevel, int32_t passes) {
  TSilentObserver silent;
  ExtractPeaks(minPeak, minLevel, passes, silent);
}

void CVisionKernel::ExtractPeaks(int32_t minPeak, int32_t minLevel, int32_t passes,
                                 TRunObserver& observer) {
  FillGrey(0);
  if (passes < 0) return;
  EnsureAccu();
  const int32_t firstX = 3, lastX = Width - 4, firstY = 3, lastY = Height - 4;
  if (lastX < firstX || lastY < firstY) return;  // empty window: no pass takes a cell
  const int32_t columns = lastX - firstX + 1, rows = lastY - firstY + 1;

  // Column peaks of the search window.
  std::vector<TColumnPeak> peaks(static_cast<size_t>(columns));
  for (int32_t x = firstX; x <= lastX; ++x) {
    peaks[x - firstX] = ScanColumn(FAccu.data() + Index(x, 0), firstY, lastY);
    observer.Tick(rows);
  }

  // Passes: flood from the window's largest value while it beats minPeak.
  std::vector<TPoint> stack;
  for (int64_t pass = 0; pass <= passes; ++pass) {
    int32_t best = kNoPeak, bestX = -1;
    for (int32_t x = firstX; x <= lastX; ++x) {
      const TColumnPeak& peak = peaks[x - firstX];
      if (peak.Y >= 0 && peak.Value > best) {
        best = peak.Value;
        bestX = x;
      }
    }
    observer.Tick(columns);
    // A pass that changes nothing leaves every later pass the same result.
    if (bestX < 0 || best <= minPeak) break;
    const TColumnSpan span = FloodPeak(bestX, peaks[bestX - firstX].Y, minLevel, stack, observer);
    if (span.First > span.Last) break;
    for (int32_t x = std::max(span.First, firstX); x <= std::min(span.Last, lastX); ++x) {
      peaks[x - firstX] = ScanColumn(FAccu.data() + Index(x, 0), firstY, lastY);
      observer.Tick(rows);
    }
  }
}

void FinishObjects(tLabelObjcts& objects, const std::vector<int64_t>& sumX,
                   const std::vector<int64_t>& sumY, TRunObserver& observer) {
  // Rounded centroid, then the largest and smallest border distance.
  for (size_t i = 0; i < objects.size(); ++i) {
    tLabelObs& object = objects[i];
    if (object.Count <= 0) continue;
    object.X = RoundEven(static_cast<double>(sumX[i]) / object.Count);
    object.Y = RoundEven(static_cast<double>(sumY[i]) / object.Count);
    const TPoint centre{object.X, object.Y};
    double rMax = 0.0;
    for (const TPoint& p : object.Border) {
      const double d = PointDistance(p, centre);
      if (d > rMax) rMax = d;
    }
    double rMin = rMax;
    for (const TPoint& p : object.Border) {
      const double d = PointDistance(p, centre);
      if (d < rMin) rMin = d;
    }
    object.RMax = rMax;
    object.RMin = rMin;
    observer.TickCells(object.Border.size());
  }
}
