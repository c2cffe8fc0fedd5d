#pragma once
// The two ways a command line goes wrong, with their exit codes.
#include <stdexcept>

// Wrong arguments: the usage is shown, exit code 2.
class ECliUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Input the command cannot work with (a file, a polygon, a number): exit code 1.
class ECliInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
