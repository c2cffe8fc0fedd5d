#pragma once
// A saved measurement: which picture, the real diameter of every ball table
// row, the polygons clicked on the halved picture, the unit and the total the
// window showed. Written as one JSON object; read back only whole, so that a
// damaged file changes nothing.
#include <optional>
#include <string>
#include <vector>

#include "imaging/Vision.h"
#include "measurement/BallTable.h"
#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"
#include "platform/Errors.h"
#include "platform/Raster.h"

struct TMeasurement {
  std::string Picture;                         // relative to the measurement file, or absolute
  std::vector<std::optional<double>> Diameters;  // ball table rows 1, 2, ...; none: an empty cell
  std::vector<std::vector<TPoint>> Polygons;     // halved-picture pixels, in the order closed
  std::vector<std::string> Names;                // the polygons' names; empty or missing: unnamed
  std::string Unit;
  double Total = 0;
};

// A measurement file that cannot be read or used; the message names the file
// and, for a damaged one, the place in it.
class EMeasurementFile : public EKorvellaError {
 public:
  using EKorvellaError::EKorvellaError;
};

// The file's JSON text, one object on one line.
std::string MeasurementText(const TMeasurement& measurement);
// The measurement in a file's text; fileName only names it in errors.
// Throws EMeasurementFile.
TMeasurement ParseMeasurement(const std::string& text, const std::string& fileName);

// Reads and checks the whole file. Throws EMeasurementFile.
TMeasurement ReadMeasurementFile(const std::string& path);
// Writes the file beside its final name and renames it over it, so an
// earlier file stays whole until the new one is complete. Throws
// EMeasurementFile.
void WriteMeasurementFile(const std::string& path, const TMeasurement& measurement);

// The picture's name as stored: relative when it lies in the measurement
// file's folder or below, else absolute.
std::string StoredPicturePath(const std::string& measurementPath, const std::string& picturePath);
// The picture a stored name means, seen from the measurement file.
std::string ResolvedPicturePath(const std::string& measurementPath, const std::string& storedPath);

// The table's diameters as numbers; a row that is neither empty nor a number
// is refused (EMeasurementFile naming the row), as the area command would.
std::vector<std::optional<double>> TableDiameters(const TBallTable& table);
// Checks that the measurement fits the detected balls, then writes its
// diameters into the table in the system's notation. Throws EMeasurementFile
// before anything changes.
// Throws EMeasurementFile unless the file has a diameter row for each of
// the rows the detection finds now.
void CheckDiameterRows(const TMeasurement& measurement, int rows, const std::string& fileName);
void RestoreDiameters(const TMeasurement& measurement, const TRefBalls& balls, TBallTable& table,
                      const std::string& fileName);
