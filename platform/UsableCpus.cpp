#include "platform/UsableCpus.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>

namespace {

// One group's quota in processors: v2 "QUOTA PERIOD" or "max PERIOD", v1 two
// files, -1 for none.
std::optional<double> GroupQuota(const TGroupFolder& group) {
  double quota = 0, period = 0;
  if (group.Unified) {
    std::ifstream file(group.Path + "/cpu.max");
    if (!(file >> quota >> period)) return std::nullopt;  // "max": no limit
  } else {
    std::ifstream quotaFile(group.Path + "/cpu.cfs_quota_us"), periodFile(group.Path + "/cpu.cfs_period_us");
    if (!(quotaFile >> quota) || !(periodFile >> period)) return std::nullopt;
  }
  if (!(quota > 0) || !(period > 0)) return std::nullopt;
  return quota / period;
}

}  // namespace

unsigned AffinityCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

std::optional<double> CpuQuota(const std::vector<TGroupFolder>& groups) {
  std::optional<double> least;
  for (const TGroupFolder& group : groups)
    if (const std::optional<double> quota = GroupQuota(group); quota && (!least || *quota < *least)) least = quota;
  return least;
}

unsigned UsableCpus() {
  const unsigned affinity = AffinityCpus();
  const std::optional<double> quota = CpuQuota(ControlGroupFolders("cpu"));
  if (!quota) return affinity;
  return std::clamp(static_cast<unsigned>(std::ceil(*quota)), 1u, affinity);
}
