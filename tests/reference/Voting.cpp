#include "reference/Voting.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "detection/DetectionParameters.h"

void ComputeGradients(const CVisionKernel& kernel, float_matrix& GradX, float_matrix& GradY,
                      TRunObserver& observer) {
  const int32_t width = kernel.Width, height = kernel.Height;
  GradX.SetLength(width, height);
  GradY.SetLength(width, height);
  observer.SetProgressMax(3 * width);

  // Sobel masks on three neighbouring grey columns; every product is an
  // integer, so the doubles hold exact values.
  const uint8_t* grey = kernel.GreyPlane();
  for (int32_t x = 1; x <= width - 2; ++x) {
    const uint8_t* left = grey + static_cast<size_t>(x - 1) * height;
    const uint8_t* mid = left + height;
    const uint8_t* right = mid + height;
    double* gx = GradX[x];
    double* gy = GradY[x];
    for (int32_t y = 1; y <= height - 2; ++y) {
      const int32_t sx = (right[y - 1] + 2 * right[y] + right[y + 1]) -
                         (left[y - 1] + 2 * left[y] + left[y + 1]);
      const int32_t sy = (left[y + 1] + 2 * mid[y + 1] + right[y + 1]) -
                         (left[y - 1] + 2 * mid[y - 1] + right[y - 1]);
      gx[y] = sx;
      gy[y] = sy;
      observer.Tick();
    }
    observer.StepProgress();
  }
}

void VoteCentres(CVisionKernel& kernel, const float_matrix& GradX, const float_matrix& GradY,
                 TRunObserver& observer) {
  const int32_t width = kernel.Width, height = kernel.Height;
  if (GradX.Width() != width || GradX.Height() != height || GradY.Width() != width ||
      GradY.Height() != height)
    throw std::invalid_argument("gradient planes do not match the kernel");
  kernel.ResetAccu();
  int32_t* accu = kernel.AccuPlane();

  // Clearing pass, one progress step per column.
  for (int32_t x = 0; x < width; ++x) {
    int32_t* column = accu + static_cast<size_t>(x) * height;
    for (int32_t y = 0; y < height; ++y) column[y] = 0;
    observer.StepProgress();
  }

  // Voting pass. Only pixels with gx^2 + gy^2 > VoteMagnitude^2 can have a
  // magnitude above VoteMagnitude, so the square root is taken for those
  // alone; the vote cells are computed exactly as (g / m) * t + x, rounded
  // half to even. A position is compared before it becomes an integer, so
  // that a non-finite one is dropped like any other outside the voting range.
  const double lowX = VoteMargin, highX = width - static_cast<double>(VoteMargin);
  const double lowY = VoteMargin, highY = height - static_cast<double>(VoteMargin);
  for (int32_t x = 0; x < width; ++x) {
    const double* gxColumn = GradX[x];
    const double* gyColumn = GradY[x];
    for (int32_t y = 0; y < height; ++y) {
      const double gx = gxColumn[y], gy = gyColumn[y];
      const double squared = gx * gx + gy * gy;
      if (!(squared > static_cast<double>(VoteMagnitude) * VoteMagnitude)) continue;
      const double m = std::sqrt(squared);
      if (!(m > VoteMagnitude)) continue;
      const double ux = gx / m, uy = gy / m;
      for (int32_t t = 0; t <= VoteReach; ++t) {
        const double cx = std::nearbyint(ux * t + x);
        const double cy = std::nearbyint(uy * t + y);
        if (cx >= lowX && cx <= highX && cy >= lowY && cy <= highY)
          ++accu[static_cast<size_t>(cx) * height + static_cast<size_t>(cy)];
      }
    }
    observer.StepProgress();
  }
}
