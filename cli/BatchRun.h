#pragma once
// Many files through one command: each on a worker of its own with reused
// memory, results written in the order given, failures reported per file.
#include <cstddef>
#include <functional>
#include <fstream>
#include <string>

#include "cli/PictureRun.h"

// What one file adds to standard output and to the table.
struct TFileOutput {
  std::string Text, Csv;
  std::string Error;  // not empty: the file failed
  std::string Notice;  // told on standard error, the file has not failed
};

// The CSV table (--csv), opened with its heading before any file runs, so
// that a wrong name costs no time. An empty path writes nothing.
class TCsvFile {
 public:
  TCsvFile(const std::string& path, const std::string& heading);
  void Write(const std::string& rows);
  void Close();

 private:
  void Check();
  std::string FPath;
  std::ofstream FStream;
};

// A CSV field of a name or unit (CellText), quoted when it holds a
// separator, a quote or a line break.
std::string CsvField(const std::string& text);

// Runs work(index, run) for index 0 .. count - 1 on `jobs` workers (0: one per
// processor this process may use, as memory allows); each worker's TPictureRun and planes serve its next file.
// In the order of the indices, writes each result's text to standard output,
// its rows to the table and its error: as a JSON line {"file", "error"} with
// json, else on standard error. Progress goes to a terminal only. Returns 1
// when any file failed, else 0. What work throws is that file's error.
int RunBatch(size_t count, int32_t jobs, bool json, TCsvFile& csv, const std::function<std::string(size_t)>& fileName,
             const std::function<TFileOutput(size_t, TPictureRun&)>& work);

// work's failure as the batch reports it.
TFileOutput CatchFailure(const std::function<TFileOutput()>& work);
