#pragma once
// What the benchmark programs share: Qt without a display unless one is
// there, counts from the command line, and the process's CPU time, which
// counts every thread of a run and keeps the figures steady on a machine
// shared with other work.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>

// Qt's offscreen platform unless a display or a platform is chosen; call
// before the application is made.
inline void UseOffscreenUnlessDisplayed() {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// argv[index] as a count of at least least; fallback when it is not given.
inline int CountArgument(int argc, char** argv, int index, int fallback, int least = 1) {
  return argc > index ? std::max(least, std::atoi(argv[index])) : fallback;
}

inline double ProcessCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return 1e9 * static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec);
}

// Processor seconds (user + system) of all finished child processes so far.
inline double ChildCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
