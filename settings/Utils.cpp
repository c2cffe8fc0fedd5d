// The settings file: an INI text beside the program file, read and written
// line by line so that everything the program does not touch stays as the
// user wrote it.
#include "settings/Utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/Errors.h"
#include "platform/FilePath.h"
#include "platform/NumberText.h"
#include "settings/SettingsPlace.h"

namespace {

std::string FProgramFilePath;  // empty: the running program file
TIniNoticeHandler FNoticeHandler;  // empty: standard error
std::set<std::string> FSaidNotices;

// A setting that falls back to its default for a reason the user should know
// is said once, not at every read.
void Notice(const std::string& text) {
  // Batches read settings on several workers at once.
  static std::mutex noticeLock;
  const std::lock_guard lock(noticeLock);
  if (!FSaidNotices.insert(text).second) return;
  if (FNoticeHandler)
    FNoticeHandler(text);
  else
    std::cerr << text << "\n";
}

constexpr size_t kMaxValueLength = 2047;

std::string ProgramFilePath() {
  return FProgramFilePath.empty() ? RunningProgramFilePath() : FProgramFilePath;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

size_t FindText(std::string_view text, std::string_view part) {
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (SameText(text.substr(i, part.size()), part)) return i;
  return std::string_view::npos;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// --- Lines of the file ------------------------------------------------------

// One line: its text without the line ending, and where the next one starts.
struct TIniLine {
  size_t Begin = 0;
  size_t End = 0;   // end of the text, before "\r\n" or "\n"
  size_t Next = 0;  // start of the following line
  bool Terminated = false;
};

std::vector<TIniLine> SplitLines(const std::string& text) {
  std::vector<TIniLine> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    TIniLine line;
    line.Begin = begin;
    const size_t newline = text.find('\n', begin);
    line.Terminated = newline != std::string::npos;
    line.Next = line.Terminated ? newline + 1 : text.size();
    line.End = line.Terminated ? newline : text.size();
    if (line.End > begin && text[line.End - 1] == '\r') --line.End;
    lines.push_back(line);
    begin = line.Next;
  }
  return lines;
}

// The file's own line ending, so that added lines match the others.
std::string LineEnding(const std::string& text) {
  const size_t newline = text.find('\n');
  return newline != std::string::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

// "[name]" opens a section; a missing closing bracket ends the name at the line's end.
bool SectionLine(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  line.remove_prefix(1);
  name = Trim(line.substr(0, line.find(']')));
  return true;
}

// "key = value"; the value range excludes the blanks around it.
struct TEntry {
  std::string_view Key;
  size_t ValueBegin = 0;  // offsets in the line
  size_t ValueEnd = 0;
};

bool EntryLine(std::string_view line, TEntry& entry) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return false;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  entry.Key = Trim(line.substr(0, equals));
  if (entry.Key.empty()) return false;
  size_t begin = equals + 1;
  size_t end = line.size();
  while (begin < end && IsBlank(line[begin])) ++begin;
  while (end > begin && IsBlank(line[end - 1])) --end;
  entry.ValueBegin = begin;
  entry.ValueEnd = end;
  return true;
}

// Where a key lives in the file, as far as it was found.
struct TLocation {
  int Section = -1;    // line of the section header
  int LastEntry = -1;  // last entry line of that section
  int Entry = -1;      // line of the key
  TEntry Found;
};

// A line's text; an editor's UTF-8 byte order mark before the first line
// is no part of it.
std::string_view LineText(const std::string& text, const TIniLine& line) {
  std::string_view view = std::string_view(text).substr(line.Begin, line.End - line.Begin);
  if (line.Begin == 0 && view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
  return view;
}

// The first section of that name and the first entry of that key in it.
TLocation Locate(const std::string& text, const std::vector<TIniLine>& lines,
                 const std::string& section, const std::string& key) {
  TLocation at;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string_view line = LineText(text, lines[static_cast<size_t>(i)]);
    std::string_view name;
    if (SectionLine(line, name)) {
      if (at.Section >= 0) break;  // the section ended
      if (SameText(name, section)) at.Section = at.LastEntry = i;
      continue;
    }
    TEntry entry;
    if (at.Section < 0 || !EntryLine(line, entry)) continue;
    at.LastEntry = i;
    if (SameText(entry.Key, key)) {
      at.Entry = i;
      at.Found = entry;
      return at;
    }
  }
  return at;
}

// --- Reading ----------------------------------------------------------------

enum class TFileRead { Read, Missing, Failed, NotRegular };

// Only a regular file is read: a pipe would block the program, a device is
// no settings file.
TFileRead ReadFileText(const std::string& path, std::string& text) {
  TOpenResult result = TOpenResult::Failed;
  int error = 0;
  const int fd = OpenRegularDescriptor(path, result, error);
  if (result == TOpenResult::NotRegular) return TFileRead::NotRegular;
  if (fd < 0) return error == ENOENT ? TFileRead::Missing : TFileRead::Failed;
  char buffer[65536];
  ssize_t n = 0;
  while ((n = read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return n == 0 ? TFileRead::Read : TFileRead::Failed;
}

// Quotes stripped, cut to the longest value the file format allows without
// splitting a multi-byte character.
std::string ValueText(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (value.size() > kMaxValueLength) {
    size_t cut = kMaxValueLength;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    value = value.substr(0, cut);
  }
  return std::string(value);
}

// The entry's text, or nothing when the file, section or key is missing.
std::optional<std::string> ReadValue(const std::string& section, const std::string& key) {
  const std::string path = IniFilePath();
  if (path.empty()) {
    Notice("Der Pfad der Programmdatei ist nicht zu ermitteln; es gelten die Voreinstellungen");
    return std::nullopt;
  }
  std::string text;
  const TFileRead read = ReadFileText(path, text);
  if (read == TFileRead::NotRegular)
    Notice("Die Einstellungsdatei " + path + " ist keine gewöhnliche Datei; es gelten die Voreinstellungen");
  if (read != TFileRead::Read) return std::nullopt;
  return IniTextValue(text, section, key);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = LowerAscii(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Optional sign, then decimal digits, or hex digits after "0x" or "$". Hex
// covers the 32 bits (so $FFFFFFFF is -1); decimal must fit the range.
bool ParseInteger(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    i += 1;
  } else if (i + 1 < text.size() && text[i] == '0' && LowerAscii(text[i + 1]) == 'x') {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return false;
  const int64_t limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 2147483648LL : 2147483647LL);
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0 || digit >= base) return false;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return false;
  }
  const auto bits = static_cast<uint32_t>(magnitude);
  value = static_cast<int32_t>(negative ? 0u - bits : bits);
  return true;
}

// --- Writing ----------------------------------------------------------------

// Ends an unterminated last line before anything is added after it. A lone
// CR at the end is the start of that line's ending: only its LF is missing.
void EndLastLine(std::string& text, const std::string& eol) {
  if (text.empty() || text.back() == '\n') return;
  text += text.back() == '\r' ? "\n" : eol;
}

}  // namespace

std::string IniTextWithValue(const std::string& text, const std::string& section, const std::string& key,
                             const std::string& value) {
  const std::vector<TIniLine> lines = SplitLines(text);
  const TLocation at = Locate(text, lines, section, key);
  const std::string eol = LineEnding(text);
  std::string result = text;
  if (at.Entry >= 0) {
    const std::string_view line = LineText(text, lines[static_cast<size_t>(at.Entry)]);
    const size_t lineStart = static_cast<size_t>(line.data() - text.data());
    result.replace(lineStart + at.Found.ValueBegin, at.Found.ValueEnd - at.Found.ValueBegin, value);
  } else if (at.Section >= 0) {
    const TIniLine& after = lines[static_cast<size_t>(at.LastEntry)];
    if (after.Terminated) {
      result.insert(after.Next, key + "=" + value + eol);
    } else {  // the file's last line
      EndLastLine(result, eol);
      result += key + "=" + value + eol;
    }
  } else {
    EndLastLine(result, eol);
    result += "[" + section + "]" + eol + key + "=" + value + eol;
  }
  return result;
}

std::optional<std::string> IniTextValue(const std::string& text, const std::string& section,
                                        const std::string& key) {
  const std::vector<TIniLine> lines = SplitLines(text);
  const TLocation at = Locate(text, lines, section, key);
  if (at.Entry < 0) return std::nullopt;
  const std::string_view line = LineText(text, lines[static_cast<size_t>(at.Entry)]);
  return ValueText(line.substr(at.Found.ValueBegin, at.Found.ValueEnd - at.Found.ValueBegin));
}

void WriteIniString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string path = IniFilePath();
  if (path.empty())
    throw EKorvellaError(
        "Der Pfad der Programmdatei ist nicht zu ermitteln; die Einstellungen können nicht "
        "gespeichert werden");
  // A file that exists but cannot be read is never replaced by the one entry.
  std::string text;
  const TFileRead read = ReadFileText(path, text);
  if (read == TFileRead::Missing) MakeSettingsFolder(path);
  if (read == TFileRead::Failed || read == TFileRead::NotRegular ||
      !ReplaceFile(path, IniTextWithValue(text, section, key, value)))
    throw EIniFileException(path);
}

std::string IniFileNameFor(const std::string& programFileName) {
  const std::string name = programFileName.substr(programFileName.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + ".ini";
  const std::string extension = name.substr(dot);
  std::string result = name;
  result.replace(FindText(name, extension), extension.size(), ".ini");
  // Never the program file itself (a program named "x.ini").
  return result == name ? name + ".ini" : result;
}

std::string IniFileName() { return IniFileNameFor(ProgramFilePath()); }

std::string IniFilePath() {
  const std::string program = ProgramFilePath();
  return SettingsFilePlace(program.empty() ? std::string() : DirectoryOf(program) + IniFileName());
}

void SetProgramFilePath(const std::string& fullPath) { FProgramFilePath = fullPath; }

void IniNotice(const std::string& text) { Notice(text); }

TIniNoticeHandler SetIniNoticeHandler(TIniNoticeHandler handler) {
  FSaidNotices.clear();
  std::swap(FNoticeHandler, handler);
  return handler;
}

std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
  return ReadValue(section, key).value_or(defaultValue);
}

int32_t ReadIniInteger(const std::string& section, const std::string& key, int32_t defaultValue) {
  const std::optional<std::string> text = ReadValue(section, key);
  int32_t value = 0;
  return text && ParseInteger(*text, value) ? value : defaultValue;
}

bool IniTextToFloat(const std::string& text, double& value) {
  // Sign, digits with at most one decimal point or comma, optional exponent;
  // nothing else, so that "6,5" and "6.5" read alike and "1.234,5" not at all.
  std::string plain;
  size_t i = 0, digits = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
  bool separator = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
    } else {
      break;
    }
    plain += c == ',' ? '.' : c;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain += text[i++];
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    const size_t exponentDigits = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) plain += text[i];
    if (i == exponentDigits) return false;
  }
  if (i != text.size()) return false;
  // from_chars reads '.' whatever the C library's locale; it takes no '+'.
  const char* begin = plain.c_str() + (plain.front() == '+' ? 1 : 0);
  double parsed = 0;
  const auto [end, error] = std::from_chars(begin, plain.c_str() + plain.size(), parsed);
  if (error != std::errc() || end != plain.c_str() + plain.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

std::optional<double> ReadIniNumber(const std::string& section, const std::string& key, std::string& fault) {
  fault.clear();
  const std::optional<std::string> text = ReadValue(section, key);
  if (!text) return std::nullopt;
  double value = 0;
  if (IniTextToFloat(*text, value)) return value;
  fault = "Die Einstellung \"" + key + "\" im Abschnitt \"" + section + "\" ist keine Zahl (\"" +
          text->substr(0, 40) + "\")";
  return std::nullopt;
}

double ReadIniFloat(const std::string& section, const std::string& key, double defaultValue) {
  std::string fault;
  const std::optional<double> value = ReadIniNumber(section, key, fault);
  if (!fault.empty()) Notice(fault + "; es gilt " + FloatToStr(defaultValue));
  return value.value_or(defaultValue);
}

void WriteIniInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteIniString(section, key, IntToStr(value));
}
