#include "cli/PictureList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "cli/CliErrors.h"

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

// The picture files' names below the folder (relative to it), and whether it
// holds subfolders; false when the folder cannot be read.
template <typename TIterator>
bool FolderNames(const std::string& folder, std::vector<std::string>& names, bool& subfolders,
                 std::error_code& error) {
  for (TIterator it(folder, fs::directory_options::skip_permission_denied, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code typeError;
    if (it->is_directory(typeError)) subfolders = true;
    if (HasPictureExtension(it->path().filename()) && it->is_regular_file(typeError))
      names.push_back(it->path().lexically_relative(folder).string());
  }
  return !error;
}

void AddFolder(const std::string& folder, bool recursive, std::vector<TPictureEntry>& entries) {
  std::vector<std::string> names;
  bool subfolders = false;
  std::error_code error;
  const bool read = recursive ? FolderNames<fs::recursive_directory_iterator>(folder, names, subfolders, error)
                              : FolderNames<fs::directory_iterator>(folder, names, subfolders, error);
  if (!read) {
    entries.push_back({folder, folder + ": Der Ordner kann nicht gelesen werden (" + error.message() + ")"});
    return;
  }
  if (names.empty()) {
    entries.push_back({folder, folder + ": Der Ordner enthält keine Bilddateien (BMP, PNG, JPEG, TIFF, WebP)" +
                                   (subfolders && !recursive ? "; seine Unterordner liest erst --recursive" : "")});
    return;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) entries.push_back({(fs::path(folder) / name).string(), {}});
}

std::string ReadList(const std::string& path) {
  if (path == "-") return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  std::ifstream file(path, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>{});
  if (!file.is_open() || file.bad()) throw ECliInput(path + ": Die Namensliste kann nicht gelesen werden");
  return text;
}

}  // namespace

bool IsBatch(const std::vector<std::string>& arguments, const TPictureSource& source) {
  return arguments.size() > 1 || !source.FilesFrom.empty() || std::any_of(arguments.begin(), arguments.end(), IsFolder);
}

std::vector<std::string> SplitNameList(const std::string& text, bool nulSeparated) {
  std::vector<std::string> names;
  const char end = nulSeparated ? '\0' : '\n';
  size_t begin = 0;
  while (begin < text.size()) {
    size_t stop = text.find(end, begin);
    if (stop == std::string::npos) stop = text.size();
    if (stop > begin) names.push_back(text.substr(begin, stop - begin));
    begin = stop + 1;
  }
  return names;
}

std::vector<TPictureEntry> ExpandPictures(const std::vector<std::string>& arguments, const TPictureSource& source) {
  std::vector<std::string> names = arguments;
  if (!source.FilesFrom.empty()) {
    const std::vector<std::string> listed = SplitNameList(ReadList(source.FilesFrom), source.NulSeparated);
    names.insert(names.end(), listed.begin(), listed.end());
  }
  std::vector<TPictureEntry> entries;
  for (const std::string& name : names) {
    if (IsFolder(name))
      AddFolder(name, source.Recursive, entries);
    else
      entries.push_back({name, {}});
  }
  return entries;
}
