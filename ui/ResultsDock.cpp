#include "ui/ResultsDock.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <set>

#include "platform/NumberText.h"
#include "results/ResultsFile.h"

namespace {

QStringList Texts(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list << QString::fromStdString(text);
  return list;
}

}  // namespace

TResultsDock::TResultsDock(const std::vector<TResultRow>& rows, QWidget* parent)
    : QDockWidget(QStringLiteral("Ergebnisse"), parent), FRows(rows) {
  setObjectName(QStringLiteral("Ergebnisse"));
  const QStringList headings = Texts(ResultHeadings());
  Table = new QTableWidget(0, static_cast<int>(headings.size()), this);
  Table->setHorizontalHeaderLabels(headings);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Table->verticalHeader()->hide();
  Table->horizontalHeader()->setStretchLastSection(true);
  Table->setContextMenuPolicy(Qt::ActionsContextMenu);
  setWidget(Table);

  CopyAction = new QAction(QStringLiteral("Kopieren"), Table);
  CopyAction->setShortcut(QKeySequence::Copy);
  CopyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(CopyAction, &QAction::triggered, this, &TResultsDock::CopyRows);
  Table->addAction(CopyAction);
}

void TResultsDock::Refresh() {
  Table->setRowCount(static_cast<int>(FRows.size()));
  for (size_t r = 0; r < FRows.size(); ++r) {
    const QStringList fields = Texts(ResultFields(FRows[r], DecimalSeparator()));
    for (int c = 0; c < fields.size(); ++c) {
      auto* item = new QTableWidgetItem(fields[c]);
      item->setToolTip(fields[c]);
      Table->setItem(static_cast<int>(r), c, item);
    }
  }
  Table->resizeColumnsToContents();
  if (!FRows.empty()) Table->scrollToBottom();
}

std::vector<size_t> TResultsDock::SelectedRows() const {
  std::set<size_t> selected;
  for (const QModelIndex& index : Table->selectionModel()->selectedRows())
    if (index.row() >= 0 && static_cast<size_t>(index.row()) < FRows.size()) selected.insert(static_cast<size_t>(index.row()));
  return {selected.begin(), selected.end()};
}

std::vector<TResultRow> TResultsDock::RowsToCopy() const {
  const std::vector<size_t> selected = SelectedRows();
  if (selected.empty()) return FRows;
  std::vector<TResultRow> rows;
  for (const size_t row : selected) rows.push_back(FRows[row]);
  return rows;
}

void TResultsDock::CopyRows() {
  QGuiApplication::clipboard()->setText(QString::fromStdString(ResultsTabText(RowsToCopy())));
}
