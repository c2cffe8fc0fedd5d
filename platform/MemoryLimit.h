#pragma once
// How much more memory this process can take: the least of the memory the
// system has available, what the address-space limit (RLIMIT_AS) leaves and
// what the memory limit of the process's control group (memory.max, or
// memory.limit_in_bytes of cgroup v1, at every level) leaves.
#include <cstdint>

uint64_t AvailableMemory();

// The parts, for tests and messages; UINT64_MAX where there is no limit.
uint64_t SystemAvailableMemory();
uint64_t AddressSpaceHeadroom();
uint64_t ControlGroupHeadroom();
