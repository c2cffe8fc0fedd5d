#pragma once
// The ways a command line goes wrong, with their exit codes.
#include <stdexcept>

// Wrong arguments: the usage is shown, exit code 2.
class ECliUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value an option cannot take (or an option its neighbours exclude): exit
// code 2, said in one line with a pointer to --help, since the line names
// what to change.
class ECliValue : public ECliUsage {
 public:
  using ECliUsage::ECliUsage;
};

// Input the command cannot work with (a file, a polygon, a number): exit code 1.
class ECliInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
