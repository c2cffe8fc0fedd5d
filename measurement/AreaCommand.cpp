#include "measurement/AreaCommand.h"

#include <cmath>

#include "measurement/SelfIntersection.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

const char* const kNoReferenceBallMessage =
    "Ein Dreieck des Polygons hat keine Referenzkugel. Schließen Sie das Polygon erneut mit "
    "einem Rechtsklick, um die aktuellen Kugeln zuzuordnen.";

const char* const kNoAcceptedBallMessage =
    "Keine Referenzkugel akzeptiert. Führen Sie zuerst die Referenzkugelerkennung auf einem Bild "
    "mit Referenzkugeln aus.";
const char* const kSelfIntersectionMessage =
    "Das Polygon überschneidet sich selbst; seine Fläche ist nicht eindeutig. Markieren Sie es "
    "neu.";
const char* const kTotalNotFiniteMessage =
    "Die Gesamtfläche ist keine endliche Zahl. Prüfen Sie die Durchmesser in der Kugeltabelle.";

namespace {

void CheckNoSelfIntersection(const TTriangles& triangles) {
  for (const std::vector<TPoint>& polygon : triangles.FanPolygons())
    if (SelfIntersects(polygon)) throw EKorvellaError(kSelfIntersectionMessage);
}

bool HasAcceptedBall(const TRefBalls* balls) {
  for (int i = 0; balls && i < balls->Count(); ++i)
    if (balls->Items(i).IsBall) return true;
  return false;
}

// A triangle without an accepted ball has no scale; counting it as zero
// would show a wrong total as if it were right. Checked in list order up to
// the first index beyond the list, whose list error then comes in turn.
void CheckBallsAssigned(const TRefBalls* balls, const TTriangles& triangles) {
  const int count = balls ? balls->Count() : 0;
  for (int t = 0; t < triangles.Count(); ++t) {
    const int32_t index = triangles[t].BallIndex;
    if (index >= count) return;
    if (index < 0 || !balls->Items(index).IsBall)
      throw EKorvellaError(HasAcceptedBall(balls) ? kNoReferenceBallMessage : kNoAcceptedBallMessage);
  }
}

const TRefBall& BallOf(const TRefBalls* balls, int32_t index) {
  if (!balls) throw EListError(index);
  return balls->Items(index);
}

double CheckedTotal(const TTriangles& triangles) {
  const double total = triangles.TotalArea();
  if (!std::isfinite(total)) throw EKorvellaError(kTotalNotFiniteMessage);
  return total;
}

}  // namespace

std::string AreaLabel(double total, const std::string& unit) { return FormatFloat("#0.0000", total) + " q" + unit; }

double ScaleTriangles(TRefBalls* FBalls, TTriangles& FTriangles, TBitmap& picture,
                      const std::function<void()>& applyDiameters) {
  CheckNoSelfIntersection(FTriangles);
  CheckBallsAssigned(FBalls, FTriangles);
  TCanvas& canvas = picture.Canvas();
  canvas.PenColor = clGray;
  if (applyDiameters) applyDiameters();
  // Each triangle: a line from its centroid to its ball, then its area.
  for (int t = 0; t < FTriangles.Count(); ++t) {
    TTriangle& triangle = FTriangles[t];
    const TRefBall& ball = BallOf(FBalls, triangle.BallIndex);
    canvas.MoveTo(triangle.CX, triangle.CY);
    canvas.LineTo(ball.X, ball.Y);
    triangle.ComputeArea(ball.Scale);
  }
  return CheckedTotal(FTriangles);
}

std::string AreaCommand(TRefBalls* FBalls, TTriangles& FTriangles, const TBallTable& table,
                        TBitmap& picture, const std::string& unit) {
  const double total = ScaleTriangles(FBalls, FTriangles, picture, [&] {
    if (FBalls) FBalls->ApplyDiameters(table.Column(1));
  });
  return AreaLabel(total, unit);
}

double ScaleTrianglesBy(TTriangles& FTriangles, double scale) {
  CheckNoSelfIntersection(FTriangles);
  for (int t = 0; t < FTriangles.Count(); ++t) FTriangles[t].ComputeArea(scale);
  return CheckedTotal(FTriangles);
}

std::string ScaledAreaCommand(TTriangles& FTriangles, double scale, const std::string& unit) {
  return AreaLabel(ScaleTrianglesBy(FTriangles, scale), unit);
}
