#include "measurement/AreaCommand.h"

#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "settings/Utils.h"

const char* const kNoReferenceBallMessage =
    "Ein Dreieck des Polygons hat keine Referenzkugel. Schließen Sie das Polygon erneut mit "
    "einem Rechtsklick, um die aktuellen Kugeln zuzuordnen.";

namespace {

// A triangle without an accepted ball has no scale; counting it as zero
// would show a wrong total as if it were right. Checked in list order up to
// the first index beyond the list, whose list error then comes in turn.
void CheckBallsAssigned(const TRefBalls* balls, const TTriangles& triangles) {
  const int count = balls ? balls->Count() : 0;
  for (int t = 0; t < triangles.Count(); ++t) {
    const int32_t index = triangles[t].BallIndex;
    if (index >= count) return;
    if (index < 0 || !balls->Items(index).IsBall) throw EKorvellaError(kNoReferenceBallMessage);
  }
}

const TRefBall& BallOf(const TRefBalls* balls, int32_t index) {
  if (!balls) throw EListError(index);
  return balls->Items(index);
}

}  // namespace

std::string AreaCommand(TRefBalls* FBalls, TTriangles& FTriangles, const TBallTable& table,
                        TBitmap& picture) {
  std::string suffix = "q";
  suffix += ReadIniString("General", "Unit", "mm");
  CheckBallsAssigned(FBalls, FTriangles);
  TCanvas& canvas = picture.Canvas();
  canvas.PenColor = clGray;
  if (FBalls) FBalls->ApplyDiameters(table.Column(1));
  // Each triangle: a line from its centroid to its ball, then its area.
  for (int t = 0; t < FTriangles.Count(); ++t) {
    TTriangle& triangle = FTriangles[t];
    const TRefBall& ball = BallOf(FBalls, triangle.BallIndex);
    canvas.MoveTo(triangle.CX, triangle.CY);
    canvas.LineTo(ball.X, ball.Y);
    triangle.ComputeArea(ball.Scale);
  }
  return FormatFloat("#0.0000", FTriangles.TotalArea()) + " " + suffix;
}
