#pragma once
// The ball detection over several picture scales. The run on the halved
// picture comes first and stays as it is; the same run on the picture reduced
// further finds balls too large for it, and the picture at full size, when no
// other scale accepts a ball, balls too small. Balls found at other scales are
// fitted to a fraction of a pixel on the picture they were found in and
// appended to the matched objects in pixels of the halved picture.
#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "detection/DetectRefBalls.h"

// Reductions are named against the picture as loaded: 2 is the halved picture.
constexpr double HalvedReduction = 2;

struct TScaleChoice {
  bool Automatic = true;             // every scale; otherwise only Reduction
  double Reduction = HalvedReduction;  // 1 or more
  // Loads the picture at full size for the unhalved scale; unset: that scale is not searched.
  std::function<void(TBitmap&)> LoadFullPicture;
};

// The pixels of the picture under one appended ball's marks, before they were drawn.
struct TMarkPatch {
  int32_t X = 0, Y = 0;
  QImage Pixels;
};

// What the search did, for the "Report" page and the command line.
struct TScaleReport {
  std::vector<double> Reductions;  // per FObjects entry, the scale that found it
  std::vector<double> Searched;    // every scale run, in order
  std::vector<double> Found;       // the scales that accepted a ball, each once, in order
  std::vector<TMarkPatch> Marks;   // per ball marked after the halved run's, in order
  bool AnyBall() const { return !Found.empty(); }
};

// How many FObjects entries, background included, the halved picture's run
// gave: they come first. 0 when the report does not say.
size_t HalvedRunEntries(const TScaleReport& report);

// Takes the marks of the balls appended after the halved run's off the
// picture they were drawn on, as when their entries are dropped again: the
// picture is as the halved run marked it.
void UnmarkAppendedBalls(TBitmap& picture, const TScaleReport& report);

// The scales the automatic search runs after the halved picture on a picture
// loaded at width x height: factors of the square root of 2 apart, up to 32
// or while the picture keeps room for a ball.
std::vector<double> CoarseReductions(int32_t width, int32_t height);

// A reduction as shown: whole numbers plain, others with one decimal ("2.8").
std::string ReductionText(double reduction);
// The smallest and largest ball diameter (pixels of the picture as loaded)
// the choice looks for.
void SearchedDiameters(const TScaleChoice& choice, int32_t& smallest, int32_t& largest);
// "Keine Referenzkugel gefunden (gesucht: Durchmesser 20–1000 px). …"
std::string NoBallMessage(const TScaleChoice& choice);
// "Kugelsuche: Kugeln gefunden bei Verkleinerung 2 / 5.7" or, when none, NoBallMessage.
std::string ScaleReportLine(const TScaleChoice& choice, const TScaleReport& report);

// The whole detection with the scale search, as DetectRefBalls but for the
// choice: the halved run alone (Reduction 2, not automatic) is DetectRefBalls
// itself. Other runs draw nothing on the pages; the balls they accept are
// marked on the picture with their numbers when targets.Draw.Marks. details,
// when given, gets a vote row and a chart title for every appended entry.
// stages, when given, hears of every stage of every scale's run, named
// with the scale first ("5.7 gradients"), and of each scale's "reduce" and
// "outline" (the outline fits of the balls it accepts).
void DetectAtScales(TDetectionTargets& targets, tLabelObjcts& FObjects, TRunObserver& observer,
                    const TScaleChoice& choice, TScaleReport* report = nullptr,
                    TDetectionDetails* details = nullptr, TStageListener* stages = nullptr);
