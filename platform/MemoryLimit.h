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

// Memory promised to pictures being decoded now on any thread: a decoder
// reserves what its picture will take before it starts and gives it back
// when done, so that workers side by side do not each count on the same
// free memory.
class TMemoryReservation {
 public:
  // Reserves bytes when they fit within limit beside what the others hold;
  // else nothing is reserved and Held() is false.
  TMemoryReservation(uint64_t bytes, uint64_t limit);
  ~TMemoryReservation();
  TMemoryReservation(const TMemoryReservation&) = delete;
  TMemoryReservation& operator=(const TMemoryReservation&) = delete;
  bool Held() const { return FHeld; }
  // What all reservations hold now.
  static uint64_t Reserved();

 private:
  uint64_t FBytes;
  bool FHeld;
};
