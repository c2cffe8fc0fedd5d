#pragma once
// The palette's grid as the ball table: table row 0 is the grid's heading,
// table row k its row k - 1.
#include "measurement/BallTable.h"

class QTableWidget;

class TGridBallTable : public TBallTable {
 public:
  explicit TGridBallTable(QTableWidget& grid) : FGrid(grid) {}

  int RowCount() const override;
  void SetRowCount(int rows) override;
  // A cell outside the grid reads empty and ignores a write, as a text grid does.
  std::string Cell(int column, int row) const override;
  void SetCell(int column, int row, const std::string& text) override;

 private:
  QTableWidget& FGrid;
};
