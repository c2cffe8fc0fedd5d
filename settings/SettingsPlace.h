#pragma once
// Where the settings file lies.
#include <string>

// Beside the program file when the file is there or the program's folder
// can be written (a build folder, a copy of its own); else, for a program
// installed to a folder its user cannot write (/usr/bin), the same name in
// $XDG_CONFIG_HOME/korvella/ (~/.config/korvella/ when that is not set).
// Empty `besideProgram` stays empty.
std::string SettingsFilePlace(const std::string& besideProgram);

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty
// when neither is known.
std::string UserConfigFolder();

// The configuration folder made before the settings file is first written
// there; a folder beside the program is never made.
void MakeSettingsFolder(const std::string& settingsFile);
