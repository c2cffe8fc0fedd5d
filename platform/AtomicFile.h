#pragma once
// Files that are either written completely or left as they were.
#include <functional>
#include <string>

class QIODevice;

// Runs write on a temporary file beside path and renames it over path when
// write returns true; otherwise, or when the file system refuses, the old
// file stays untouched and EFCreateError is thrown.
void WriteFileAtomically(const std::string& path, const std::function<bool(QIODevice&)>& write);
