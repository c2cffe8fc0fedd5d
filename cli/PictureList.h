#pragma once
// The pictures a command runs on: files as given, folders as the picture
// files inside them, and the names of a list file.
#include <string>
#include <vector>

struct TPictureEntry {
  std::string Path;
  std::string Error;  // not empty: a folder that gave no picture, reported in its place
};

// Where names come from besides the arguments.
struct TPictureSource {
  std::string FilesFrom;       // --files-from: a file of names, "-" standard input; empty: none
  bool NulSeparated = false;   // -0: the names end in NUL bytes, not line breaks
  bool Recursive = false;      // --recursive: folders' subfolders too
};

// More than one argument, any folder or a list of names: every result names
// its file.
bool IsBatch(const std::vector<std::string>& arguments, const TPictureSource& source = {});

// Each argument in order, then the list's names; a folder becomes its
// regular files named as pictures (.bmp, .png, .jpg, .tif, .webp and the
// like, any case), sorted by name (with --recursive by their path below
// it), or one entry with the reason it gave none. Throws ECliInput when the
// list cannot be read.
std::vector<TPictureEntry> ExpandPictures(const std::vector<std::string>& arguments,
                                          const TPictureSource& source = {});

// The names of a list: one a line (empty lines skipped), or NUL-separated.
std::vector<std::string> SplitNameList(const std::string& text, bool nulSeparated);
