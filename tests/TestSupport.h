#pragma once
// Shared helpers of the test programs.
#include <string>

// Folder for this test program's files, emptied at start.
std::string TestTempDir();
