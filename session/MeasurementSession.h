#pragma once
// One photo's measurement: the picture, what the detection found, the balls
// with their diameters, the regions with their fans, and the totals under
// both models. The window, the command line and saved measurements only
// translate what the user does into calls on it and format what it returns.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camera/TrueAreaRun.h"
#include "imaging/Vision.h"
#include "measurement/AreaCommand.h"
#include "measurement/BallTable.h"
#include "measurement/LineScale.h"
#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"
#include "platform/Errors.h"
#include "platform/Raster.h"
#include "session/DetectionPages.h"
#include "session/RegionResults.h"

// A region's vertex that lies off the halved picture, where no click can land.
class EVertexOffPicture : public EKorvellaError {
 public:
  EVertexOffPicture(size_t polygon, size_t vertex, TPoint at, int32_t width, int32_t height);
  size_t Polygon, Vertex;  // places in the list of regions
  TPoint At;
  int32_t Width, Height;  // of the halved picture
};

// What the session reads from outside its own state: the picture file's EXIF
// focal length and the perspective model's fit. Tests put counting ones in.
struct TSessionSources {
  std::function<std::optional<TFocalLength>(const std::string& path, int32_t origWidth, int32_t origHeight)>
      ExifFocal = ExifFocalLength;
  TModelFit FitModel = BuildPerspective;
};

class TMeasurementSession {
 public:
  explicit TMeasurementSession(TSessionSources sources = {}) : FSources(std::move(sources)) {}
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
  // A detection run on pages for this picture, reading the unmarked picture.
  TDetectionTargets DetectionTargets(TDetectionPages& pages) {
    return ::DetectionTargets(pages, FOrigWidth, FOrigHeight, &FUnmarked);
  }

  // --- The detection
  // The run writes its objects here, then TakeDetection builds the ball list
  // from whatever they are, also after a failed run, gives every accepted
  // ball offeredDiameter (the "BallDiameter" setting) and every triangle
  // closed before it the nearest ball of the new list. Returns the list it
  // replaces (null when there was none on this picture).
  tLabelObjcts& Objects() { return FObjects; }
  const tLabelObjcts& Objects() const { return FObjects; }
  std::unique_ptr<TRefBalls> TakeDetection(double offeredDiameter);
  const TRefBalls* Balls() const { return FBalls.get(); }  // null before the picture's first run
  bool HasAcceptedBall() const;
  // A picture taken straight on: each accepted ball's pixel diameter from
  // its outline's fit on the unmarked picture (FitFlatDiameters).
  void FitFlatBalls();
  // A row per ball; accepted ones show their diameter, the others keep
  // their text.
  void FillBallTable(TBallTable& table) const;

  // --- The balls' real diameters (ball = index in Balls(), row - 1)
  // A number that is no valid diameter (IsValidDiameter) is kept but not
  // applied: the area command and lengths refuse it, naming its row. Other
  // balls' diameters are ignored.
  void SetDiameter(int ball, double diameter);
  void SetEveryDiameter(double diameter);  // every accepted ball
  // What was typed for the ball is no number: the area command and lengths
  // rethrow why where they read the diameters.
  void RefuseDiameter(int ball, std::exception_ptr why);
  // The number given last (0 for a ball without one).
  double Diameter(int ball) const;
  // Throws the first refusal in ball order.
  void CheckDiameters() const;

  // --- The regions
  TTriangles& Triangles() { return FTriangles; }
  const TTriangles& Triangles() const { return FTriangles; }
  // Every vertex must lie on the halved picture; throws EVertexOffPicture
  // for the first one that does not.
  void CheckOnPicture(const std::vector<std::vector<TPoint>>& polygons) const;
  // Closes a region as the window's clicks close it: every vertex's mark,
  // then the polygon and its fan are drawn into picture.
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
  // The area command on the balls' diameters: lines drawn into picture;
  // returns the total (AreaLabel formats it). Throws as AreaCommand does,
  // refusals of diameters where it reads the table. With a line scale every
  // triangle takes that, and nothing is drawn.
  double ComputeArea(TBitmap& picture);
  double Total() const { return FTriangles.TotalArea(); }
  // The perspective-corrected total of the same balls and fans; the focal
  // length from the command line, else the picture's EXIF data, else the
  // setting. With a line scale there is no model (not valid): the balls'
  // surface says nothing about a picture scaled by a line. The model is
  // fitted once and kept until the picture, the balls, a diameter or the
  // focal length changes.
  TPerspectiveRun Perspective(double settingFocal35, double commandLineFocal35 = 0);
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
  // The line from a to b at the balls' diameters; on the surface when the
  // perspective model holds. Throws as the area command does for a diameter
  // or without an accepted ball.
  TLength MeasureLength(TPoint a, TPoint b, double settingFocal35, double commandLineFocal35 = 0);

 private:
  // The model for a focal length, as fitted to the balls then current.
  struct TFittedModel {
    double SettingFocal35 = 0, CommandLineFocal35 = 0;
    TPerspectiveRun Run;  // no totals
  };
  // The fitted model goes with what it was fitted to.
  void ForgetModel() { FFitted.reset(); }
  const TPerspectiveRun& FittedModel(double settingFocal35, double commandLineFocal35);
  // Index check for the diameter calls; false for a ball that takes none.
  bool TakesDiameter(int ball) const;

  TSessionSources FSources;
  std::string FPicturePath;
  int32_t FOrigWidth = 0, FOrigHeight = 0;
  TBitmap FUnmarked;
  tLabelObjcts FObjects;
  std::unique_ptr<TRefBalls> FBalls;
  std::vector<double> FDiameters;               // per ball, as given
  std::vector<std::exception_ptr> FRefusals;    // per ball; null: its number stands
  TTriangles FTriangles;
  std::vector<std::string> FRegionNames;
  std::optional<TLineScale> FLineScale;
  std::optional<std::optional<TFocalLength>> FExifFocal;  // read once per picture
  std::optional<TFittedModel> FFitted;
};
