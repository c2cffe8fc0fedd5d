#include "cli/DiameterOptions.h"

#include "cli/CliErrors.h"
#include "cli/CliNumber.h"
#include "session/MeasurementSession.h"

double ReadDiameter(const std::string& text) {
  double value = 0;
  if (!ReadCliNumber(text, value))
    throw ECliValue("Durchmesser: '" + text + "' ist kein gültiger Gleitkommawert" + DecimalCommaHint(text));
  if (!IsValidDiameter(value))
    throw ECliValue("Der Durchmesser '" + text + "' ist ungültig: erwartet eine endliche Zahl größer als 0");
  return value;
}

void CheckTableRow(int32_t row, int rows) {
  if (row > rows)
    throw ECliInput("Zeile " + std::to_string(row) + " der Kugeltabelle gibt es nicht: die Erkennung fand " +
                    std::to_string(rows) + " Objekte");
}

void CheckDiameterTexts(const std::string* diameter, const std::vector<std::string>& diameters) {
  if (diameter) ReadDiameter(*diameter);
  for (const std::string& text : diameters) ParseDiameters(text);
}

std::vector<std::pair<int32_t, double>> ParseDiameters(const std::string& text) {
  // Split at ',', ';' and blanks, then join a piece without '=' to the one
  // before it: it is the decimal part of a number written with a comma.
  std::vector<std::string> pieces;
  std::string piece;
  char separator = 0;
  auto flush = [&] {
    if (piece.empty()) return;
    if (piece.find('=') == std::string::npos && !pieces.empty() && separator == ',')
      pieces.back() += "," + piece;
    else
      pieces.push_back(piece);
    piece.clear();
  };
  for (const char c : text) {
    if (c == ',' || c == ';' || c == ' ' || c == '\t') {
      flush();
      separator = c;
    } else {
      piece += c;
    }
  }
  flush();
  std::vector<std::pair<int32_t, double>> entries;
  for (const std::string& p : pieces) {
    const size_t equals = p.find('=');
    int32_t row = 0;
    if (equals == std::string::npos || !ReadCliInt(p.substr(0, equals), row) || row < 1)
      throw ECliValue("--diameters: ungültige Angabe '" + p + "', erwartet ZEILE=D mit einer Zeile 1, 2, ... der Kugeltabelle");
    entries.emplace_back(row, ReadDiameter(p.substr(equals + 1)));
  }
  return entries;
}

std::vector<std::pair<int32_t, double>> DiameterRows(const std::vector<std::string>& texts) {
  std::vector<std::pair<int32_t, double>> rows;
  for (const std::string& text : texts) {
    const auto parsed = ParseDiameters(text);
    rows.insert(rows.end(), parsed.begin(), parsed.end());
  }
  return rows;
}
