// Measurement files on any text: every fault is an EMeasurementFile (never a
// library's exception or a crash), what is accepted writes back to a text
// that reads the same, and its polygons replay on a small picture.
#include <string>

#include "FuzzSupport.h"
#include "measurementfile/MeasurementFile.h"
#include "measurementfile/SessionFile.h"

namespace {

bool Same(const TMeasurement& a, const TMeasurement& b) {
  if (a.Picture != b.Picture || a.Unit != b.Unit || a.Total != b.Total || a.Diameters != b.Diameters ||
      a.Polygons.size() != b.Polygons.size())
    return false;
  for (size_t p = 0; p < a.Polygons.size(); ++p) {
    if (a.Polygons[p].size() != b.Polygons[p].size()) return false;
    for (size_t v = 0; v < a.Polygons[p].size(); ++v)
      if (a.Polygons[p][v].X != b.Polygons[p][v].X || a.Polygons[p][v].Y != b.Polygons[p][v].Y) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureApplication();  // once: the replay draws into the picture
  TMeasurement m;
  try {
    m = ParseMeasurement(TextOf(data, size), "fuzz.json");
  } catch (const EMeasurementFile& e) {
    Require(std::string(e.what()).rfind("fuzz.json", 0) == 0, "the fault names the file");
    return 0;
  }
  Require(!m.Polygons.empty(), "a polygon");
  for (const auto& polygon : m.Polygons) Require(polygon.size() >= 3, "3 vertices at least");
  for (const std::string* text : {&m.Picture, &m.Unit})
    for (const char c : *text) Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "no control character");
  Require(Same(ParseMeasurement(MeasurementText(m), "again.json"), m), "written text reads the same");

  // The regions on a small picture with one ball, as the window and the
  // command line rebuild a session.
  TBitmap picture;
  picture.SetSize(48, 40);
  TMeasurementSession session;
  session.OpenPicture("fuzz.bmp", 96, 80, picture);
  try {
    CheckPolygonsOnPicture(m, session, "fuzz.json");
  } catch (const EMeasurementFile&) {
    return 0;
  }
  session.Objects().resize(2);
  session.Objects()[1].IsBall = true;
  session.Objects()[1].X = 20;
  session.Objects()[1].Y = 20;
  session.TakeDetection(5);
  size_t vertices = 0;
  for (const auto& polygon : m.Polygons) {
    session.CloseRegion(polygon, picture);
    vertices += polygon.size();
  }
  const TTriangles& triangles = session.Triangles();
  Require(triangles.Count() == static_cast<int>(vertices), "one triangle per vertex");
  for (int t = 0; t < triangles.Count(); ++t) Require(triangles[t].BallIndex == 0, "the one ball");
  return 0;
}
