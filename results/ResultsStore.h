#pragma once
// The results table kept between sessions: a small JSON file written whole
// after every change, so that a crash or a forgotten save loses no row.
#include <string>
#include <vector>

#include "results/ResultRow.h"

// The rows as JSON text, and back. Reading throws EKorvellaError naming the
// file for a text that is no results table.
std::string ResultsStoreText(const std::vector<TResultRow>& rows);
std::vector<TResultRow> ParseResultsStore(const std::string& text, const std::string& path);

// The rows of the file; none when there is no file. Throws EKorvellaError.
std::vector<TResultRow> ReadResultsStore(const std::string& path);
// Writes the rows completely or not at all. Throws EFCreateError.
void WriteResultsStore(const std::string& path, const std::vector<TResultRow>& rows);
