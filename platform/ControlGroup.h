#pragma once
// The control groups a process belongs to, as the limits on memory and
// processors are found in them.
#include <string>
#include <vector>

struct TGroupFolder {
  std::string Path;  // the group's folder below the control group file system
  bool Unified;      // cgroup v2 ("0::/path"); else the v1 tree of the controller
};

// The folders of the process's group and of every group above it, innermost
// first, in the unified tree and in the v1 tree of `controller` ("memory",
// "cpu"). Tests pass another /proc/self/cgroup and file system root.
std::vector<TGroupFolder> ControlGroupFolders(const std::string& controller,
                                              const std::string& groupsFile = "/proc/self/cgroup",
                                              const std::string& root = "/sys/fs/cgroup");
