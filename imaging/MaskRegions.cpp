#include "imaging/MaskRegions.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <vector>

#include "platform/Errors.h"

namespace {

// Rows Top..Bottom (inclusive) of mask cells down one column.
struct TRun {
  int32_t Top, Bottom;
};

// The mask's runs inside the range a region can span (every column but the
// last, every row but the last), column by column: column x holds
// Runs[Starts[x]] .. Runs[Starts[x + 1] - 1], top to bottom.
struct TColumnRuns {
  std::vector<TRun> Runs;
  std::vector<size_t> Starts;
};

// Regions as sets of runs. The smaller index always becomes the root, so a
// region's root is its first run in scan order.
class TRunSets {
 public:
  explicit TRunSets(size_t runs) : FParent(runs) { std::iota(FParent.begin(), FParent.end(), 0u); }

  uint32_t Find(uint32_t run) {
    while (FParent[run] != run) {
      FParent[run] = FParent[FParent[run]];
      run = FParent[run];
    }
    return run;
  }

  void Join(uint32_t a, uint32_t b) {
    a = Find(a);
    b = Find(b);
    if (a < b) FParent[b] = a;
    else FParent[a] = b;
  }

 private:
  std::vector<uint32_t> FParent;
};

// First y >= from, below limit, whose byte is not 0; limit when none is.
int32_t NextMaskCell(const uint8_t* column, int32_t from, int32_t limit) {
  int32_t y = from;
  for (; y + 8 <= limit; y += 8) {
    uint64_t eight;
    std::memcpy(&eight, column + y, sizeof eight);
    if (eight != 0) break;
  }
  while (y < limit && column[y] == 0) ++y;
  return y;
}

void FindRuns(const CVisionKernel& kernel, TColumnRuns& runs, TRunObserver& observer) {
  const int32_t height = kernel.Height;
  const int32_t endX = kernel.Width - 1, endY = height - 1;  // the range's exclusive ends
  runs.Runs.clear();
  runs.Starts.assign(static_cast<size_t>(std::max(endX, 0)) + 1, 0);
  for (int32_t x = 0; x < endX; ++x) {
    const uint8_t* column = kernel.GreyPlane() + static_cast<size_t>(x) * static_cast<size_t>(height);
    for (int32_t y = NextMaskCell(column, 0, endY); y < endY; y = NextMaskCell(column, y, endY)) {
      const int32_t top = y;
      while (y < endY && column[y] != 0) ++y;
      runs.Runs.push_back(TRun{top, y - 1});
    }
    runs.Starts[x + 1] = runs.Runs.size();
    observer.Tick(height);
  }
  if (runs.Runs.size() >= std::numeric_limits<uint32_t>::max()) throw EOutOfMemory();
}

// Runs of neighbouring columns whose rows touch, diagonals included, belong
// to one region.
void JoinNeighbourColumns(const TColumnRuns& runs, TRunSets& sets, int32_t height, TRunObserver& observer) {
  for (size_t x = 1; x + 1 < runs.Starts.size(); ++x) {
    observer.Tick(height);
    size_t a = runs.Starts[x - 1], b = runs.Starts[x];
    const size_t aEnd = runs.Starts[x], bEnd = runs.Starts[x + 1];
    while (a < aEnd && b < bEnd) {
      const TRun& left = runs.Runs[a];
      const TRun& right = runs.Runs[b];
      if (left.Bottom + 1 < right.Top) {
        ++a;
      } else if (right.Bottom + 1 < left.Top) {
        ++b;
      } else {
        sets.Join(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
        // The run that ends first cannot reach the other column's next run.
        if (left.Bottom < right.Bottom) ++a;
        else ++b;
      }
    }
  }
}

// Region numbers in scan order, as the numbering flood gives them: a region
// is numbered at its first run, and a mask cell of the last row, which no
// region reaches, uses up a number all the same (the last column's cells
// come after every region). Returns the largest region number, 0 without
// regions.
int32_t NumberRegions(const CVisionKernel& kernel, const TColumnRuns& runs, TRunSets& sets,
                      std::vector<int32_t>& labels, TRunObserver& observer) {
  labels.assign(runs.Runs.size(), 0);
  int32_t counter = 0, largest = 0;
  for (size_t x = 0; x + 1 < runs.Starts.size(); ++x) {
    observer.Tick(kernel.Height);
    for (size_t r = runs.Starts[x]; r < runs.Starts[x + 1]; ++r) {
      const uint32_t root = sets.Find(static_cast<uint32_t>(r));
      labels[r] = root == r ? (largest = ++counter) : labels[root];
    }
    if (kernel.Height > 0 && kernel.GetGrey(static_cast<int32_t>(x), kernel.Height - 1) != 0) ++counter;
  }
  return largest;
}

// Sums of the interior cells (every column and row but the outer ones).
struct TCellSums {
  int64_t Count = 0, X = 0, Y = 0;
};

// Counts, coordinate sums and border pixels of the regions' interior cells
// in scan order. A cell is border when one of its four neighbours is outside
// the mask or outside the range: those are exactly the neighbours that carry
// another label, since mask cells side by side inside the range share one.
TCellSums CollectRegionCells(const CVisionKernel& kernel, const TColumnRuns& runs,
                             const std::vector<int32_t>& labels, tLabelObjcts& objects,
                             std::vector<int64_t>& sumX, std::vector<int64_t>& sumY,
                             TRunObserver& observer) {
  TCellSums mask;
  const int32_t width = kernel.Width, height = kernel.Height;
  const uint8_t* grey = kernel.GreyPlane();
  for (int32_t x = 1; x <= width - 2; ++x) {
    const uint8_t* left = grey + static_cast<size_t>(x - 1) * static_cast<size_t>(height);
    const uint8_t* right = left + 2 * static_cast<size_t>(height);
    const bool rightInRange = x + 1 < width - 1;
    for (size_t r = runs.Starts[x]; r < runs.Starts[x + 1]; ++r) {
      const TRun run = runs.Runs[r];
      const int32_t first = std::max(run.Top, 1), last = run.Bottom;  // Bottom is below the last row
      if (first > last) continue;
      const int32_t t = labels[r];
      tLabelObs& object = objects[static_cast<size_t>(t)];
      for (int32_t y = first; y <= last; ++y) {
        const bool inner = y > run.Top && y < run.Bottom && left[y] != 0 && rightInRange && right[y] != 0;
        if (inner) continue;
        object.Border.push_back(TPoint{x, y});
        ++object.BorderCount;
      }
      const int32_t cells = last - first + 1;
      const int64_t rows = (static_cast<int64_t>(first) + last) * cells / 2;
      object.Count += cells;
      sumX[t] += static_cast<int64_t>(x) * cells;
      sumY[t] += rows;
      mask.Count += cells;
      mask.X += static_cast<int64_t>(x) * cells;
      mask.Y += rows;
    }
    observer.Tick(height);
  }
  return mask;
}

// The background: every interior cell outside the mask.
void CollectBackground(const CVisionKernel& kernel, const TCellSums& mask, tLabelObs& background,
                       int64_t& sumX, int64_t& sumY) {
  const int64_t columns = kernel.Width - 2, rows = kernel.Height - 2;
  if (columns < 1 || rows < 1) return;
  background.Count = static_cast<int32_t>(columns * rows - mask.Count);
  sumX = rows * (columns * (columns + 1) / 2) - mask.X;
  sumY = columns * (rows * (rows + 1) / 2) - mask.Y;
}

}  // namespace

void CollectMaskRegions(const CVisionKernel& kernel, tLabelObjcts& objects, TRunObserver& observer) {
  try {
    // Runs of the mask, joined into regions, numbered in scan order.
    TColumnRuns runs;
    FindRuns(kernel, runs, observer);
    TRunSets sets(runs.Runs.size());
    JoinNeighbourColumns(runs, sets, kernel.Height, observer);
    std::vector<int32_t> labels;
    const int32_t n = NumberRegions(kernel, runs, sets, labels, observer);
    // Entry per number, background first; then the cells, then the finishing.
    const size_t entries = static_cast<size_t>(n) + 1;
    objects.assign(entries, tLabelObs{});
    std::vector<int64_t> sumX(entries, 0), sumY(entries, 0);
    const TCellSums mask = CollectRegionCells(kernel, runs, labels, objects, sumX, sumY, observer);
    CollectBackground(kernel, mask, objects[0], sumX[0], sumY[0]);
    FinishObjects(objects, sumX, sumY, observer);
  } catch (const std::bad_alloc&) {
    objects.clear();
    throw EOutOfMemory();
  } catch (const EOutOfMemory&) {
    objects.clear();
    throw;
  }
}
