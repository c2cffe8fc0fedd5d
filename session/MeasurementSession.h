#pragma once
// One photo's measurement: the picture, what the detection found, the balls
// with their diameters, the regions with their fans, and the totals under
// both models. The window, the command line and saved measurements only
// translate what the user does into calls on it and format what it returns.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/TrueAreaRun.h"
#include "imaging/Vision.h"
#include "measurement/BallTable.h"
#include "measurement/LineScale.h"
#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"
#include "platform/Errors.h"
#include "platform/Raster.h"
#include "session/RegionResults.h"

// A region's vertex that lies off the halved picture, where no click can land.
class EVertexOffPicture : public EKorvellaError {
 public:
  EVertexOffPicture(size_t polygon, size_t vertex, TPoint at, int32_t width, int32_t height);
  size_t Polygon, Vertex;  // places in the list of regions
  TPoint At;
  int32_t Width, Height;  // of the halved picture
};

class TMeasurementSession {
 public:
  TMeasurementSession() = default;
  TMeasurementSession(const TMeasurementSession&) = delete;
  TMeasurementSession& operator=(const TMeasurementSession&) = delete;

  // --- The picture
  // A picture opened: its file, its size as loaded and the halved picture
  // before anything is drawn into it. The regions, objects and balls of the
  // earlier picture go: a picture's area is only ever computed with balls
  // detected on that picture, or with a line scale set on it.
  void OpenPicture(const std::string& path, int32_t origWidth, int32_t origHeight, const TBitmap& halved);
  const std::string& PicturePath() const { return FPicturePath; }
  int32_t OrigWidth() const { return FOrigWidth; }
  int32_t OrigHeight() const { return FOrigHeight; }
  // Never marked: what every detection run reads and the outlines' rims.
  TBitmap& UnmarkedPicture() { return FUnmarked; }

  // --- The detection
  // The run writes its objects here, then TakeDetection builds the ball list
  // from whatever they are, also after a failed run, and gives every
  // triangle closed before it the nearest ball of the new list. Returns the
  // list it replaces (null when there was none on this picture).
  tLabelObjcts& Objects() { return FObjects; }
  const tLabelObjcts& Objects() const { return FObjects; }
  std::unique_ptr<TRefBalls> TakeDetection();
  TRefBalls* Balls() const { return FBalls.get(); }  // null before the picture's first run
  bool HasAcceptedBall() const;
  // A row per ball; accepted ones offer defaultDiameter.
  void FillBallTable(TBallTable& table, double defaultDiameter) const;

  // --- The regions
  TTriangles& Triangles() { return FTriangles; }
  const TTriangles& Triangles() const { return FTriangles; }
  // Every vertex must lie on the halved picture; throws EVertexOffPicture
  // for the first one that does not.
  void CheckOnPicture(const std::vector<std::vector<TPoint>>& polygons) const;
  // Closes a region as clicks with marking on do: a left click on every
  // vertex, then a right click; marks and fan are drawn into picture.
  void CloseRegion(const std::vector<TPoint>& vertices, TBitmap& picture);
  // Names of the regions in the order closed; an empty one is unnamed
  // ("Fläche N"). A region keeps its name when it is closed again.
  void SetRegionName(size_t region, const std::string& name);
  const std::vector<std::string>& RegionNames() const { return FRegionNames; }
  size_t RegionCount() const { return FanRanges(FTriangles).size(); }
  // Takes region's fan out (its name with it); the later regions move up.
  void DeleteRegion(size_t region);
  // Draws every region's marks and fan into picture as closing it drew them,
  // the triangles left as they are.
  void RedrawRegions(TBitmap& picture) const;

  // --- A scale without balls ("Maßstab aus Strecke setzen…")
  // From now on the picture's areas, perimeters and lengths use the line's
  // scale instead of the balls', also after a detection that finds balls.
  void SetLineScale(const TLineScale& scale) { FLineScale = scale; }
  void ClearLineScale() { FLineScale.reset(); }
  const std::optional<TLineScale>& LineScale() const { return FLineScale; }
  // A scale for the area command: the line's, or an accepted ball.
  bool HasScale() const { return FLineScale || HasAcceptedBall(); }

  // --- The totals
  // The area command on the table's diameters: lines drawn into picture;
  // returns "#0.0000 q" + unit. Throws as AreaCommand does. With a line
  // scale every triangle takes that, and nothing is drawn.
  std::string ComputeArea(const TBallTable& table, const std::string& unit, TBitmap& picture);
  double Total() const { return FTriangles.TotalArea(); }
  // The perspective-corrected total of the same balls and fans; the focal
  // length from the command line, else the picture's EXIF data, else the
  // setting. With a line scale there is no model (not valid): the balls'
  // surface says nothing about a picture scaled by a line.
  TPerspectiveRun Perspective(double settingFocal35, double commandLineFocal35 = 0) const;
  // Each region's figures after ComputeArea; with perspective's model when
  // it is valid also on the surface. Their areas add up to Total().
  std::vector<TRegionResult> Regions(const TPerspectiveRun* perspective = nullptr) const;

  // --- Lengths ("Strecke")
  struct TLength {
    double Length = 0;  // units: pixel length times the square root of its ball's (or the line's) scale
    int Ball = -1;      // the accepted ball nearest the line's middle, as a fan triangle takes one; -1: line scale
    bool Corrected = false;  // measured on the surface too
    double CorrectedLength = 0;
  };
  // The line from a to b with the table's diameters applied to the balls;
  // on the surface when the perspective model holds. Throws as the area
  // command does for a diameter or without an accepted ball.
  TLength MeasureLength(TPoint a, TPoint b, const TBallTable& table, double settingFocal35,
                        double commandLineFocal35 = 0);

 private:
  std::string FPicturePath;
  int32_t FOrigWidth = 0, FOrigHeight = 0;
  TBitmap FUnmarked;
  tLabelObjcts FObjects;
  std::unique_ptr<TRefBalls> FBalls;
  TTriangles FTriangles;
  std::vector<std::string> FRegionNames;
  std::optional<TLineScale> FLineScale;
};
