#pragma once
// What the benchmark programs share: Qt without a display unless one is
// there, counts from the command line, and the process's CPU time, which
// counts every thread of a run and keeps the figures steady on a machine
// shared with other work.
#include <QDir>
#include <QString>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Qt's offscreen platform unless a display or a platform is chosen; call
// before the application is made.
inline void UseOffscreenUnlessDisplayed() {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// argv[index] as a count of at least least; fallback when it is not given.
inline int CountArgument(int argc, char** argv, int index, int fallback, int least = 1) {
  return argc > index ? std::max(least, std::atoi(argv[index])) : fallback;
}

// The folder the benchmark keeps its photos in: argv[index], else one in
// the system's temporary folder; made when missing.
inline QString PhotoFolder(int argc, char** argv, int index) {
  const QString folder = argc > index ? QString(argv[index]) : QDir::temp().filePath("korvella-bench");
  QDir().mkpath(folder);
  return folder;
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

// One whole process of a program: its CPU time (user + system), page faults
// and whether it ended well.
struct TProcessRun {
  double CpuMs = 0;
  long PageFaults = 0;
  long PeakKilobytes = 0;  // largest resident set
  bool Ok = false;
};

// Runs the program with the arguments, its output thrown away.
inline TProcessRun RunProcess(const std::string& program, const std::vector<std::string>& arguments) {
  TProcessRun result;
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);  // the child must not write our buffered lines again
  const pid_t child = fork();
  if (child == 0) {
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return result;
  result.CpuMs = 1e3 * static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 1e-3 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  result.PageFaults = usage.ru_minflt + usage.ru_majflt;
  result.PeakKilobytes = usage.ru_maxrss;
  result.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// The processes sorted by CPU time; false when one failed.
inline bool SortedRuns(std::vector<TProcessRun>& runs) {
  std::sort(runs.begin(), runs.end(), [](const TProcessRun& a, const TProcessRun& b) { return a.CpuMs < b.CpuMs; });
  return std::all_of(runs.begin(), runs.end(), [](const TProcessRun& r) { return r.Ok; });
}
