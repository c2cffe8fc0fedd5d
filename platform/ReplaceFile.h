#pragma once
// Files replaced whole: the settings file and saved measurements.
#include <string>

// Replaces the file's content whole: written beside it, then renamed over it,
// so the old file stays intact until the new one is complete; a link is
// written where it points and the old file's permissions carry over. False
// when it cannot be written (errno tells why).
bool ReplaceFile(const std::string& path, const std::string& content);
