#pragma once
// Many files through one command: each on a worker of its own with reused
// memory, results written in the order given, failures reported per file.
#include <cstddef>
#include <functional>
#include <string>

#include "cli/CsvOutput.h"
#include "cli/PictureRun.h"

// What one file adds to standard output and to the table.
struct TFileOutput {
  std::string Text, Csv;
  std::string Error;  // not empty: the file failed (in JSON, its own Text, when it has one, carries the error)
  std::string Notice;  // told on standard error, the file has not failed
};

// Runs work(index, run) for index 0 .. count - 1 on `jobs` workers (0: one per
// processor this process may use, as memory allows); each worker's TPictureRun and planes serve its next file.
// In the order of the indices, writes each result's text to standard output,
// its rows to the table and its error: as a JSON line {"file", "error"} with
// json, else on standard error, and as the table's error row. The texts go
// to standard error instead when the table takes standard output. Progress goes to a terminal only. Returns 1
// when any file failed, else 0. What work throws is that file's error.
int RunBatch(size_t count, int32_t jobs, bool json, TCsvFile& csv, const std::function<std::string(size_t)>& fileName,
             const std::function<TFileOutput(size_t, TPictureRun&)>& work);

// work's failure as the batch reports it.
TFileOutput CatchFailure(const std::function<TFileOutput()>& work);
