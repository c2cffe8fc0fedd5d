#include "cli/GrammarRules.h"

#include <CLI/CLI.hpp>

namespace {

// The part after "text: ", where CLI11 names the arguments or the option.
std::string After(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : std::string();
}

// CLI11 names the option first: "--save-chart: 2 required N FILE.bmp missing".
std::string OptionNamed(const std::string& text) { return text.substr(0, text.find(':')); }

}  // namespace

void LastValueWins(CLI::App& app) {
  for (CLI::Option* option : app.get_options())
    if (!option->get_positional() && option->get_expected_max() == 1 &&
        option->get_multi_option_policy() == CLI::MultiOptionPolicy::Throw)
      option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) LastValueWins(*command);
}

std::string UsageErrorText(const CLI::ParseError& error) {
  const std::string text = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
    for (const char* prefix : {"The following argument was not expected: ", "The following arguments were not expected: "})
      if (!After(text, prefix).empty()) return "unbekannte Angabe: " + After(text, prefix);
    return "unbekannte Angabe: " + text;
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error)) {
    if (text.rfind("A subcommand", 0) == 0) return "ein Befehl fehlt: detect, area oder regions";
    const size_t is = text.rfind(" is required");
    return (is != std::string::npos ? text.substr(0, is) : text) + " fehlt";
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error))
    return OptionNamed(text) + ": falsche Anzahl Werte";
  return "ungültige Angabe (" + text + ")";
}
