#pragma once
// Ball diameters typed on the command line (--diameter, --diameters).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// "ROW=D,ROW=D ..." (also separated by ';' or blanks). Each D must be a
// number with a decimal point; a decimal comma stays with its number
// ("1=6,5,2=7" is rows 1 and 2) to be refused with a hint. Throws ECliUsage.
std::vector<std::pair<int32_t, double>> ParseDiameters(const std::string& text);

// A diameter typed on the command line: a finite number greater than 0 with
// a decimal point. Throws ECliUsage.
double ReadDiameter(const std::string& text);
// A --diameters row the run's ball table has (1 .. rows). Throws ECliInput.
void CheckTableRow(int32_t row, int rows);

// --diameter (when given) and every --diameters text. Throws ECliUsage.
void CheckDiameterTexts(const std::string* diameter, const std::vector<std::string>& diameters);

// "ROW=D" entries of every --diameters text, in order given.
std::vector<std::pair<int32_t, double>> DiameterRows(const std::vector<std::string>& texts);
