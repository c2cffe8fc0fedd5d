#include "detection/DetectRefBalls.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "detection/DetectionParameters.h"
#include "detection/RadiusVotes.h"
#include "detection/Statistic.h"
#include "detection/SimdVoting.h"
#include "edges/SimdThinning.h"
#include "edges/uCanny.h"
#include "imaging/MaskRegions.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TickCount.h"

namespace {

// Work of one centre's number and cross, counted in cells for the observer.
constexpr int32_t MarkCells = 256;

// Reports stage ends when someone listens.
class TStageClock {
 public:
  explicit TStageClock(TStageListener* listener) : FListener(listener) {}
  void operator()(const char* stage) const {
    if (FListener) FListener->StageDone(stage);
  }

 private:
  TStageListener* FListener;
};

// Numbers and red crosses at the centre candidates; entry 0, the background,
// gets none. The text uses the canvas's current font and brush.
void MarkCentres(TBitmap& picture, const tLabelObjcts& Centres, TRunObserver& observer) {
  TCanvas& canvas = picture.Canvas();
  for (size_t n = 1; n < Centres.size(); ++n) {
    const int32_t x = Centres[n].X;
    const int32_t y = Centres[n].Y;
    canvas.TextOut(x, y, IntToStr(static_cast<int64_t>(n)));
    canvas.SetPixel(x, y, clRed);
    canvas.SetPixel(x - 1, y, clRed);
    canvas.SetPixel(x + 1, y, clRed);
    canvas.SetPixel(x, y - 1, clRed);
    canvas.SetPixel(x, y + 1, clRed);
    observer.Tick(MarkCells);
  }
}

void MarkBorder(TBitmap& picture, const tLabelObs& object) {
  TCanvas& canvas = picture.Canvas();
  for (const TPoint& p : object.Border) canvas.SetPixel(p.X, p.Y, clLime);
}

// Edge map in EdgeImage and in the kernel's grey plane: thinned magnitudes of
// the scaled gradients, hysteresis. Both images are overwritten whole, so
// they are only sized (a run on a picture of the same size reuses them as
// they are); the gradient planes are released as soon as the thinning no
// longer needs them.
void BuildEdgeMap(CVisionKernel& kernel, short_matrix& GradX, short_matrix& GradY,
                  TDetectionTargets& targets, TRunObserver& observer, const TStageClock& stage) {
  const size_t cells = static_cast<size_t>(kernel.Width) * static_cast<size_t>(kernel.Height);
  observer.SetProgressMax(kernel.Width);
  ThinSobelPlanes(GradX, GradY, targets.MagImage, DetectionGradientScale, observer);
  GradX.Release();
  GradY.Release();
  stage("thinning");
  CTImage& edges = targets.EdgeImage;
  edges.Width = edges.Height = 0;
  edges.Data.Resize(kernel.Width, kernel.Height);
  edges.Width = kernel.Width;
  edges.Height = kernel.Height;
  Hysteresis(SeedThreshold, FollowThreshold, edges, targets.MagImage, observer);
  stage("hysteresis");
  ImageToKernel(kernel, edges);
  observer.TickCells(cells);
}

// From the picture to the centre candidates and their matched edge objects.
// The kernel, the gradient planes and the edge objects live only here.
tLabelObjcts FindCandidates(TDetectionTargets& targets, tLabelObjcts& Centres, std::vector<TEdgeBox>* boxes,
                            TRunObserver& observer, const TStageClock& stage) {
  // Red channel of the picture the run reads, which is only read: pixels it
  // shares with a shown picture are not copied. The marked picture is at 24
  // bits afterwards whichever of the two the run reads.
  targets.Picture.SetPixelFormat(TPixelFormat::pf24bit);
  CVisionKernel kernel =
      CVisionKernel::CreateFromPicture(targets.Source ? *targets.Source : targets.Picture, 'r');
  stage("kernel");
  tLabelObjcts EdgeObjects;
  {
    // Sobel gradients in 16 bits, then centre votes along them into Accu.
    short_matrix GradX;
    short_matrix GradY;
    ComputeSobelPlanes(kernel, GradX, GradY, observer);
    stage("gradients");
    VoteSobelCentres(kernel, GradX, GradY, observer);
    stage("centre votes");
    // Strongest vote clusters as a mask, shown on the "Accu" page, labelled.
    kernel.ExtractPeaks(MinPeak, PeakLevel, PeakPasses, observer);
    if (targets.Draw.Accu) {
      kernel.DrawGrey('c', targets.AccuPicture, observer);
      observer.AccuReady(targets.AccuPicture);
    }
    stage("peaks");
    CollectMaskRegions(kernel, Centres, observer);
    stage("centre labels");
    observer.SetProgressPosition(0);
    BuildEdgeMap(kernel, GradX, GradY, targets, observer, stage);
  }
  // Edge map shown on the "Edge" page, labelled into edge objects.
  if (targets.Draw.Edge) {
    kernel.DrawGrey('c', targets.EdgePicture, observer);
    observer.EdgeReady(targets.EdgePicture);
  }
  CollectMaskRegions(kernel, EdgeObjects, observer);
  if (boxes) {
    boxes->clear();
    for (size_t j = 1; j < EdgeObjects.size(); ++j) boxes->push_back(EdgeBoxOf(EdgeObjects[j]));
  }
  stage("edge labels");
  tLabelObjcts Matched = PairCentres(Centres, EdgeObjects);
  stage("pairing");
  return Matched;
}

void Run(TDetectionTargets& targets, tLabelObjcts& FObjects, TRunObserver& observer,
         TDetectionDetails* details, const TStageClock& stage) {
  const uint32_t start = GetTickCount();
  tLabelObjcts Centres;
  std::vector<TEdgeBox> boxes;
  tLabelObjcts Matched = FindCandidates(targets, Centres, details ? &boxes : nullptr, observer, stage);
  std::vector<TRadiusVoteRow> RadiusVotes(Matched.size(), TRadiusVoteRow{});
  std::vector<std::string> titles;
  titles.reserve(Matched.size());

  // Numbers and crosses at the centre candidates.
  if (targets.Draw.Marks) {
    MarkCentres(targets.Picture, Centres, observer);
    observer.PictureMarked(targets.Picture);
  }
  stage("marks");

  // Radius votes and one chart per matched object, measured from the centre
  // candidate, not from the edge object's own centroid.
  for (size_t i = 0; i < Matched.size(); ++i) {
    const TPoint centre{Centres[i].X, Centres[i].Y};
    CastRadiusVotes(centre, Matched[i].Border, RadiusVotes[i].data());
    observer.TickCells(Matched[i].Border.size());
    stage("radius votes");
    titles.push_back(VoteChartTitle(static_cast<int32_t>(i), RadiusVotes[i]));
    if (targets.Draw.DrawsChart(i)) {
      DrawHistogram(titles.back(), RadiusVotes[i], targets.ChartWidth, targets.ChartHeight,
                    targets.VotePicture);
      observer.ChartReady(static_cast<int>(i), targets.VotePicture);
      observer.TickCells(static_cast<size_t>(std::max(targets.ChartWidth, 0)) *
                         static_cast<size_t>(std::max(targets.ChartHeight, 0)));
    }
    stage("charts");
  }

  // Acceptance: lime border pixels in list order, the ball flag.
  for (size_t i = 0; i < Matched.size(); ++i) {
    if (!AcceptedAsBall(RadiusVotes[i])) continue;
    Matched[i].IsBall = true;
    if (!targets.Draw.Marks) continue;
    MarkBorder(targets.Picture, Matched[i]);
    observer.TickCells(Matched[i].Border.size());
  }
  if (targets.Draw.Marks) observer.PictureMarked(targets.Picture);
  stage("acceptance");

  // Timing line, then the result replaces the previous one.
  const uint32_t elapsed = GetTickCount() - start;
  observer.ReportLine(IntToStr(targets.OrigWidth) + " | " + IntToStr(targets.OrigHeight) + " | " +
                      IntToStr(elapsed));

  FObjects = std::move(Matched);
  if (details) {
    details->Centres = std::move(Centres);
    details->RadiusVotes = std::move(RadiusVotes);
    details->ChartTitles = std::move(titles);
    details->EdgeBoxes = std::move(boxes);
  }
}

}  // namespace

void ImageToKernel(CVisionKernel& kernel, const CTImage& image) {
  if (image.Width < kernel.Width || image.Height < kernel.Height)
    throw std::invalid_argument("ImageToKernel: image smaller than kernel");
  uint8_t* grey = kernel.GreyPlane();
  const size_t column = static_cast<size_t>(kernel.Height);
  for (int32_t x = 0; x < kernel.Width; ++x)
    std::copy_n(image.Data[x], column, grey + static_cast<size_t>(x) * column);
}

TEdgeBox EdgeBoxOf(const tLabelObs& object) {
  TEdgeBox box{object.X, object.Y, object.Count, 0, 0};
  if (object.Border.empty()) return box;
  int32_t left = object.Border[0].X, right = left, top = object.Border[0].Y, bottom = top;
  for (const TPoint& p : object.Border) {
    left = std::min(left, p.X);
    right = std::max(right, p.X);
    top = std::min(top, p.Y);
    bottom = std::max(bottom, p.Y);
  }
  box.Width = right - left + 1;
  box.Height = bottom - top + 1;
  return box;
}

tLabelObjcts PairCentres(const tLabelObjcts& Centres, const tLabelObjcts& EdgeObjects) {
  if (EdgeObjects.empty()) throw std::invalid_argument("PairCentres: no edge objects");
  tLabelObjcts Matched;
  Matched.reserve(Centres.size());
  for (const tLabelObs& centre : Centres) {
    const TPoint c{centre.X, centre.Y};
    double best = 2147483647.0;
    size_t k = 0;
    for (size_t j = 0; j < EdgeObjects.size(); ++j) {
      const double d = PointDistance(c, TPoint{EdgeObjects[j].X, EdgeObjects[j].Y});
      if (d < best) {
        best = d;
        k = j;
      }
    }
    Matched.push_back(EdgeObjects[k]);
  }
  return Matched;
}

bool AcceptedAsBall(std::span<const int32_t> votes) {
  return HistMax(BallBinFrom, BallBinTo, votes) > MinBallVotes && HistWidth(votes) < MaxBallWidth;
}

std::string VoteChartTitle(int32_t index, std::span<const int32_t> votes) {
  return "Vote " + IntToStr(index) + " width " + IntToStr(HistWidth(votes));
}

void DetectRefBalls(TDetectionTargets& targets, tLabelObjcts& FObjects, TRunObserver& observer,
                    TDetectionDetails* details, TStageListener* stages) {
  try {
    Run(targets, FObjects, observer, details, TStageClock(stages));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}
