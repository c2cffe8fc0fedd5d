#pragma once
// Rules the command line's grammar keeps beyond what CLI11 does by itself.
#include <string>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

// An option of one value given twice takes the last one, as scripts that
// add to a default command line expect.
void LastValueWins(CLI::App& app);

// CLI11's refusal in the command line's own words (German, option names kept).
std::string UsageErrorText(const CLI::ParseError& error);
