#include "platform/MemoryLimit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/ControlGroup.h"

namespace {

std::mutex ReservationLock;
uint64_t ReservedBytes = 0;

// The number after "key" in a "key value" file such as /proc/meminfo.
bool ReadField(const std::string& path, const std::string& key, uint64_t& value) {
  std::ifstream file(path);
  std::string name;
  while (file >> name) {
    if (name == key) return static_cast<bool>(file >> value);
    file.ignore(4096, '\n');
  }
  return false;
}

// A file holding one number; "max" (no limit) or anything else gives false.
bool ReadNumber(const std::string& path, uint64_t& value) {
  std::ifstream file(path);
  return static_cast<bool>(file >> value);
}

// What a limit leaves above the usage, the reclaimable file cache not counted.
uint64_t Headroom(const std::string& dir, const char* limitFile, const char* usageFile,
                  const char* inactiveFileKey) {
  uint64_t limit = 0, usage = 0, inactive = 0;
  if (!ReadNumber(dir + "/" + limitFile, limit)) return UINT64_MAX;
  if (!ReadNumber(dir + "/" + usageFile, usage)) usage = 0;
  if (ReadField(dir + "/memory.stat", inactiveFileKey, inactive)) usage -= std::min(usage, inactive);
  return limit > usage ? limit - usage : 0;
}

}  // namespace

uint64_t SystemAvailableMemory() {
  uint64_t kib = 0;
  if (ReadField("/proc/meminfo", "MemAvailable:", kib)) return kib * 1024;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)
                                   : UINT64_MAX;
}

uint64_t AddressSpaceHeadroom() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  uint64_t usedKib = 0;
  ReadField("/proc/self/status", "VmSize:", usedKib);
  const uint64_t used = usedKib * 1024;
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

uint64_t ControlGroupHeadroom() {
  uint64_t least = UINT64_MAX;
  for (const TGroupFolder& group : ControlGroupFolders("memory"))
    least = std::min(least, group.Unified
                                ? Headroom(group.Path, "memory.max", "memory.current", "inactive_file")
                                : Headroom(group.Path, "memory.limit_in_bytes", "memory.usage_in_bytes",
                                           "total_inactive_file"));
  return least;
}

uint64_t AvailableMemory() {
  return std::min({SystemAvailableMemory(), AddressSpaceHeadroom(), ControlGroupHeadroom()});
}

TMemoryReservation::TMemoryReservation(uint64_t bytes, uint64_t limit) : FBytes(bytes) {
  const std::lock_guard lock(ReservationLock);
  FHeld = ReservedBytes <= limit && bytes <= limit - ReservedBytes;
  if (FHeld) ReservedBytes += bytes;
}

TMemoryReservation::~TMemoryReservation() {
  if (!FHeld) return;
  const std::lock_guard lock(ReservationLock);
  ReservedBytes -= FBytes;
}

uint64_t TMemoryReservation::Reserved() {
  const std::lock_guard lock(ReservationLock);
  return ReservedBytes;
}
