#include "ui/GridBallTable.h"

#include <QTableWidget>
#include <algorithm>

int TGridBallTable::RowCount() const { return FGrid.rowCount() + 1; }

void TGridBallTable::SetRowCount(int rows) { FGrid.setRowCount(std::max(rows - 1, 0)); }

std::string TGridBallTable::Cell(int column, int row) const {
  if (column < 0 || column >= FGrid.columnCount() || row < 0 || row >= RowCount()) return {};
  const QTableWidgetItem* item =
      row == 0 ? FGrid.horizontalHeaderItem(column) : FGrid.item(row - 1, column);
  return item ? item->text().toStdString() : std::string();
}

void TGridBallTable::SetCell(int column, int row, const std::string& text) {
  if (column < 0 || column >= FGrid.columnCount() || row < 0 || row >= RowCount()) return;
  const QString value = QString::fromStdString(text);
  if (row == 0) {
    FGrid.setHorizontalHeaderItem(column, new QTableWidgetItem(value));
    return;
  }
  if (QTableWidgetItem* item = FGrid.item(row - 1, column))
    item->setText(value);
  else
    FGrid.setItem(row - 1, column, new QTableWidgetItem(value));
}
