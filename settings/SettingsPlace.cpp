#include "settings/SettingsPlace.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// A folder that is there and refuses to be written (not merely missing).
bool ReadOnlyFolder(const std::filesystem::path& folder) {
  if (access(folder.c_str(), W_OK) == 0) return false;
  return errno == EACCES || errno == EROFS || errno == EPERM;
}

}  // namespace

std::string UserConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::string(home) + "/.config" : std::string();
}

std::string SettingsFilePlace(const std::string& besideProgram) {
  if (besideProgram.empty()) return besideProgram;
  const std::filesystem::path beside(besideProgram);
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(beside, error)) || !ReadOnlyFolder(beside.parent_path()))
    return besideProgram;
  const std::string config = UserConfigFolder();
  if (config.empty()) return besideProgram;
  return config + "/korvella/" + beside.filename().string();
}

void MakeSettingsFolder(const std::string& settingsFile) {
  // Only the configuration folder is ours to make; beside the program the
  // folder is the program's own.
  const std::string config = UserConfigFolder();
  if (config.empty() || settingsFile.rfind(config + "/korvella/", 0) != 0) return;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile).parent_path(), error);
}
