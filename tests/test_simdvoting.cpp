// The vectorised Sobel planes and centre votes against the plain double
// versions: every gradient, every vote and the progress, on pictures of odd
// sizes from one pixel to megapixels, into planes holding an earlier run.
#include <gtest/gtest.h>

#include <algorithm>

#include "ProofPictures.h"
#include "SimdTargets.h"
#include "detection/SimdVoting.h"
#include "imaging/Vision.h"
#include "reference/Voting.h"

namespace {

class TStepCounter : public TRunObserver {
 public:
  void SetProgressMax(int max) override { Max = max; }
  void StepProgress() override { ++Steps; }
  int Max = -1, Steps = 0;
};

TEST(SimdVoting, SameGradientsVotesAndProgressAsThePlainStages) {
  for (const TProofPicture& p : ProofPictures()) {
    SCOPED_TRACE(p.Name);
    TBitmap picture;
    PaintProofPicture(p, picture);
    CVisionKernel plain = CVisionKernel::CreateFromBitmap(picture, 'r');
    float_matrix gx, gy;
    TStepCounter plainSteps;
    ComputeGradients(plain, gx, gy, plainSteps);
    VoteCentres(plain, gx, gy, plainSteps);

    ForEachSimdTarget([&] {
      // Planes and votes left over from another run must not show through.
      CVisionKernel fast = CVisionKernel::CreateFromBitmap(picture, 'r');
      short_matrix sx, sy;
      sx.SetLength(p.Width, p.Height);
      sy.SetLength(p.Width, p.Height);
      std::fill_n(sx.data(), static_cast<size_t>(p.Width) * p.Height, int16_t{12345});
      std::fill_n(sy.data(), static_cast<size_t>(p.Width) * p.Height, int16_t{-999});
      fast.ResetAccu();
      std::fill_n(fast.AccuPlane(), static_cast<size_t>(p.Width) * p.Height, 77);
      TStepCounter fastSteps;
      ComputeSobelPlanes(fast, sx, sy, fastSteps);
      VoteSobelCentres(fast, sx, sy, fastSteps);

      EXPECT_EQ(fastSteps.Max, plainSteps.Max);
      EXPECT_EQ(fastSteps.Steps, plainSteps.Steps);
      ASSERT_EQ(sx.Width(), p.Width);
      ASSERT_EQ(sx.Height(), p.Height);
      for (int32_t x = 0; x < p.Width; ++x)
        for (int32_t y = 0; y < p.Height; ++y) {
          ASSERT_EQ(sx[x][y], gx[x][y]) << x << "," << y;
          ASSERT_EQ(sy[x][y], gy[x][y]) << x << "," << y;
          ASSERT_EQ(fast.GetAccu(x, y), plain.GetAccu(x, y)) << x << "," << y;
        }
    });
  }
}

TEST(SimdVoting, RefusesPlanesOfAnotherSize) {
  TBitmap picture;
  picture.SetSize(9, 8);
  CVisionKernel kernel = CVisionKernel::CreateFromBitmap(picture, 'r');
  short_matrix gx, gy;
  TSilentObserver silent;
  ComputeSobelPlanes(kernel, gx, gy, silent);
  gy.SetLength(9, 7);
  EXPECT_THROW(VoteSobelCentres(kernel, gx, gy, silent), std::invalid_argument);
}

}  // namespace
