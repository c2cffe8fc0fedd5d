#include "detection/ScaleSearch.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "detection/BallOutline.h"
#include "imaging/AreaReduction.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/PlaneCache.h"
#include "platform/TickCount.h"

namespace {

// Ball diameters, in pixels of the picture it runs on, that one run accepts.
constexpr int32_t BandSmallest = 20;
constexpr int32_t BandLargest = 39;
// The range the automatic search promises.
constexpr int32_t PromisedLargest = 1000;
constexpr double LargestReduction = 32;  // 39 x 26.9 = 1049 px reached
// Scales 2^(3/4) = 1.68 apart: a run accepts diameters about 1.95 : 1 apart,
// so neighbouring scales overlap by about a sixth, while the coarser scales
// together hold about half the halved picture's pixels.
constexpr double ScaleStepOctaves = 0.75;
// Below the halved picture: the full one reduced by the square root of 2
// (28 to 55 px) and enlarged by 2^(1/4) (17 to 33 px), since a ball of 20 px
// lies just at the lower end of what the full picture itself accepts.
constexpr double FineReductions[] = {1.4142135623730951, 0.8408964152537145};
// The halved picture enlarged by 2^(1/4) (34 to 66 px): balls at the lower
// end of what the halved picture accepts, which it may miss, found beside
// other balls without the picture at full size.
constexpr double EnlargedReduction = 1.681792830507429;
// Balls the enlarged picture is run for: up to this diameter in halved
// pixels, their rim left as one edge object at least this share as wide
// and as high.
constexpr double LowerEndLargest = 24;
constexpr double RoundShare = 0.7;
// A reduced picture narrower than this holds no ball the run could accept.
constexpr int32_t MinReducedSide = BandLargest;
// A ball leaves in the halved picture's edge map an object at least half its
// diameter wide or high, even with its rim broken into four pieces.
constexpr double RimShareOfDiameter = 0.5;
// An accepted ball's own rim, with a pixel or two of blur around it.
constexpr double OwnRimSlack = 1.25;
constexpr int32_t OwnRimPixels = 2;
// Cells between two chances for the window to handle its messages.
constexpr int32_t MessageInterval = 1 << 16;

// Lets the window handle its messages during the extra runs; they show nothing.
class TScaleObserver : public TRunObserver {
 public:
  explicit TScaleObserver(TRunObserver& outer) : TRunObserver(MessageInterval), FOuter(outer) {}
  void ProcessMessages() override { FOuter.ProcessMessages(); }

 private:
  TRunObserver& FOuter;
};

// Names the stages of one scale's run after the scale for the listener, if any.
class TScaleStages : public TStageListener {
 public:
  explicit TScaleStages(TStageListener* outer) : FOuter(outer) {}
  void Scale(double reduction) { FPrefix = ReductionText(reduction) + " "; }
  void StageDone(const char* stage) override {
    if (FOuter) FOuter->StageDone((FPrefix + stage).c_str());
  }
  // What a run is handed: nothing when nobody listens.
  TStageListener* Listener() { return FOuter ? this : nullptr; }

 private:
  TStageListener* FOuter;
  std::string FPrefix;
};

// A ball accepted at a scale other than the halved picture's, in halved pixels.
struct TScaleBall {
  TBallCircle Circle;
  double Reduction = 0;
  TRadiusVoteRow Votes{};
};

// Where a point of a picture reduced by factor lies in the picture it was reduced from.
double Unreduce(double coordinate, double factor) { return (coordinate + 0.5) * factor - 0.5; }

double RadiusOf(const tLabelObs& o) { return 0.5 * (o.RMin + o.RMax); }

// A ball counts once: one found again has its centre inside a ball already listed.
bool AlreadyListed(const tLabelObjcts& objects, const TBallCircle& c) {
  return std::any_of(objects.begin(), objects.end(), [&](const tLabelObs& o) {
    return o.IsBall && std::hypot(o.X - c.X, o.Y - c.Y) < std::max(RadiusOf(o), c.Radius);
  });
}

// The pictures the scales run on, each reduced from the one before it, so
// that every reduction reads a picture smaller than the halved one, and the
// picture at full size, loaded when a scale below the halved one needs it.
class TScalePictures {
 public:
  TScalePictures(const TBitmap& halved, const TScaleChoice& choice) : FHalved(halved), FChoice(choice) {}

  // The picture at the reduction; none when the full picture cannot be had.
  const TBitmap* At(double reduction) {
    const bool fromFull = reduction < EnlargedReduction;
    if (fromFull && !LoadFull()) return nullptr;
    if (reduction == 1) return &FFull;
    if (reduction == HalvedReduction) return &FHalved;
    const bool chained = !fromFull && FLastReduction >= HalvedReduction && FLastReduction < reduction;
    const TBitmap& source = chained ? FLast : FitPicture(reduction);
    TBitmap reduced;
    ReduceRedChannel(source, reduction / (chained ? FLastReduction : FitReduction(reduction)), reduced);
    FLast.Assign(reduced.Image());
    FLastReduction = reduction;
    return &FLast;
  }
  // The picture a ball found at the reduction is fitted on, and its own reduction.
  const TBitmap& FitPicture(double reduction) const { return reduction < EnlargedReduction ? FFull : FHalved; }
  static double FitReduction(double reduction) { return reduction < EnlargedReduction ? 1 : HalvedReduction; }

 private:
  bool LoadFull() {
    if (!FFull.Empty()) return true;
    if (!FChoice.LoadFullPicture) return false;
    try {
      FChoice.LoadFullPicture(FFull);
    } catch (const std::exception&) {
      // The automatic search does without the small balls when the file is
      // gone since it was opened; asked for this scale alone, the reason is told.
      if (!FChoice.Automatic) throw;
      return false;
    }
    return !FFull.Empty();
  }

  const TBitmap& FHalved;
  const TScaleChoice& FChoice;
  TBitmap FFull, FLast;
  double FLastReduction = 0;
};

// The balls one detection run accepts on the picture at the reduction that
// are not listed yet, fitted on the picture of their fit reduction.
std::vector<TScaleBall> BallsAtScale(double reduction, TScalePictures& pictures, const tLabelObjcts& listed,
                                     const TDetectionTargets& targets, TRunObserver& outer, TScaleStages& stages) {
  stages.Scale(reduction);
  const TBitmap* found = pictures.At(reduction);
  stages.StageDone("reduce");
  if (!found) return {};
  TBitmap scaled, accu, edge, votes;
  scaled.Assign(found->Image());
  CTImage edgeImage, magImage;
  TDetectionTargets run{scaled, accu, edge, votes, targets.ChartWidth, targets.ChartHeight,
                        targets.OrigWidth, targets.OrigHeight, edgeImage, magImage};
  run.Draw = TDrawings{false, false, false, TDrawings::NoChart};
  tLabelObjcts objects;
  TDetectionDetails details;
  TScaleObserver observer(outer);
  DetectRefBalls(run, objects, observer, &details, stages.Listener());

  const TBitmap& fit = pictures.FitPicture(reduction);
  const double sx = static_cast<double>(fit.Width()) / std::max(1, scaled.Width());
  const double sy = static_cast<double>(fit.Height()) / std::max(1, scaled.Height());
  const double toHalved = HalvedReduction / TScalePictures::FitReduction(reduction);
  const auto halvedCircle = [&](const TBallCircle& c) {
    return TBallCircle{Unreduce(c.X, 1 / toHalved), Unreduce(c.Y, 1 / toHalved), c.Radius / toHalved};
  };
  std::vector<TScaleBall> balls;
  for (size_t i = 0; i < objects.size(); ++i) {
    const tLabelObs& o = objects[i];
    if (!o.IsBall) continue;
    const TBallCircle guess{Unreduce(o.X, sx), Unreduce(o.Y, sy), RadiusOf(o) * 0.5 * (sx + sy)};
    if (AlreadyListed(listed, halvedCircle(guess))) continue;
    // What shows no round rim on a finer picture is no ball.
    const std::optional<TBallCircle> outline = FindBallOutline(fit, guess);
    if (!outline) continue;
    TScaleBall ball;
    ball.Circle = halvedCircle(*outline);
    ball.Reduction = reduction;
    ball.Votes = details.RadiusVotes[i];
    balls.push_back(ball);
  }
  stages.StageDone("outline");
  return balls;
}

tLabelObs ObjectOf(const TBallCircle& c) {
  tLabelObs o;
  o.X = static_cast<int32_t>(std::nearbyint(c.X));
  o.Y = static_cast<int32_t>(std::nearbyint(c.Y));
  o.Count = static_cast<int32_t>(std::nearbyint(3.141592653589793 * c.Radius * c.Radius));
  o.Border = CirclePixels(c);
  o.BorderCount = static_cast<int32_t>(o.Border.size());
  o.RMin = o.RMax = c.Radius;
  o.IsBall = true;
  return o;
}

// The pixels a ball's marks cover: its number's box, the cross and the outline.
QRect MarkRect(const TCanvas& canvas, const tLabelObs& ball, const std::string& number) {
  // A glyph may reach a pixel or two past the box the font names.
  QRect rect = QRect(ball.X, ball.Y, canvas.TextWidth(number), canvas.TextHeight(number)).adjusted(-2, -2, 2, 2);
  rect |= QRect(ball.X - 1, ball.Y - 1, 3, 3);
  for (const TPoint& p : ball.Border) rect |= QRect(p.X, p.Y, 1, 1);
  return rect;
}

// The number and red cross at the centre, the outline in lime, as the halved
// run marks its balls; the pixels beneath are kept to take the marks off again.
void MarkBall(TBitmap& picture, const tLabelObs& ball, size_t number, std::vector<TMarkPatch>& patches) {
  TCanvas& canvas = picture.Canvas();
  const std::string text = IntToStr(static_cast<int64_t>(number));
  const QRect under = MarkRect(canvas, ball, text) & QRect(0, 0, picture.Width(), picture.Height());
  if (!under.isEmpty()) patches.push_back({under.x(), under.y(), picture.Image().copy(under)});
  canvas.TextOut(ball.X, ball.Y, text);
  const TPoint cross[] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const TPoint d : cross) canvas.SetPixel(ball.X + d.X, ball.Y + d.Y, clRed);
  for (const TPoint& p : ball.Border) canvas.SetPixel(p.X, p.Y, clLime);
}

// Appends the balls not listed yet, with their votes and titles, and notes their scales.
void AppendBalls(const std::vector<TScaleBall>& balls, tLabelObjcts& objects, TDetectionDetails& details,
                 TScaleReport& report) {
  for (const TScaleBall& ball : balls) {
    if (AlreadyListed(objects, ball.Circle)) continue;
    objects.push_back(ObjectOf(ball.Circle));
    details.RadiusVotes.push_back(ball.Votes);
    details.ChartTitles.push_back(VoteChartTitle(static_cast<int32_t>(objects.size() - 1), ball.Votes));
    report.Reductions.push_back(ball.Reduction);
    if (std::find(report.Found.begin(), report.Found.end(), ball.Reduction) == report.Found.end())
      report.Found.push_back(ball.Reduction);
  }
}

// The largest side of an edge object of the halved run that no accepted
// ball's rim explains: the largest round thing the picture may still hold.
bool OwnRim(const tLabelObjcts& objects, const TEdgeBox& box) {
  return std::any_of(objects.begin(), objects.end(), [&](const tLabelObs& o) {
    return o.IsBall && o.X == box.X && o.Y == box.Y && o.Count == box.Count &&
           std::max(box.Width, box.Height) <= OwnRimSlack * (o.RMin + o.RMax) + OwnRimPixels;
  });
}

int32_t LargestUnexplainedEdge(const tLabelObjcts& objects, const std::vector<TEdgeBox>& boxes) {
  int32_t largest = 0;
  for (const TEdgeBox& box : boxes) {
    const int32_t side = std::max(box.Width, box.Height);
    if (side > largest && !OwnRim(objects, box)) largest = side;
  }
  return largest;
}

// Whether the halved run left an edge object round and small enough to be
// the rim of a ball the enlarged picture accepts.
bool SmallBallLeftOver(const tLabelObjcts& objects, const std::vector<TEdgeBox>& boxes) {
  const double smallest = RoundShare * BandSmallest * EnlargedReduction / HalvedReduction;
  const double largest = OwnRimSlack * LowerEndLargest + OwnRimPixels;
  return std::any_of(boxes.begin(), boxes.end(), [&](const TEdgeBox& box) {
    return std::min(box.Width, box.Height) >= smallest && std::max(box.Width, box.Height) <= largest &&
           !OwnRim(objects, box);
  });
}

// Whether a ball a coarse scale accepts, and its coarser neighbour would
// not, can be in the picture: its diameter in halved pixels is at least
// the scale's smallest, and its rim is in the halved run's edge map.
bool ScaleMayFindBall(double reduction, int32_t largestEdge) {
  const double smallest = BandSmallest * reduction / HalvedReduction;
  return largestEdge >= RimShareOfDiameter * smallest;
}

bool AnyAccepted(const tLabelObjcts& objects) {
  return std::any_of(objects.begin(), objects.end(), [](const tLabelObs& o) { return o.IsBall; });
}

// Only the background entry, for a search that skips the halved run.
void StartWithoutHalvedRun(tLabelObjcts& objects, TDetectionDetails& details, double reduction,
                           TScaleReport& report) {
  objects.assign(1, tLabelObs{});
  details = TDetectionDetails{};
  details.Centres.assign(1, tLabelObs{});
  details.RadiusVotes.assign(1, TRadiusVoteRow{});
  details.ChartTitles.assign(1, VoteChartTitle(0, details.RadiusVotes[0]));
  report.Reductions.assign(1, reduction);
}

void Search(TDetectionTargets& targets, tLabelObjcts& FObjects, TRunObserver& observer,
            const TScaleChoice& choice, TScaleReport& report, TDetectionDetails& details, TScaleStages& stages) {
  const uint32_t start = GetTickCount();
  // Each scale's run takes the planes the runs before it gave back, already
  // faulted in, unless a cache of the caller's is in use already.
  std::optional<TPlaneCache> planes;
  std::optional<TPlaneCache::TUse> planesInUse;
  if (!TPlaneCache::Current()) planesInUse.emplace(planes.emplace());
  // Every scale reads the picture as opened, never the marks a run draws
  // into it: the shared pixels part when the first mark is drawn.
  TBitmap unmarked;
  if (!targets.Source) unmarked.Assign(targets.Picture.Image());
  TScalePictures pictures(targets.Source ? *targets.Source : unmarked, choice);

  tLabelObjcts objects;
  int32_t largestEdge = 0;
  if (choice.Automatic) {
    stages.Scale(HalvedReduction);
    DetectRefBalls(targets, objects, observer, &details, stages.Listener());
    report.Reductions.assign(objects.size(), HalvedReduction);
    report.Searched.push_back(HalvedReduction);
    if (AnyAccepted(objects)) report.Found.push_back(HalvedReduction);
    largestEdge = LargestUnexplainedEdge(objects, details.EdgeBoxes);
  } else {
    StartWithoutHalvedRun(objects, details, choice.Reduction, report);
  }
  const size_t first = objects.size();

  const std::vector<double> scales =
      choice.Automatic ? CoarseReductions(targets.OrigWidth, targets.OrigHeight) : std::vector{choice.Reduction};
  for (double reduction : scales) {
    // Scales whose balls the halved picture's edges rule out are skipped.
    if (choice.Automatic && !ScaleMayFindBall(reduction, largestEdge)) continue;
    report.Searched.push_back(reduction);
    AppendBalls(BallsAtScale(reduction, pictures, objects, targets, observer, stages), objects, details, report);
  }
  // Balls too small for the halved picture, only when nothing else is there;
  // beside other balls, those at the lower end of the halved picture's.
  if (choice.Automatic && choice.LoadFullPicture && !AnyAccepted(objects)) {
    for (double reduction : FineReductions) {
      report.Searched.push_back(reduction);
      AppendBalls(BallsAtScale(reduction, pictures, objects, targets, observer, stages), objects, details, report);
    }
  } else if (choice.Automatic && SmallBallLeftOver(objects, details.EdgeBoxes)) {
    report.Searched.push_back(EnlargedReduction);
    AppendBalls(BallsAtScale(EnlargedReduction, pictures, objects, targets, observer, stages), objects, details, report);
  }

  if (targets.Draw.Marks) {
    for (size_t i = first; i < objects.size(); ++i) MarkBall(targets.Picture, objects[i], i, report.Marks);
    observer.PictureMarked(targets.Picture);
  }
  if (!choice.Automatic)
    observer.ReportLine(IntToStr(targets.OrigWidth) + " | " + IntToStr(targets.OrigHeight) + " | " +
                        IntToStr(GetTickCount() - start));
  FObjects = std::move(objects);
}

}  // namespace

std::vector<double> CoarseReductions(int32_t width, int32_t height) {
  std::vector<double> reductions;
  for (int k = 1;; ++k) {
    const double reduction = HalvedReduction * std::pow(2.0, k * ScaleStepOctaves);
    if (reduction > LargestReduction * (1 + 1e-9)) break;
    if (std::min(width, height) / reduction < MinReducedSide) break;
    reductions.push_back(reduction);
  }
  return reductions;
}

void UnmarkAppendedBalls(TBitmap& picture, const TScaleReport& report) {
  // Latest first, so that where marks overlap the oldest pixels come back last.
  for (auto patch = report.Marks.rbegin(); patch != report.Marks.rend(); ++patch) {
    const QRect rect(patch->X, patch->Y, patch->Pixels.width(), patch->Pixels.height());
    if (!QRect(0, 0, picture.Width(), picture.Height()).contains(rect)) continue;
    const QImage pixels = patch->Pixels.convertToFormat(picture.Image().format());
    const int bytes = pixels.depth() / 8;
    for (int y = 0; y < pixels.height(); ++y)
      std::memcpy(picture.ScanLine(rect.y() + y) + rect.x() * bytes, pixels.constScanLine(y),
                  static_cast<size_t>(pixels.width()) * bytes);
  }
}

size_t HalvedRunEntries(const TScaleReport& report) {
  const auto other = std::find_if(report.Reductions.begin(), report.Reductions.end(),
                                  [](double r) { return r != HalvedReduction; });
  return static_cast<size_t>(other - report.Reductions.begin());
}

std::string ReductionText(double reduction) {
  if (reduction == std::floor(reduction)) return IntToStr(static_cast<int64_t>(reduction));
  return FormatFloat("0.0", reduction);
}

void SearchedDiameters(const TScaleChoice& choice, int32_t& smallest, int32_t& largest) {
  if (!choice.Automatic) {
    smallest = static_cast<int32_t>(std::lround(BandSmallest * choice.Reduction));
    largest = static_cast<int32_t>(std::lround(BandLargest * choice.Reduction));
    return;
  }
  smallest = BandSmallest * (choice.LoadFullPicture ? 1 : 2);
  largest = PromisedLargest;
}

std::string NoBallMessage(const TScaleChoice& choice) {
  int32_t smallest = 0, largest = 0;
  SearchedDiameters(choice, smallest, largest);
  return "Keine Referenzkugel gefunden (gesucht: Durchmesser " + IntToStr(smallest) + "–" + IntToStr(largest) +
         " px). Liegt die Kugel ganz im Bild und hebt sie sich hell von ihrer Umgebung ab?";
}

std::string ScaleReportLine(const TScaleChoice& choice, const TScaleReport& report) {
  if (!report.AnyBall()) return NoBallMessage(choice);
  std::string scales;
  for (double reduction : report.Found) scales += (scales.empty() ? "" : " / ") + ReductionText(reduction);
  return "Kugelsuche: Kugeln gefunden bei Verkleinerung " + scales;
}

void DetectAtScales(TDetectionTargets& targets, tLabelObjcts& FObjects, TRunObserver& observer,
                    const TScaleChoice& choice, TScaleReport* report, TDetectionDetails* details,
                    TStageListener* stages) {
  if (!choice.Automatic && !(choice.Reduction >= 1)) throw std::invalid_argument("DetectAtScales: reduction below 1");
  TScaleReport scaleReport;
  TDetectionDetails scaleDetails;
  TScaleStages scaleStages(stages);
  try {
    if (!choice.Automatic && choice.Reduction == HalvedReduction) {
      scaleStages.Scale(HalvedReduction);
      DetectRefBalls(targets, FObjects, observer, &scaleDetails, scaleStages.Listener());
      scaleReport.Reductions.assign(FObjects.size(), HalvedReduction);
      scaleReport.Searched.push_back(HalvedReduction);
      if (AnyAccepted(FObjects)) scaleReport.Found.push_back(HalvedReduction);
    } else {
      Search(targets, FObjects, observer, choice, scaleReport, scaleDetails, scaleStages);
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  if (report) *report = std::move(scaleReport);
  if (details) *details = std::move(scaleDetails);
}
