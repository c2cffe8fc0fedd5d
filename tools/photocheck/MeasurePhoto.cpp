#include "tools/photocheck/MeasurePhoto.h"

#include "detection/DetectRefBalls.h"
#include "imaging/PictureFile.h"
#include "measurement/AreaCommand.h"
#include "measurement/BallTable.h"
#include "measurement/Marking.h"
#include "platform/RunObserver.h"

TPhotoMeasurement MeasurePhoto(const TCameraPhoto& photo, double focal35) {
  TPhotoMeasurement m;
  // Opened and halved, balls detected
  TBitmap picture, accu, edge, votes;
  RenderCameraPhoto(photo, picture);
  HalveBitmap(picture);
  TBitmap unmarked;
  unmarked.Assign(picture.Image().copy());
  CTImage edgeImage, magImage;
  TDetectionTargets targets{picture, accu, edge, votes, 500, 415, photo.Width, photo.Height, edgeImage, magImage};
  tLabelObjcts objects;
  TSilentObserver silent;
  DetectRefBalls(targets, objects, silent);
  TRefBalls balls(objects);
  for (int i = 0; i < balls.Count(); ++i) m.AcceptedBalls += balls[i].IsBall;
  // Diameters typed, outline clicked, area command
  TTextTable table;
  FillBallGrid(balls, table, photo.BallDiameter);
  const std::vector<TPoint> clicked = ClickedOutline(photo);
  m.TrueArea = TrueClickedArea(photo, clicked);
  TPolygonMarking marking;
  TTriangles triangles;
  marking.ToggleAreaMarking();
  for (const TPoint& v : clicked) marking.Image1MouseDown(TMouseButton::mbLeft, v.X, v.Y, picture, triangles, &balls);
  marking.Image1MouseDown(TMouseButton::mbRight, 0, 0, picture, triangles, &balls);
  if (m.AcceptedBalls == 0) return m;
  AreaCommand(&balls, triangles, table, picture, "mm");
  m.TextTotal = triangles.TotalArea();
  // The perspective model beside it
  const double f35 = focal35 > 0 ? focal35 : photo.Focal35;
  const TCamera camera = TCamera::FromFocal35(f35, photo.Width, photo.Height);
  m.Model = BuildPerspective(objects, balls, camera, &unmarked);
  if (m.Model.Valid()) m.CorrectedTotal = CorrectedTotal(m.Model, triangles);
  TPerspective pixelModel = BuildPerspective(objects, balls, camera);
  if (pixelModel.Valid()) m.PixelCorrectedTotal = CorrectedTotal(pixelModel, triangles);
  return m;
}
