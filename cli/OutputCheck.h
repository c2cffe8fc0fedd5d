#pragma once
// The files a command writes are checked before it reads or writes anything:
// none may be one of its inputs, nor destroy a picture or measurement.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/OutputTarget.h"

// An output the command will not write: exit code 2, nothing read or written.
class ECliOutputRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TCliOutput {
  std::string Option;  // "--csv", "--save-accu" ...
  std::string Path;    // empty: not written; "-": standard output
  TFileContent Writes = TFileContent::Other;
};

// Throws ECliOutputRefused naming the option, the output and the input,
// content or other output it would destroy; a picture output also for a
// name whose extension is no picture format (a name without one is BMP).
void CheckCliOutputs(const std::vector<TCliOutput>& outputs, const std::vector<std::string>& inputs);

// Where the reports go: standard error when the table takes standard output.
std::ostream& ReportStream(bool tableOnStandardOutput);
