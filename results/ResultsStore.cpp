#include "results/ResultsStore.h"

#include <QFile>
#include <QIODevice>

#include "json/BoundedJson.h"
#include "json/JsonText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/FilePath.h"

namespace {

constexpr const char* kFormat = "korvella-results";

TJson RowJson(const TResultRow& row) {
  TJson balls = TJson::array();
  for (const TResultBall& b : row.Balls)
    balls.push_back({{"number", b.Number}, {"diameter", b.RealDiameter}, {"pixels", b.PixelDiameter}});
  TJson json = {{"picture", row.Picture}, {"when", row.When},         {"area", row.Area},
                {"unit", row.LengthUnit}, {"polygons", row.Polygons}, {"balls", std::move(balls)}};
  if (row.Perspective)
    json["perspective"] = {{"area", row.Perspective->Area},
                           {"tilt", row.Perspective->TiltDegrees},
                           {"distance", row.Perspective->Distance},
                           {"uncertainty", row.Perspective->Uncertainty}};
  // Written only where there is something: a total row reads as before
  if (row.Region > 0) json["region"] = {{"number", row.Region}, {"name", row.Name}};
  if (row.Perimeter) json["perimeter"] = *row.Perimeter;
  if (row.CorrectedPerimeter) json["corrected_perimeter"] = *row.CorrectedPerimeter;
  if (row.LineScale) json["line_scale"] = {{"length", row.LineScale->Length}, {"pixels", row.LineScale->Pixels}};
  return json;
}

std::optional<double> OptionalNumber(const TJson& json, const char* key) {
  if (!json.contains(key)) return std::nullopt;
  return json.at(key).get<double>();
}

TResultRow RowFrom(const TJson& json) {
  TResultRow row;
  row.Picture = json.at("picture").get<std::string>();
  row.When = json.at("when").get<std::string>();
  row.Area = json.at("area").get<double>();
  row.LengthUnit = json.at("unit").get<std::string>();
  row.Polygons = json.at("polygons").get<int32_t>();
  for (const TJson& b : json.at("balls"))
    row.Balls.push_back({b.at("number").get<int32_t>(), b.at("diameter").get<double>(), b.at("pixels").get<double>()});
  if (json.contains("perspective")) {
    const TJson& p = json.at("perspective");
    row.Perspective = TResultPerspective{p.at("area").get<double>(), p.at("tilt").get<double>(),
                                         p.at("distance").get<double>(), p.at("uncertainty").get<double>()};
  }
  if (json.contains("region")) {
    row.Region = json.at("region").at("number").get<int32_t>();
    row.Name = json.at("region").at("name").get<std::string>();
    if (row.Region < 1) throw std::runtime_error("keine Flächennummer");
  }
  row.Perimeter = OptionalNumber(json, "perimeter");
  row.CorrectedPerimeter = OptionalNumber(json, "corrected_perimeter");
  if (json.contains("line_scale"))
    row.LineScale = TResultLineScale{json.at("line_scale").at("length").get<double>(),
                                     json.at("line_scale").at("pixels").get<double>()};
  return row;
}

}  // namespace

std::string ResultsStoreText(const std::vector<TResultRow>& rows) {
  TJson list = TJson::array();
  for (const TResultRow& row : rows) list.push_back(RowJson(row));
  return JsonText(TJson{{"format", kFormat}, {"version", 1}, {"rows", std::move(list)}}) + "\n";
}

std::vector<TResultRow> ParseResultsStore(const std::string& text, const std::string& path) {
  try {
    const TJson json = ParseBoundedJson(text, 5);
    if (json.at("format") != kFormat || json.at("version") != 1) throw std::runtime_error("kein Format 1");
    std::vector<TResultRow> rows;
    for (const TJson& row : json.at("rows")) rows.push_back(RowFrom(row));
    return rows;
  } catch (const std::exception&) {
    throw EKorvellaError("Die gespeicherte Ergebnistabelle " + path + " ist beschädigt und wird nicht gelesen.");
  }
}

std::vector<TResultRow> ReadResultsStore(const std::string& path) {
  QFile file;
  const TOpenResult opened = OpenRegularFile(path, file, false);
  if (opened == TOpenResult::Missing) return {};
  if (opened != TOpenResult::Opened)
    throw EKorvellaError("Die gespeicherte Ergebnistabelle " + path + " kann nicht gelesen werden.");
  return ParseResultsStore(file.readAll().toStdString(), path);
}

void WriteResultsStore(const std::string& path, const std::vector<TResultRow>& rows) {
  const std::string text = ResultsStoreText(rows);
  WriteFileAtomically(path, [&](QIODevice& file) {
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  });
}
