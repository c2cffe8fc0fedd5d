#pragma once
// "12/40 pictures, 1.9/s, 15 s left" on one line of standard error, redrawn
// in place, and only when standard error is a terminal: files and pipes
// receive nothing of it.
#include <chrono>
#include <cstddef>
#include <string>

class TProgress {
 public:
  explicit TProgress(size_t total);
  ~TProgress();
  void Show(size_t done);
  // Removes the line before anything else is written to the terminal.
  void Clear();

 private:
  size_t FTotal;
  bool FEnabled;
  bool FShown = false;
  std::chrono::steady_clock::time_point FStart;
};

// The line's text; rate and time left once a picture is done.
std::string ProgressText(size_t done, size_t total, double seconds);
