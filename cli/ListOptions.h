#pragma once
// The options that give a command its pictures besides the arguments.
#include <string>
#include <vector>

#include "cli/PictureList.h"

namespace CLI {
class App;
}

// --files-from FILE|-, -0 and --recursive.
void AddListOptions(CLI::App& command, TPictureSource& source);

// Whether the results name their file (several pictures, a folder, a list or
// --batch). Neither a picture nor a list nor --batch is wrong usage; a list or
// a --batch run may be empty. Throws ECliUsage.
bool CheckPictureList(const std::vector<std::string>& pictures, const TPictureSource& source, bool batch);
