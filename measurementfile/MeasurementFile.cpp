#include "measurementfile/MeasurementFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "json/BoundedJson.h"
#include "json/JsonText.h"
#include "platform/NumberText.h"
#include "platform/ReplaceFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormat = "korvella-measurement";
constexpr int kVersion = 1;
constexpr size_t kMaxFileSize = size_t{64} << 20;  // far beyond any measurement; guards against a wrong file

// --- Reading: every field checked, the place named ----------------------------

[[noreturn]] void Damaged(const std::string& fileName, const std::string& place, const std::string& reason) {
  throw EMeasurementFile(fileName + ", Stelle " + place + ": " + reason);
}

// The deepest a measurement goes: the object, its polygon list, a polygon,
// a vertex.
constexpr size_t kMaxDepth = 4;

TJson ParseJson(const std::string& text, const std::string& fileName) {
  try {
    return ParseBoundedJson(text, kMaxDepth);
  } catch (const EJsonFault& e) {
    if (!e.Fault.Place.empty()) Damaged(fileName, e.Fault.Place, e.Fault.Reason);
    throw EMeasurementFile(fileName + ", Zeile " + std::to_string(e.Fault.Line) + ", Spalte " +
                           std::to_string(e.Fault.Column) + ": kein gültiges JSON (" + e.Fault.Reason + ")");
  }
}

const TJson& Member(const TJson& object, const char* key, const std::string& fileName) {
  const auto it = object.find(key);
  if (it == object.end()) Damaged(fileName, "/", std::string("der Eintrag \"") + key + "\" fehlt");
  return *it;
}

int32_t WholeNumber(const TJson& value, const std::string& fileName, const std::string& place) {
  const bool whole = value.is_number_integer() && value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX;
  if (!whole) Damaged(fileName, place, "ganze Zahl erwartet, gefunden: " + JsonText(value).substr(0, 40));
  return static_cast<int32_t>(value.get<int64_t>());
}

double FiniteNumber(const TJson& value, const std::string& fileName, const std::string& place) {
  if (!value.is_number() || !std::isfinite(value.get<double>()))
    Damaged(fileName, place, "Zahl erwartet, gefunden: " + JsonText(value).substr(0, 40));
  return value.get<double>();
}

std::string Text(const TJson& value, const std::string& fileName, const std::string& place) {
  if (!value.is_string()) Damaged(fileName, place, "Text erwartet, gefunden: " + JsonText(value).substr(0, 40));
  return value.get<std::string>();
}

// A text that ends up in a file name or in one line of a report: a NUL
// would cut it short and a line break would forge a line.
std::string PlainText(const TJson& value, const std::string& fileName, const std::string& place) {
  std::string text = Text(value, fileName, place);
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      Damaged(fileName, place, "Steuerzeichen im Text \"" + EscapedText(text.substr(0, 40)) + "\"");
  return text;
}

std::vector<std::optional<double>> ParseDiameterList(const TJson& list, const std::string& fileName) {
  if (!list.is_array()) Damaged(fileName, "/diameters", "Liste der Durchmesser erwartet");
  std::vector<std::optional<double>> diameters;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].is_null())
      diameters.emplace_back();
    else
      diameters.emplace_back(FiniteNumber(list[i], fileName, "/diameters/" + std::to_string(i)));
  }
  return diameters;
}

std::vector<std::vector<TPoint>> ParsePolygonList(const TJson& list, const std::string& fileName) {
  if (!list.is_array()) Damaged(fileName, "/polygons", "Liste der Polygone erwartet");
  if (list.empty()) Damaged(fileName, "/polygons", "die Liste der Polygone ist leer");
  std::vector<std::vector<TPoint>> polygons;
  for (size_t p = 0; p < list.size(); ++p) {
    const std::string place = "/polygons/" + std::to_string(p);
    if (!list[p].is_array() || list[p].empty()) Damaged(fileName, place, "Liste von Eckpunkten [X, Y] erwartet");
    std::vector<TPoint>& vertices = polygons.emplace_back();
    for (size_t v = 0; v < list[p].size(); ++v) {
      const TJson& vertex = list[p][v];
      const std::string at = place + "/" + std::to_string(v);
      if (!vertex.is_array() || vertex.size() != 2) Damaged(fileName, at, "Eckpunkt [X, Y] erwartet");
      vertices.push_back({WholeNumber(vertex[0], fileName, at + "/0"), WholeNumber(vertex[1], fileName, at + "/1")});
    }
    if (vertices.size() < 3)
      Damaged(fileName, place, "ein Polygon braucht mindestens 3 Eckpunkte, gefunden: " + std::to_string(vertices.size()));
  }
  return polygons;
}

// Optional, one per polygon: a name, or null for an unnamed region.
std::vector<std::string> ParseNameList(const TJson& json, size_t polygons, const std::string& fileName) {
  std::vector<std::string> names;
  const auto it = json.find("names");
  if (it == json.end()) return names;
  if (!it->is_array() || it->size() != polygons)
    Damaged(fileName, "/names", "Liste von " + std::to_string(polygons) + " Namen (Text oder null) erwartet");
  for (size_t p = 0; p < polygons; ++p)
    names.push_back((*it)[p].is_null() ? std::string() : PlainText((*it)[p], fileName, "/names/" + std::to_string(p)));
  return names;
}

// The file's bytes, the size checked before reading and never more than
// one byte beyond the limit read: a file may grow while it is read.
std::string ReadWholeFile(const std::string& path) {
  std::error_code error;
  if (!fs::exists(path, error)) throw EMeasurementFile("Datei " + path + " nicht gefunden");
  if (!fs::is_regular_file(path, error)) throw EMeasurementFile(path + ": keine Messungsdatei (keine gewöhnliche Datei)");
  const auto tooLarge = [&] { return EMeasurementFile(path + ": zu groß für eine Messungsdatei"); };
  const uintmax_t size = fs::file_size(path, error);
  if (!error && size > kMaxFileSize) throw tooLarge();
  std::ifstream file(path, std::ios::binary);
  if (!file) throw EMeasurementFile("Datei " + path + " kann nicht geöffnet werden");
  std::string text;
  char buffer[1 << 16];
  while (file && text.size() <= kMaxFileSize) {
    const size_t room = kMaxFileSize + 1 - text.size();
    file.read(buffer, static_cast<std::streamsize>(std::min(room, sizeof buffer)));
    text.append(buffer, static_cast<size_t>(file.gcount()));
  }
  if (file.bad()) throw EMeasurementFile("Datei " + path + " kann nicht gelesen werden");
  if (text.size() > kMaxFileSize) throw tooLarge();
  return text;
}

}  // namespace

std::string MeasurementText(const TMeasurement& m) {
  TJson diameters = TJson::array();
  for (const std::optional<double>& d : m.Diameters) diameters.push_back(d ? TJson(*d) : TJson(nullptr));
  TJson polygons = TJson::array();
  for (const std::vector<TPoint>& polygon : m.Polygons) {
    TJson vertices = TJson::array();
    for (const TPoint& p : polygon) vertices.push_back({p.X, p.Y});
    polygons.push_back(std::move(vertices));
  }
  TJson json = {{"format", kFormat}, {"version", kVersion}, {"picture", m.Picture},
                {"unit", m.Unit},     {"total", m.Total},     {"diameters", std::move(diameters)},
                {"polygons", std::move(polygons)}};
  // Names only when a region has one: files of unnamed regions stay as they were.
  if (std::any_of(m.Names.begin(), m.Names.end(), [](const std::string& n) { return !n.empty(); })) {
    TJson names = TJson::array();
    for (size_t p = 0; p < m.Polygons.size(); ++p)
      names.push_back(p < m.Names.size() && !m.Names[p].empty() ? TJson(m.Names[p]) : TJson(nullptr));
    json["names"] = std::move(names);
  }
  return JsonText(json) + "\n";
}

TMeasurement ParseMeasurement(const std::string& text, const std::string& fileName) {
  const TJson json = ParseJson(text, fileName);
  if (!json.is_object()) Damaged(fileName, "/", "ein JSON-Objekt erwartet");
  if (!json.contains("format") || json["format"] != kFormat)
    Damaged(fileName, "/format", std::string("keine Korvella-Messung (\"format\": \"") + kFormat + "\" fehlt)");
  if (WholeNumber(Member(json, "version", fileName), fileName, "/version") != kVersion)
    Damaged(fileName, "/version", "Version " + JsonText(json["version"]) + " wird nicht unterstützt (nur 1)");
  TMeasurement m;
  m.Picture = PlainText(Member(json, "picture", fileName), fileName, "/picture");
  if (m.Picture.empty()) Damaged(fileName, "/picture", "der Bildname ist leer");
  m.Unit = PlainText(Member(json, "unit", fileName), fileName, "/unit");
  m.Total = FiniteNumber(Member(json, "total", fileName), fileName, "/total");
  m.Diameters = ParseDiameterList(Member(json, "diameters", fileName), fileName);
  m.Polygons = ParsePolygonList(Member(json, "polygons", fileName), fileName);
  m.Names = ParseNameList(json, m.Polygons.size(), fileName);
  return m;
}

TMeasurement ReadMeasurementFile(const std::string& path) { return ParseMeasurement(ReadWholeFile(path), path); }

void WriteMeasurementFile(const std::string& path, const TMeasurement& measurement) {
  errno = 0;
  if (!ReplaceFile(path, MeasurementText(measurement)))
    throw EMeasurementFile("In " + path + " kann nicht geschrieben werden" +
                           (errno ? " (" + std::string(std::strerror(errno)) + ")" : std::string()));
}

std::string StoredPicturePath(const std::string& measurementPath, const std::string& picturePath) {
  const fs::path folder = fs::absolute(measurementPath).parent_path().lexically_normal();
  const fs::path picture = fs::absolute(picturePath).lexically_normal();
  const fs::path relative = picture.lexically_relative(folder);
  if (relative.empty() || *relative.begin() == "..") return picture.string();
  return relative.string();
}

std::string ResolvedPicturePath(const std::string& measurementPath, const std::string& storedPath) {
  const fs::path stored(storedPath);
  if (stored.is_absolute()) return stored.string();
  return (fs::absolute(measurementPath).parent_path() / stored).lexically_normal().string();
}

std::vector<std::optional<double>> TableDiameters(const TBallTable& table) {
  std::vector<std::optional<double>> diameters;
  for (int row = 1; row < table.RowCount(); ++row) {
    const std::string text = table.Cell(1, row);
    double value = 0;
    if (text.empty())
      diameters.emplace_back();
    else if (TryStrToFloat(text, value) && std::isfinite(value))
      diameters.emplace_back(value);
    else
      throw EMeasurementFile("Der Durchmesser '" + text + "' in Zeile " + std::to_string(row) +
                             " der Kugeltabelle ist keine Zahl");
  }
  return diameters;
}

void CheckDiameterRows(const TMeasurement& measurement, int rows, const std::string& fileName) {
  if (measurement.Diameters.size() != static_cast<size_t>(rows))
    throw EMeasurementFile(fileName + ": die Messung hat " + std::to_string(measurement.Diameters.size()) +
                           " Kugelzeilen, die Erkennung findet im Bild jetzt " + std::to_string(rows) +
                           "; das Bild passt nicht mehr zur Messung");
}

void RestoreDiameters(const TMeasurement& measurement, const TRefBalls& balls, TBallTable& table,
                      const std::string& fileName) {
  CheckDiameterRows(measurement, balls.Count(), fileName);
  const size_t rows = static_cast<size_t>(balls.Count());
  if (table.RowCount() < static_cast<int>(rows) + 1) table.SetRowCount(static_cast<int>(rows) + 1);
  for (size_t i = 0; i < rows; ++i) {
    const std::optional<double>& d = measurement.Diameters[i];
    table.SetCell(1, static_cast<int>(i) + 1, d ? FloatToStr(*d) : std::string());
  }
}

