// The processors a process may use: its affinity mask and the CPU quota of
// its control groups, read from a file system laid out as the kernel does.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "platform/ControlGroup.h"
#include "platform/UsableCpus.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

}  // namespace

// The least quota of the group and every group above it, in either tree.
TEST(UsableCpus, QuotaOfTheGroupsInBothTrees) {
  struct Case {
    const char* name;
    const char* groups;  // the /proc/self/cgroup text
    std::vector<std::pair<std::string, std::string>> files;
    std::optional<double> quota;
  };
  const Case cases[] = {
      {"v2 unlimited", "0::/job/task\n", {{"job/task/cpu.max", "max 100000\n"}}, std::nullopt},
      {"v2 one and a half", "0::/job/task\n", {{"job/task/cpu.max", "150000 100000\n"}}, 1.5},
      {"v2 parent limits", "0::/job/task\n",
       {{"job/task/cpu.max", "400000 100000\n"}, {"job/cpu.max", "200000 100000\n"}}, 2.0},
      {"v1 quota", "4:cpu,cpuacct:/slurm/job\n3:memory:/slurm/job\n",
       {{"cpu/slurm/job/cpu.cfs_quota_us", "300000\n"}, {"cpu/slurm/job/cpu.cfs_period_us", "100000\n"}}, 3.0},
      {"v1 none", "4:cpu,cpuacct:/slurm/job\n",
       {{"cpu/slurm/job/cpu.cfs_quota_us", "-1\n"}, {"cpu/slurm/job/cpu.cfs_period_us", "100000\n"}}, std::nullopt},
      {"v1 memory only", "3:memory:/slurm/job\n", {}, std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = TestTempDir() + "/cgroup-" + std::to_string(n++);
    std::filesystem::remove_all(root);
    WriteFile(root + "/proc-cgroup", c.groups);
    for (const auto& [path, text] : c.files) WriteFile(root + "/fs/" + path, text);
    EXPECT_EQ(CpuQuota(ControlGroupFolders("cpu", root + "/proc-cgroup", root + "/fs")), c.quota);
  }
}

// taskset -c 0 leaves one processor, whatever the machine has.
TEST(UsableCpus, AffinityMaskBoundsTheCount) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &saved)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(AffinityCpus(), 1u);
  EXPECT_EQ(UsableCpus(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(AffinityCpus(), static_cast<unsigned>(CPU_COUNT(&saved)));
  EXPECT_GE(UsableCpus(), 1u);
}
