#include "cli/ListOptions.h"

#include <CLI/CLI.hpp>

#include "cli/CliErrors.h"

void AddListOptions(CLI::App& command, TPictureSource& source) {
  command.add_option("--files-from", source.FilesFrom, "also the pictures named in FILE, one a line ('-': standard "
                                                       "input); an empty list is no error")
      ->type_name("FILE|-");
  command.add_flag("-0,--null", source.NulSeparated, "the names of --files-from end in NUL bytes (find -print0)");
  command.add_flag("--recursive", source.Recursive, "folders stand for the picture files in their subfolders too, "
                                                    "sorted by their path");
}

bool CheckPictureList(const std::vector<std::string>& pictures, const TPictureSource& source, bool batch) {
  if (source.NulSeparated && source.FilesFrom.empty()) throw ECliUsage("-0 braucht --files-from");
  if (pictures.empty() && source.FilesFrom.empty() && !batch)
    throw ECliUsage("kein Bild angegeben: PICTURE, --files-from FILE oder --batch");
  return batch || IsBatch(pictures, source);
}
