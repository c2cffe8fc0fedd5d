#pragma once
#include <chrono>
#include <cstdint>

// Milliseconds on a steady clock, for the detection run's timing line.
inline uint32_t GetTickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
