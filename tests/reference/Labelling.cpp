#include "reference/Labelling.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "platform/Errors.h"

namespace {

// First y >= from, below limit, whose cell is not 0; limit when there is none.
int32_t EndOfZeroRun(const int32_t* column, int32_t from, int32_t limit) {
  int32_t y = from;
  while (y + 8 <= limit && (column[y] | column[y + 1] | column[y + 2] | column[y + 3] | column[y + 4] |
                            column[y + 5] | column[y + 6] | column[y + 7]) == 0)
    y += 8;
  while (y < limit && column[y] == 0) ++y;
  return y;
}

// --- Region labelling ------------------------------------------------------------

// A flood by column runs: each popped seed grows to its whole run of `from`
// cells down the column (contiguous memory), which is relabelled at once;
// the runs of the two neighbour columns touching it, diagonals included, are
// pushed as seeds. The set reached is the 8-connected region of the
// cell-by-cell flood, only found run by run.
void FloodLabel(CVisionKernel& kernel, int32_t from, int32_t to, int32_t x, int32_t y,
                std::vector<TPoint>& stack) {
  if (from == to) return;
  // The last column and row are outside the flood's range.
  const int32_t endX = kernel.Width - 1, endY = kernel.Height - 1;
  if (x < 0 || y < 0 || x >= endX || y >= endY) return;
  int32_t* accu = kernel.AccuPlane();
  const size_t height = static_cast<size_t>(kernel.Height);
  stack.clear();
  stack.push_back(TPoint{x, y});
  while (!stack.empty()) {
    const TPoint p = stack.back();
    stack.pop_back();
    int32_t* column = accu + static_cast<size_t>(p.X) * height;
    if (column[p.Y] != from) continue;
    int32_t top = p.Y, bottom = p.Y;
    while (top > 0 && column[top - 1] == from) --top;
    while (bottom + 1 < endY && column[bottom + 1] == from) ++bottom;
    std::fill(column + top, column + bottom + 1, to);
    const int32_t first = std::max(top - 1, 0), last = std::min(bottom + 1, endY - 1);
    for (const int32_t nx : {p.X - 1, p.X + 1}) {
      if (nx < 0 || nx >= endX) continue;
      const int32_t* side = accu + static_cast<size_t>(nx) * height;
      for (int32_t ny = first; ny <= last; ++ny) {
        if (side[ny] != from) continue;
        stack.push_back(TPoint{nx, ny});
        while (ny < last && side[ny + 1] == from) ++ny;
      }
    }
  }
}

}  // namespace

int32_t LabelRegions(CVisionKernel& kernel) {
  if (!kernel.HasAccu()) kernel.ResetAccu();
  // Local extents: the stores below could alias the kernel's.
  const int32_t width = kernel.Width, height = kernel.Height;
  int32_t* accu = kernel.AccuPlane();
  uint8_t* grey = kernel.GreyPlane();

  // Marking: -1 on every mask pixel.
  for (int32_t x = 0; x < width; ++x) {
    int32_t* column = accu + static_cast<size_t>(x) * height;
    const uint8_t* greyColumn = grey + static_cast<size_t>(x) * height;
    for (int32_t y = 0; y < height; ++y) column[y] = greyColumn[y] != 0 ? -1 : 0;
  }

  // Numbering: regions in the order their first pixel is met; a mask pixel
  // the flood cannot reach (last column or row) still uses up a number.
  std::vector<TPoint> stack;
  int32_t counter = 0;
  for (int32_t x = 0; x < width; ++x) {
    const int32_t* column = accu + static_cast<size_t>(x) * height;
    for (int32_t y = EndOfZeroRun(column, 0, height); y < height; y = EndOfZeroRun(column, y + 1, height))
      if (column[y] == -1) FloodLabel(kernel, -1, ++counter, x, y, stack);
  }

  // Copy back: the low eight bits of every label into Grey.
  int32_t largest = 0;
  for (int32_t x = 0; x < width; ++x) {
    const int32_t* column = accu + static_cast<size_t>(x) * height;
    uint8_t* greyColumn = grey + static_cast<size_t>(x) * height;
    for (int32_t y = 0; y < height; ++y) {
      largest = std::max(largest, column[y]);
      greyColumn[y] = static_cast<uint8_t>(column[y]);
    }
  }
  return largest;
}

// --- Object statistics -------------------------------------------------------------

// The pixel pass and the border pass of the interior are fused into one walk
// in the same order; the sums are 64 bits wide, so the background centroid of
// large pictures stays exact.
void CollectObjects(const CVisionKernel& kernel, int32_t n, tLabelObjcts& objects) {
  const size_t entries = n >= 0 ? static_cast<size_t>(n) + 1 : 0;
  std::vector<int64_t> sumX, sumY;
  try {
    objects.assign(entries, tLabelObs{});
    sumX.assign(entries, 0);
    sumY.assign(entries, 0);
  } catch (const std::bad_alloc&) {
    objects.clear();
    throw EOutOfMemory();
  }
  if (entries == 0 || !kernel.HasAccu()) return;

  // Interior pass: sums, counts and border pixels. Labels outside 0..n are
  // not counted for any entry. A run of one label down a column is summed
  // in registers and added to its entry once, where the label changes.
  const int32_t* accu = kernel.AccuPlane();
  const int32_t width = kernel.Width, height = kernel.Height;  // the counts below could alias the kernel's
  for (int32_t x = 1; x <= width - 2; ++x) {
    const int32_t* column = accu + static_cast<size_t>(x) * height;
    const int32_t* left = column - height;
    const int32_t* right = column + height;
    for (int32_t y = 1; y <= height - 2;) {
      const int32_t t = column[y];
      if (static_cast<uint32_t>(t) >= entries) {
        ++y;
        continue;
      }
      const int32_t first = y;
      tLabelObs& object = objects[t];
      if (t == 0) {
        // Background has no border: only the run's length and its row sum,
        // found eight cells at a time.
        const int32_t end = EndOfZeroRun(column, y, height - 1);
        object.Count += end - first;
        sumX[0] += static_cast<int64_t>(x) * (end - first);
        sumY[0] += (static_cast<int64_t>(first) + end - 1) * (end - first) / 2;
        y = end;
        continue;
      }
      // The run first .. end - 1; inside it the cells above and below hold t,
      // so only its two ends need all four neighbours compared.
      int32_t end = first + 1;
      while (end <= height - 2 && column[end] == t) ++end;
      auto addBorder = [&](int32_t r) {
        object.Border.push_back(TPoint{x, r});
        ++object.BorderCount;
      };
      auto fullBorder = [&](int32_t r) {
        return left[r] != t || right[r] != t || column[r - 1] != t || column[r + 1] != t;
      };
      if (fullBorder(first)) addBorder(first);
      for (int32_t r = first + 1; r < end - 1; ++r)
        if (left[r] != t || right[r] != t) addBorder(r);
      if (end - 1 > first && fullBorder(end - 1)) addBorder(end - 1);
      object.Count += end - first;
      sumX[t] += static_cast<int64_t>(x) * (end - first);
      sumY[t] += (static_cast<int64_t>(first) + end - 1) * (end - first) / 2;
      y = end;
    }
  }

  TSilentObserver silent;
  FinishObjects(objects, sumX, sumY, silent);
}

void KernelToImage(const CVisionKernel& kernel, CTImage& image) {
  image.Width = 0;
  image.Height = 0;
  image.Data.SetLength(kernel.Width, kernel.Height);
  image.Width = kernel.Width;
  image.Height = kernel.Height;
  // Kernel planes and images share the x-major layout: one block copy.
  const size_t cells = static_cast<size_t>(kernel.Width) * static_cast<size_t>(kernel.Height);
  std::copy_n(kernel.GreyPlane(), cells, image.Data.data());
}
