#pragma once
// A file about to be written must not be one the user wants kept: one of the
// command's own inputs (also through a link), or a picture or measurement
// that the output, being something else, would destroy.
#include <string>
#include <vector>

enum class TFileContent { Other, Picture, Measurement };

// What an existing regular file holds by its first bytes: a picture (BMP,
// PNG, JPEG, TIFF, WebP, GIF), a saved measurement, or anything else
// (Other also for a missing file or one that cannot be read).
TFileContent FileContentOf(const std::string& path);

// Both paths name the same existing file: same device and inode, links followed.
bool SameFile(const std::string& a, const std::string& b);

// Why output, which will hold `writes`, must not be written: it is one of
// inputs, or it holds a picture or measurement and writes is not that.
// Empty when it may be written. German, naming the output and what it is.
std::string OutputRefusal(const std::string& output, TFileContent writes, const std::vector<std::string>& inputs);
