#include "platform/ControlGroup.h"

#include <fstream>

namespace {

// The group at `path` and each group above it, up to the root.
void AddWithParents(const std::string& tree, std::string path, bool unified, std::vector<TGroupFolder>& folders) {
  while (true) {
    folders.push_back({tree + path, unified});
    if (path.empty() || path == "/") return;
    path.resize(path.rfind('/'));
  }
}

}  // namespace

std::vector<TGroupFolder> ControlGroupFolders(const std::string& controller, const std::string& groupsFile,
                                              const std::string& root) {
  // Lines "0::/path" (cgroup v2) or "N:controller,...:/path" (v1).
  std::ifstream groups(groupsFile);
  std::string line;
  std::vector<TGroupFolder> folders;
  while (std::getline(groups, line)) {
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers.empty())
      AddWithParents(root, path, true, folders);
    else if (("," + controllers + ",").find("," + controller + ",") != std::string::npos)
      AddWithParents(root + "/" + controller, path, false, folders);
  }
  return folders;
}
