#pragma once
// The palette's grid as the ball table: table row 0 is the grid's heading,
// table row k its row k - 1.
#include "session/TableDiameters.h"

class QTableWidget;
class QTableWidgetItem;

class TGridBallTable : public TBallTable {
 public:
  explicit TGridBallTable(QTableWidget& grid) : FGrid(grid) {}

  int RowCount() const override;
  void SetRowCount(int rows) override;
  // A cell outside the grid reads empty and ignores a write, as a text grid does.
  std::string Cell(int column, int row) const override;
  void SetCell(int column, int row, const std::string& text) override;

  // Row k's tooltip: ball k's centre and pixel diameter, or "nicht
  // akzeptiert"; its number (column 0) cannot be edited.
  void DescribeBalls(const TRefBalls& balls);

 private:
  QTableWidgetItem& Item(int gridRow, int column);

  QTableWidget& FGrid;
};
