#pragma once
// The CSV table of a command (--csv): opened with its heading before any file
// runs, so that a wrong name costs no time, and written whole. A file is
// written beside its place and renamed over it only when the command has
// run through, so an interrupted or failed run leaves the earlier table or
// none; "-" is standard output, and a pipe or device is written as it comes.
// The last column, "error", is empty for a file that ran and names why one failed.
#include <cstddef>
#include <memory>
#include <string>

#include <QFile>

class TAtomicFile;

// The --append option's help, for every command with a table.
inline constexpr const char* kAppendHelp =
    "with --csv FILE: add the rows to an existing table of the same columns (the heading only to a new one)";

// A CSV field of a name or unit (CellText), quoted when it holds a
// separator, a quote or a line break.
std::string CsvField(const std::string& text);

class TCsvFile {
 public:
  // An empty path writes nothing. With append, the rows go after those of an
  // existing table, which must have the same heading; a new table, and
  // standard output without append, start with the heading. Throws
  // ECliOutputRefused for a table of other columns, ECliInput when it cannot
  // be written.
  TCsvFile(const std::string& path, const std::string& heading, bool append = false);
  ~TCsvFile();
  // Rows of a file that ran, each ended by "\n".
  void Write(const std::string& rows);
  // The row of a file that failed: its name, empty cells, the reason.
  void WriteError(const std::string& file, const std::string& error);
  // The table is complete: renamed into its place.
  void Close();
  // The table goes to standard output, so reports must go elsewhere.
  bool ToStandardOutput() const { return FPath == "-"; }

 private:
  void Open(bool append);
  void CopyEarlierRows();
  void Put(const std::string& text);
  void Check(bool ok);
  std::string FPath, FHeading;
  size_t FColumns = 0;
  std::unique_ptr<TAtomicFile> FAtomic;
  QFile FStream;        // standard output, a pipe or a device
  QFile* FOut = nullptr;
};

// Each row of a file that ran with its empty "error" cell added: rows ended
// by "\n", line breaks inside quoted cells left alone.
std::string WithEmptyErrorCells(const std::string& rows);
