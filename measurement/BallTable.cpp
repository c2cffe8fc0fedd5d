#include "measurement/BallTable.h"

#include <algorithm>

#include "platform/Errors.h"
#include "platform/NumberText.h"

std::vector<std::string> TBallTable::Column(int column) const {
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(std::max(RowCount(), 0)));
  for (int row = 0; row < RowCount(); ++row) texts.push_back(Cell(column, row));
  return texts;
}

void TTextTable::SetRowCount(int rows) {
  FRows.resize(static_cast<size_t>(std::max(rows, 0)), std::vector<std::string>(kColumns));
}

std::string TTextTable::Cell(int column, int row) const {
  if (column < 0 || column >= kColumns || row < 0 || row >= RowCount()) return std::string();
  return FRows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void TTextTable::SetCell(int column, int row, const std::string& text) {
  if (row < 0 || row >= RowCount()) throw EListError(row);
  if (column < 0 || column >= kColumns) throw EListError(column);
  FRows[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
}

void FillBallGrid(const TRefBalls& balls, TBallTable& table, double defaultDiameter) {
  const std::string diameter = FloatToStr(defaultDiameter);
  table.SetRowCount(balls.Count() + 1);
  for (int i = 0; i < balls.Count(); ++i) {
    table.SetCell(0, i + 1, IntToStr(i + 1));
    if (balls[i].IsBall) table.SetCell(1, i + 1, diameter);
  }
}
