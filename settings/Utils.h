#pragma once
// The settings file beside the program file (or, for an installed program,
// in the user's configuration folder: SettingsPlace.h).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ReplaceFile.h"

// The settings file's name (no directory) for the running program file.
std::string IniFileName();
// The same rule for any program file name.
std::string IniFileNameFor(const std::string& programFileName);
// Full path of the settings file; empty when the program file's own path
// cannot be found (reads then give their defaults, writes fail).
std::string IniFilePath();
// Tests and tools point the settings at another program file path.
void SetProgramFilePath(const std::string& fullPath);

std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& defaultValue);
int32_t ReadIniInteger(const std::string& section, const std::string& key, int32_t defaultValue);
// Real numbers read alike on every machine: '.' or ',' as the decimal
// separator, whatever the locale. A text that is there but no number (the
// empty text included) gives the default and is said once (IniNotice).
double ReadIniFloat(const std::string& section, const std::string& key, double defaultValue);
// The same without a default: nothing when the file, section or key is
// missing or the text is no number; fault then says the latter.
std::optional<double> ReadIniNumber(const std::string& section, const std::string& key, std::string& fault);
// A settings text as a finite real number, by the rule above.
bool IniTextToFloat(const std::string& text, double& value);
// Throws EIniFileException "In %s kann nicht geschrieben werden".
void WriteIniInteger(const std::string& section, const std::string& key, int32_t value);
// The value's text as given, by the same rule.
void WriteIniString(const std::string& section, const std::string& key, const std::string& value);

// Why reads give their defaults although a file may be meant (the settings
// file is a pipe or device, the program's path is unknown), said once per
// reason. Without a handler the text goes to standard error. Returns the
// previous handler.
using TIniNoticeHandler = std::function<void(const std::string& text)>;
TIniNoticeHandler SetIniNoticeHandler(TIniNoticeHandler handler);
// A setting that is there but cannot be used, said the same way, once
// (each text once until the handler is set again).
void IniNotice(const std::string& text);

// The file format on a text: an entry's value (nothing when the section or
// key is missing), and the text with an entry written.
std::optional<std::string> IniTextValue(const std::string& text, const std::string& section,
                                        const std::string& key);
std::string IniTextWithValue(const std::string& text, const std::string& section, const std::string& key,
                             const std::string& value);
