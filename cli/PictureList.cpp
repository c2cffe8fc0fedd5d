#include "cli/PictureList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The extensions of the picture formats the program opens, in any case.
bool HasPictureExtension(const fs::path& name) {
  std::string extension = name.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  for (const char* known : {".bmp", ".dib", ".png", ".jpg", ".jpeg", ".tif", ".tiff", ".webp"})
    if (extension == known) return true;
  return false;
}

void AddFolder(const std::string& folder, std::vector<TPictureEntry>& entries) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    if (HasPictureExtension(it->path().filename()) && it->is_regular_file(typeError))
      names.push_back(it->path().filename().string());
  }
  if (error) {
    entries.push_back({folder, folder + ": the folder cannot be read (" + error.message() + ")"});
    return;
  }
  if (names.empty()) {
    entries.push_back({folder, folder + ": the folder holds no picture files (*.bmp)"});
    return;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) entries.push_back({(fs::path(folder) / name).string(), {}});
}

}  // namespace

bool IsBatch(const std::vector<std::string>& arguments) {
  return arguments.size() > 1 || std::any_of(arguments.begin(), arguments.end(), IsFolder);
}

std::vector<TPictureEntry> ExpandPictures(const std::vector<std::string>& arguments) {
  std::vector<TPictureEntry> entries;
  for (const std::string& argument : arguments) {
    if (IsFolder(argument))
      AddFolder(argument, entries);
    else
      entries.push_back({argument, {}});
  }
  return entries;
}
