#pragma once
// The results table "Ergebnisse": per successful area command a row per
// region and the total row, shown in a dock of the main window. Ctrl+C in the table copies the selected rows
// (all rows when none is selected) tab-separated with the headings, so they
// paste into a spreadsheet.
#include <QDockWidget>
#include <vector>

#include "results/ResultRow.h"

class QAction;
class QTableWidget;

class TResultsDock : public QDockWidget {
  Q_OBJECT

 public:
  // Shows rows, which the main window owns and appends to.
  TResultsDock(const std::vector<TResultRow>& rows, QWidget* parent);

  QTableWidget* Table = nullptr;
  QAction* CopyAction = nullptr;  // "Kopieren", Ctrl+C while the table has the focus

  // Takes the rows as they are now.
  void Refresh();
  // The rows Ctrl+C copies.
  std::vector<TResultRow> RowsToCopy() const;
  // The selected rows' indices, ascending.
  std::vector<size_t> SelectedRows() const;

 public slots:
  void CopyRows();

 private:
  const std::vector<TResultRow>& FRows;
};
