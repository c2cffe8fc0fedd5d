#include "results/ResultsFile.h"

#include <QIODevice>

#include "platform/AtomicFile.h"
#include "platform/NumberText.h"

namespace {

std::string CsvField(const std::string& text, char separator) {
  if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string TabField(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

template <typename Field>
std::string Line(const std::vector<std::string>& fields, char separator, Field field) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += separator;
    line += field(fields[i]);
  }
  return line;
}

}  // namespace

TCsvStyle CsvStyleForLocale() {
  return DecimalSeparator() == ',' ? TCsvStyle{';', ','} : TCsvStyle{',', '.'};
}

std::string ResultsTabText(const std::vector<TResultRow>& rows) {
  std::string text = Line(ResultHeadings(), '\t', TabField) + "\n";
  for (const TResultRow& row : rows)
    text += Line(ResultFields(row, DecimalSeparator()), '\t', TabField) + "\n";
  return text;
}

std::string ResultsCsv(const std::vector<TResultRow>& rows, TCsvStyle style) {
  const auto field = [&](const std::string& text) { return CsvField(text, style.FieldSeparator); };
  std::string text = Line(ResultHeadings(), style.FieldSeparator, field) + "\r\n";
  for (const TResultRow& row : rows)
    text += Line(ResultFields(row, style.DecimalSeparator), style.FieldSeparator, field) + "\r\n";
  return text;
}

void SaveResultsCsv(const std::string& path, const std::vector<TResultRow>& rows) {
  const std::string content = "\xEF\xBB\xBF" + ResultsCsv(rows, CsvStyleForLocale());
  WriteFileAtomically(path, [&](QIODevice& file) {
    return file.write(content.data(), static_cast<qint64>(content.size())) ==
           static_cast<qint64>(content.size());
  });
}
