#include "tools/photocheck/MeasurePhoto.h"

#include "detection/DetectRefBalls.h"
#include "detection/ScaleSearch.h"
#include "imaging/PictureFile.h"
#include "measurement/BallTable.h"
#include "platform/RunObserver.h"
#include "tools/photocheck/ClickPolygon.h"

TPhotoMeasurement MeasurePhoto(const TCameraPhoto& photo, double focal35, const TLighting* light, bool scaleSearch) {
  TPhotoMeasurement m;
  // Opened and halved, balls detected
  TBitmap full, picture, accu, edge, votes;
  if (light)
    RenderLitPhoto(photo, *light, full);
  else
    RenderCameraPhoto(photo, full);
  picture.Assign(full.Image().copy());
  HalveBitmap(picture);
  TBitmap unmarked;
  unmarked.Assign(picture.Image().copy());
  CTImage edgeImage, magImage;
  TDetectionTargets targets{picture, accu, edge, votes, 500, 415, photo.Width, photo.Height, edgeImage, magImage};
  tLabelObjcts objects;
  TSilentObserver silent;
  TScaleChoice choice;
  choice.Automatic = scaleSearch;
  choice.LoadFullPicture = [&full](TBitmap& loaded) { loaded.Assign(full.Image()); };
  DetectAtScales(targets, objects, silent, choice);
  TRefBalls balls(objects);
  for (int i = 0; i < balls.Count(); ++i) m.AcceptedBalls += balls[i].IsBall;
  // Diameters typed, outline clicked, area command
  TTextTable table;
  FillBallGrid(balls, table, photo.BallDiameter);
  const std::vector<TPoint> clicked = ClickedOutline(photo);
  m.TrueArea = TrueClickedArea(photo, clicked);
  if (m.AcceptedBalls == 0) return m;
  const TTriangles triangles = ClickPolygon(clicked, balls, table, picture);
  m.TextTotal = triangles.TotalArea();
  // The perspective model beside it
  TCamera camera = TCamera::FromFocal35(focal35 == 0 ? photo.Focal35 : focal35, photo.Width, photo.Height);
  if (focal35 < 0) camera.F = 0;
  m.Model = BuildPerspective(objects, balls, camera, &unmarked);
  if (m.Model.Valid()) m.CorrectedTotal = CorrectedTotal(m.Model, triangles);
  if (m.Model.Valid()) m.Uncertainty = CorrectedUncertainty(m.Model, triangles);
  if (!(camera.F > 0)) return m;
  TPerspective pixelModel = BuildPerspective(objects, balls, camera);
  if (pixelModel.Valid()) m.PixelCorrectedTotal = CorrectedTotal(pixelModel, triangles);
  return m;
}
