#pragma once
// The ball table: two columns of texts, row 0 the headings, row k the ball
// of label k. The palette's grid implements it on screen; TTextTable is the
// plain one for the command line and tests.
#include <string>
#include <vector>

#include "measurement/RefBalls.h"

class TBallTable {
 public:
  virtual ~TBallTable() = default;
  virtual int RowCount() const = 0;
  // Rows beyond the new count are dropped; new rows are empty.
  virtual void SetRowCount(int rows) = 0;
  // Empty outside the table.
  virtual std::string Cell(int column, int row) const = 0;
  virtual void SetCell(int column, int row, const std::string& text) = 0;
  // The column's texts indexed by row.
  std::vector<std::string> Column(int column) const;
};

class TTextTable : public TBallTable {
 public:
  TTextTable() = default;  // heading row and one empty row, as the grid starts
  int RowCount() const override { return static_cast<int>(FRows.size()); }
  void SetRowCount(int rows) override;
  std::string Cell(int column, int row) const override;
  // Throws EListError for a cell outside the table.
  void SetCell(int column, int row, const std::string& text) override;

 private:
  static constexpr int kColumns = 2;
  std::vector<std::vector<std::string>> FRows{2, std::vector<std::string>(kColumns)};
};

// Row count = entries + 1; column 0 of row i + 1 gets i + 1, column 1 the
// diameter offered (the "BallDiameter" setting) for accepted balls only;
// column 1 of other rows keeps its text.
void FillBallGrid(const TRefBalls& balls, TBallTable& table, double defaultDiameter);
