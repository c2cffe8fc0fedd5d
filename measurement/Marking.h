#pragma once
// Polygon marking on the shown picture: left clicks set vertices, a right
// click closes the polygon into a fan of triangles drawn into the pixels.
#include <array>
#include <cstdint>
#include <vector>

#include "imaging/Vision.h"
#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"
#include "platform/Raster.h"

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// A vertex's mark: pen lime and brush blue, then a one-pixel frame in the
// brush colour over the 2 x 2 pixels up and left of the vertex, where they
// touch the picture. Returns whether it touched it.
bool DrawVertexMark(TBitmap& picture, TPoint vertex);
// A closed polygon: outline and fill with the picture's current pen and
// brush, its fan appended to triangles (in place of the last fan when
// replacingLastFan) and every triangle assigned against balls (may be null),
// a red cross on the fan's centre, teal spokes and red centroids. Returns
// the index of the fan's first triangle; nothing for no vertex (-1).
int CloseFan(const std::vector<TPoint>& vertices, TBitmap& picture, TTriangles& triangles, const TRefBalls* balls,
             bool replacingLastFan);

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

  // Taking vertices back. Only vertices set since marking was switched on or
  // the polygon was last closed can be taken back: a closed polygon's marks
  // lie under its fan. Taking one back removes it from PolyPoints and puts
  // back the pixels its 2 x 2 mark covered, except pixels something other
  // than a mark has drawn over since.
  int32_t VerticesToTakeBack() const { return static_cast<int32_t>(FMarks.size()); }
  // Backspace / Ctrl+Z: false when there is nothing to take back.
  bool RemoveLastVertex(TBitmap& picture);
  // Esc: takes back every vertex that can be; returns how many.
  int32_t DropPolygon(TBitmap& picture);

 private:
  // The pixels a vertex's mark covered, in the order of MarkPixels(); none
  // when the mark lay wholly outside the picture.
  struct TVertexMark {
    TPoint Vertex;
    bool Drawn;
    std::array<TColor, 4> Covered;
  };

  void AddVertex(int32_t X, int32_t Y, TBitmap& picture);
  void CloseStoredPolygon(TBitmap& picture, TTriangles& FTriangles, const TRefBalls* FBalls);

  // The polygon in PolyPoints was closed: its fan is the last one in the
  // triangle list, and a further right click replaces it.
  bool FClosed = false;
  std::vector<TVertexMark> FMarks;  // the vertices that can be taken back, last one last
};
