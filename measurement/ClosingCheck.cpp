#include "measurement/ClosingCheck.h"

#include "measurement/SelfIntersection.h"
#include "measurement/Triangles.h"

const char* const kNoAreaPolygonMessage =
    "Das Polygon umschließt keine Fläche (weniger als 3 verschiedene Eckpunkte oder alle auf einer Linie) und "
    "wird nicht geschlossen. Setzen Sie weitere Eckpunkte mit Linksklick oder verwerfen Sie es mit Esc.";
const char* const kCrossingPolygonMessage =
    "Das Polygon überschneidet sich selbst; seine Fläche ist nicht eindeutig, und es wird nicht geschlossen. "
    "Nehmen Sie Eckpunkte mit der Rücktaste zurück oder verwerfen Sie es mit Esc.";

std::string ClosingRefusal(const std::vector<TPoint>& vertices) {
  if (vertices.empty()) return {};
  const std::vector<TPoint> distinct = DistinctVertices(vertices);
  if (distinct.size() < 3) return kNoAreaPolygonMessage;
  if (SelfIntersects(vertices)) return kCrossingPolygonMessage;
  // Without crossings, a zero shoelace sum means every vertex lies on one line.
  if (FanCrossSum(distinct.front(), distinct) == 0) return kNoAreaPolygonMessage;
  return {};
}
