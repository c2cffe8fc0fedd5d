#include "measurementfile/SessionFile.h"

#include "platform/Errors.h"

TMeasurement SavedMeasurement(const std::string& measurementPath, const TMeasurementSession& session,
                              const TBallTable& table, const std::string& unit) {
  TMeasurement m;
  m.Picture = StoredPicturePath(measurementPath, session.PicturePath());
  m.Diameters = TableDiameters(table);
  m.Polygons = session.Triangles().FanPolygons();
  m.Names = session.RegionNames();
  m.Names.resize(m.Polygons.size());
  m.Unit = unit;
  m.Total = session.Total();
  return m;
}

void CheckPolygonsOnPicture(const TMeasurement& measurement, const TMeasurementSession& session,
                            const std::string& fileName) {
  try {
    session.CheckOnPicture(measurement.Polygons);
  } catch (const EVertexOffPicture& off) {
    throw EMeasurementFile(fileName + ", Stelle /polygons/" + std::to_string(off.Polygon) + "/" +
                           std::to_string(off.Vertex) + ": " + off.what());
  }
}

namespace {

// The rows of the file fit the halved run's balls and not the whole search's:
// the session goes back to the halved run's balls.
bool KeepHalvedRunWhenSavedSo(const TMeasurement& measurement, size_t halvedEntries, TMeasurementSession& session) {
  tLabelObjcts& objects = session.Objects();
  const size_t rows = measurement.Diameters.size();
  if (halvedEntries == 0 || halvedEntries >= objects.size() || rows + 1 != halvedEntries) return false;
  objects.resize(halvedEntries);
  session.TakeDetection(0);  // the file's diameters follow
  return true;
}

// The file's diameters, one per row of the detection's balls (EMeasurementFile
// for another count), as numbers into the session.
void SetSavedDiameters(const TMeasurement& measurement, TMeasurementSession& session, const std::string& fileName) {
  const int rows = session.Balls() ? session.Balls()->Count() : 0;
  CheckDiameterRows(measurement, rows, fileName);
  for (int i = 0; i < rows; ++i) {
    if (const std::optional<double>& d = measurement.Diameters[static_cast<size_t>(i)])
      session.SetDiameter(i, *d);
    else
      session.RefuseDiameter(i, std::make_exception_ptr(EConvertError("'' ist kein gültiger Gleitkommawert")));
  }
}

}  // namespace

void ApplyMeasurement(const TMeasurement& measurement, const std::string& fileName, TMeasurementSession& session,
                      TBitmap& picture, size_t halvedEntries, const std::function<void()>& othersDropped) {
  CheckPolygonsOnPicture(measurement, session, fileName);
  if (KeepHalvedRunWhenSavedSo(measurement, halvedEntries, session) && othersDropped) othersDropped();
  SetSavedDiameters(measurement, session, fileName);
  for (size_t p = 0; p < measurement.Polygons.size(); ++p) {
    session.CloseRegion(measurement.Polygons[p], picture);
    if (p < measurement.Names.size()) session.SetRegionName(p, measurement.Names[p]);
  }
}
