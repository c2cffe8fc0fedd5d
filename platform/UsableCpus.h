#pragma once
// How many processors this process may keep busy.
#include <optional>
#include <string>
#include <vector>

#include "platform/ControlGroup.h"

// The processors of its affinity mask (taskset, a batch system's binding),
// bounded by the CPU quota of its control group rounded up; at least 1.
unsigned UsableCpus();

// The parts, for tests: the affinity mask's processors (the machine's count
// when it cannot be read), and the least quota of the groups in processors
// (cpu.max of cgroup v2, cpu.cfs_quota_us / cpu.cfs_period_us of v1), none
// when no group limits it.
unsigned AffinityCpus();
std::optional<double> CpuQuota(const std::vector<TGroupFolder>& groups);
