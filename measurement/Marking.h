#pragma once
// Polygon marking on the shown picture: left clicks set vertices, a right
// click closes the polygon into a fan of triangles drawn into the pixels.
#include <cstdint>
#include <vector>

#include "imaging/Vision.h"
#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"
#include "platform/Raster.h"

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

class TPolygonMarking {
 public:
  bool FMarking = false;
  std::vector<TPoint> PolyPoints;  // vertices in click order
  int32_t PolyCount = 0;           // vertices of the polygon being marked

  // Flips marking mode and restarts the vertex count; the stored vertices
  // stay until the next left click replaces them.
  void ToggleAreaMarking();
  // A new measurement: no stored vertex and no fan of them; marking mode stays.
  void ForgetPolygon();

  // The picture's mouse-down event. A left click (marking on) adds a vertex;
  // a right click (marking on or off) builds the fan over all stored
  // vertices, appends its triangles to FTriangles in place of the fan these
  // vertices got at an earlier right click, and re-assigns every triangle
  // against FBalls (which may be null). Returns true when a right click built
  // a fan; with no stored vertex it changes nothing.
  bool Image1MouseDown(TMouseButton button, int32_t X, int32_t Y, TBitmap& picture,
                       TTriangles& FTriangles, const TRefBalls* FBalls);

 private:
  void AddVertex(int32_t X, int32_t Y, TBitmap& picture);
  void CloseFan(TBitmap& picture, TTriangles& FTriangles, const TRefBalls* FBalls);

  // The polygon in PolyPoints was closed: its fan is the last one in the
  // triangle list, and a further right click replaces it.
  bool FClosed = false;
};
