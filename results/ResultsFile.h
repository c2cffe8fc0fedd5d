#pragma once
// The results table as text: tab-separated for the clipboard, CSV for files.
#include <string>
#include <vector>

#include "results/ResultRow.h"

// A German spreadsheet reads ';' between fields and ',' in numbers; others
// read ',' and '.'.
struct TCsvStyle {
  char FieldSeparator = ',';
  char DecimalSeparator = '.';
};
// The style for the user's decimal separator.
TCsvStyle CsvStyleForLocale();

// Heading line and one line per row, fields separated by tabs, lines by
// "\n", numbers with the user's decimal separator; tabs and line breaks
// inside a field become blanks.
std::string ResultsTabText(const std::vector<TResultRow>& rows);

// Heading line and one line per row, lines ended by "\r\n"; a field holding
// the separator, a quote or a line break is quoted with inner quotes doubled.
std::string ResultsCsv(const std::vector<TResultRow>& rows, TCsvStyle style);

// Writes ResultsCsv in the locale's style as UTF-8 with a byte order mark
// (so that spreadsheets take it as UTF-8), completely or not at all.
// Throws EFCreateError.
void SaveResultsCsv(const std::string& path, const std::vector<TResultRow>& rows);
