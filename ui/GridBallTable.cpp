#include "ui/GridBallTable.h"

#include <QTableWidget>
#include <algorithm>

#include "platform/NumberText.h"

namespace {

std::string BallTip(const TRefBall& ball) {
  if (!ball.IsBall) return "nicht akzeptiert";
  return "Mittelpunkt (" + IntToStr(ball.X) + ", " + IntToStr(ball.Y) + "), Durchmesser " +
         FormatFloat("#0.##", ball.PixelDiameter) + " Pixel";
}

}  // namespace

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
  Item(row - 1, column).setText(value);
}

QTableWidgetItem& TGridBallTable::Item(int gridRow, int column) {
  if (!FGrid.item(gridRow, column)) {
    auto* item = new QTableWidgetItem;
    // The ball numbers name the rows; only the diameters are typed.
    if (column == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    FGrid.setItem(gridRow, column, item);
  }
  return *FGrid.item(gridRow, column);
}

void TGridBallTable::DescribeBalls(const TRefBalls& balls) {
  const int rows = std::min(balls.Count(), FGrid.rowCount());
  for (int r = 0; r < rows; ++r) {
    const QString tip = QString::fromStdString(BallTip(balls[r]));
    for (int c = 0; c < FGrid.columnCount(); ++c) Item(r, c).setToolTip(tip);
  }
}
