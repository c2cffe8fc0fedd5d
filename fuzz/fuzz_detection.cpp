// The whole detection on any small picture (up to 64 x 64 after halving):
// it completes or fails with its own error, and a second run on the same
// picture finds the same objects.
#include <algorithm>
#include <vector>

#include "FuzzSupport.h"
#include "detection/DetectRefBalls.h"
#include "platform/Errors.h"

namespace {

struct TRun {
  TBitmap Picture, Accu, Edge, Votes;
  CTImage EdgeImage, MagImage;
  tLabelObjcts Objects;
};

// Width and height from the first two bytes, pixels from the rest (repeated).
QImage PictureOf(const uint8_t* data, size_t size) {
  const int w = 1 + data[0] % 64, h = 1 + data[1] % 64;
  QImage picture(w, h, QImage::Format_BGR888);
  const uint8_t* pixels = data + 2;
  const size_t count = size - 2;
  size_t i = 0;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = picture.scanLine(y);
    for (int x = 0; x < 3 * w; ++x) row[x] = count ? pixels[i++ % count] : 0;
  }
  return picture;
}

bool Run(const QImage& picture, TRun& run) {
  run.Picture.Assign(picture.copy());
  TDetectionTargets targets{run.Picture, run.Accu, run.Edge, run.Votes, 500, 415, 2 * picture.width(),
                            2 * picture.height(), run.EdgeImage, run.MagImage};
  TSilentObserver observer;
  try {
    DetectRefBalls(targets, run.Objects, observer);
  } catch (const EKorvellaError&) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnsureApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const QImage picture = PictureOf(data, size);
  TRun first, second;
  const bool completed = Run(picture, first);
  Require(Run(picture, second) == completed, "a second run ends the same way");
  if (!completed) return 0;
  Require(first.Objects.size() == second.Objects.size(), "the same objects");
  for (size_t i = 0; i < first.Objects.size(); ++i) {
    const tLabelObs &a = first.Objects[i], &b = second.Objects[i];
    Require(a.X == b.X && a.Y == b.Y && a.Count == b.Count && a.IsBall == b.IsBall, "the same object");
  }
  Require(first.Picture.Image() == second.Picture.Image(), "the same marks");
  return 0;
}
