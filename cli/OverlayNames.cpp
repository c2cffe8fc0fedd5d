#include "cli/OverlayNames.h"

#include <filesystem>
#include <map>
#include <optional>

#include "cli/Options.h"

namespace fs = std::filesystem;

namespace {

// The last `parts` parts of the path joined by '_', the file's extension
// left off below level `parts` = folders + 1 and kept from there on (for
// leaf.jpg beside leaf.png); none when the path has too few parts.
std::optional<std::string> NameAtLevel(const fs::path& path, size_t level) {
  std::vector<std::string> parts;
  for (const fs::path& part : path.relative_path()) parts.push_back(part.string());
  const size_t count = parts.size();
  if (count == 0 || level >= 2 * count) return std::nullopt;
  const bool extension = level >= count;
  const size_t take = extension ? level - count + 1 : level + 1;
  std::string name = extension ? parts.back() : path.stem().string();
  for (size_t i = 1; i < take; ++i) name = parts[count - 1 - i] + "_" + name;
  return name;
}

}  // namespace

std::vector<std::string> OverlayNames(const std::vector<std::string>& paths) {
  std::vector<fs::path> absolute;
  for (const std::string& p : paths) absolute.push_back(fs::absolute(p).lexically_normal());
  std::vector<std::string> names(paths.size());
  std::vector<bool> fixed(paths.size(), false);
  std::map<std::string, int> taken;  // names given so far
  for (size_t level = 0;; ++level) {
    // Every picture without a name yet offers the name of this level; it
    // keeps it when no other one offers or has it.
    std::map<std::string, int> offered;
    std::vector<std::optional<std::string>> offers(paths.size());
    bool any = false;
    for (size_t i = 0; i < paths.size(); ++i) {
      if (fixed[i]) continue;
      offers[i] = NameAtLevel(absolute[i], level);
      if (offers[i]) ++offered[*offers[i]];
      any = any || offers[i];
    }
    if (!any) break;
    for (size_t i = 0; i < paths.size(); ++i)
      if (offers[i] && offered[*offers[i]] == 1 && !taken.count(*offers[i])) {
        names[i] = *offers[i];
        fixed[i] = true;
        taken[names[i]] = 1;
      }
  }
  for (size_t i = 0; i < paths.size(); ++i)
    if (!fixed[i])
      throw ECliInput(paths[i] + " is given twice: its overlay pictures would overwrite each other");
  return names;
}
