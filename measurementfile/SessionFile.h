#pragma once
// A measurement session saved to a file and rebuilt from one.
#include <functional>
#include <string>

#include "measurement/BallTable.h"
#include "measurementfile/MeasurementFile.h"
#include "session/MeasurementSession.h"

// What the file keeps of the session: the picture named from the measurement
// file's folder, the table's diameters, the regions with their names, the
// unit and the total.
TMeasurement SavedMeasurement(const std::string& measurementPath, const TMeasurementSession& session,
                              const TBallTable& table, const std::string& unit);

// Every vertex on the session's opened picture. Throws EMeasurementFile
// naming the file and the vertex's place.
void CheckPolygonsOnPicture(const TMeasurement& measurement, const TMeasurementSession& session,
                            const std::string& fileName);

// On a session whose picture is opened and detected: checks every vertex and
// that the rows fit the detected balls (throws EMeasurementFile before
// anything changes), then sets the saved diameters as the session's numbers
// (an empty cell of an accepted ball is refused as the table refuses it) and
// closes every region, drawn into picture, with its name.
// halvedEntries: the objects, background included, the halved picture's run
// gave (they come first; 0 when not known). A file saved before balls of
// other scales were added lists those rows alone; it keeps its balls, and
// the others go; othersDropped, when given, is then called before any region
// is drawn, to take their marks off the picture.
void ApplyMeasurement(const TMeasurement& measurement, const std::string& fileName, TMeasurementSession& session,
                      TBitmap& picture, size_t halvedEntries = 0,
                      const std::function<void()>& othersDropped = {});
