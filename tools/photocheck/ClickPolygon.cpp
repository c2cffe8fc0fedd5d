#include "tools/photocheck/ClickPolygon.h"

#include "measurement/AreaCommand.h"
#include "measurement/Marking.h"

TTriangles ClickPolygon(const std::vector<TPoint>& polygon, TRefBalls& balls, const TBallTable& table,
                        TBitmap& picture) {
  TPolygonMarking marking;
  TTriangles triangles;
  marking.ToggleAreaMarking();
  for (const TPoint& v : polygon) marking.Image1MouseDown(TMouseButton::mbLeft, v.X, v.Y, picture, triangles, &balls);
  marking.Image1MouseDown(TMouseButton::mbRight, 0, 0, picture, triangles, &balls);
  AreaCommand(&balls, triangles, table, picture, "mm");
  return triangles;
}
