#pragma once
// The pictures a detect command runs on: files as given, folders as the
// bitmap files directly inside them.
#include <string>
#include <vector>

struct TPictureEntry {
  std::string Path;
  std::string Error;  // not empty: a folder that gave no picture, reported in its place
};

// More than one argument, or any folder: every result names its file.
bool IsBatch(const std::vector<std::string>& arguments);

// Each argument in order; a folder becomes its regular files named as
// pictures (.bmp, .png, .jpg, .tif, .webp and the like, any case), sorted by
// name, or one entry with the reason it gave none.
std::vector<TPictureEntry> ExpandPictures(const std::vector<std::string>& arguments);
