#pragma once
// Names of the overlay pictures of one regions command, all in one folder:
// a picture's own name where that is unique, else as many of its folders
// as tell it apart ("field-a_leaf" and "field-b_leaf" for two leaf.jpg).
#include <string>
#include <vector>

// One name per path, without folder or ".regions.png". Throws ECliInput for
// a picture given twice, whose overlays could only overwrite each other.
std::vector<std::string> OverlayNames(const std::vector<std::string>& paths);
