#pragma once
// The text of a CSV cell that holds a name or a unit.
#include <string>

// Stray bytes of a name as "\udcXX", as the JSON outputs write them, and a
// leading ' before a text a spreadsheet would run as a formula: one that
// starts with =, +, -, @, a tab or a carriage return (the OWASP rule).
std::string CellText(const std::string& text);
