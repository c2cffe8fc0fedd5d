// The settings file format on any text: writing one key changes nothing
// that read before (every section and key named in the text reads the same
// after), and the written key reads back as written.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "platform/NumberText.h"
#include "settings/Utils.h"

namespace {

std::string Trimmed(std::string s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.erase(s.begin());
  while (!s.empty() && blank(s.back())) s.pop_back();
  return s;
}

// Every name that looks like a section or a key anywhere in the text, and the
// names the program itself uses.
void CollectNames(const std::string& text, std::set<std::string>& sections, std::set<std::string>& keys) {
  sections = {"General", "Tools"};
  keys = {"BallDiameter", "Unit", "Left", "Top"};
  size_t begin = 0;
  while (begin < text.size() && sections.size() + keys.size() < 64) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trimmed(text.substr(begin, end - begin));
    if (!line.empty() && line.front() == '[')
      sections.insert(Trimmed(line.substr(1, line.find(']') - 1)));
    else if (line.find('=') != std::string::npos)
      keys.insert(Trimmed(line.substr(0, line.find('='))));
    begin = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  // One key the program writes, a value, and the file's text.
  static const std::pair<const char*, const char*> written[] = {
      {"Tools", "Left"}, {"Tools", "Top"}, {"TOOLS", "left"}, {"General", "Width"}};
  const auto& [section, key] = written[data[0] % 4];
  int32_t value = 0;
  std::memcpy(&value, data + 1, sizeof value);
  const std::string text = TextOf(data + 5, size - 5);

  const std::string after = IniTextWithValue(text, section, key, IntToStr(value));
  Require(IniTextValue(after, section, key) == IntToStr(value), "written key reads back");
  std::set<std::string> sections, keys;
  CollectNames(text, sections, keys);
  for (const std::string& s : sections)
    for (const std::string& k : keys) {
      const bool same = strcasecmp(s.c_str(), section) == 0 && strcasecmp(k.c_str(), key) == 0;
      if (!same) Require(IniTextValue(text, s, k) == IniTextValue(after, s, k), "[" + s + "] " + k + " unchanged");
    }
  return 0;
}
