#include "ui/RegionsDock.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/NumberText.h"
#include "session/FoundRegions.h"

namespace {

enum TColumn { kColumnNumber, kColumnName, kColumnArea, kColumnCorrected, kColumnPerimeter, kColumnLength, kColumnWidth, kColumnSolidity, kColumnCircularity, kColumnCount };

QTableWidgetItem* FixedItem(const std::string& text) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

TRegionsDock::TRegionsDock(QWidget* parent) : QDockWidget(QStringLiteral("Flächen"), parent) {
  setObjectName(QStringLiteral("Flächen"));
  auto* content = new QWidget(this);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* toleranceRow = new QHBoxLayout;
  toleranceRow->addWidget(new QLabel(QStringLiteral("Toleranz (Umriss automatisch):"), content));
  Tolerance = new QSpinBox(content);
  Tolerance->setRange(1, 255);
  Tolerance->setValue(kMinTolerance);
  toleranceRow->addWidget(Tolerance);
  toleranceRow->addStretch();
  layout->addLayout(toleranceRow);
  LengthLabel = new QLabel(content);
  LengthLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(LengthLabel);

  Table = new QTableWidget(0, kColumnCount, content);
  Table->setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Name"), QStringLiteral("Fläche"),
                                    QStringLiteral("Perspektivisch"), QStringLiteral("Umfang"), QStringLiteral("Länge"),
                                    QStringLiteral("Breite"), QStringLiteral("Solidität"), QStringLiteral("Rundheit")});
  Table->verticalHeader()->hide();
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  Table->horizontalHeader()->setStretchLastSection(true);
  Table->setContextMenuPolicy(Qt::ActionsContextMenu);
  layout->addWidget(Table);
  setWidget(content);

  DeleteAction = new QAction(QStringLiteral("Fläche löschen"), Table);
  DeleteAction->setShortcut(QKeySequence::Delete);
  DeleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  Table->addAction(DeleteAction);
  connect(DeleteAction, &QAction::triggered, this, [this] {
    if (SelectedRegion() >= 0) emit deleteRequested(SelectedRegion());
  });
  connect(Table, &QTableWidget::itemSelectionChanged, this, [this] { emit regionSelected(SelectedRegion()); });
  connect(Table, &QTableWidget::cellChanged, this, &TRegionsDock::CellChanged);
}

void TRegionsDock::Show(const std::vector<TRegionResult>& regions, bool computed, const std::string& unit,
                        const std::vector<TShapeFigures>& shapes) {
  FFilling = true;
  const int selected = SelectedRegion();
  Table->setRowCount(static_cast<int>(regions.size()));
  for (size_t k = 0; k < regions.size(); ++k) {
    const TRegionResult& r = regions[k];
    const int row = static_cast<int>(k);
    Table->setItem(row, kColumnNumber, FixedItem(std::to_string(r.Number)));
    Table->setItem(row, kColumnName, new QTableWidgetItem(QString::fromStdString(r.ShownName())));
    Table->setItem(row, kColumnArea, FixedItem(computed ? FormatFloat("#0.0000", r.Area) + " q" + unit : "–"));
    Table->setItem(row, kColumnCorrected,
                   FixedItem(computed && r.Corrected ? FormatFloat("#0.0", r.CorrectedArea) + " q" + unit : "–"));
    Table->setItem(row, kColumnPerimeter, FixedItem(computed ? FormatFloat("#0.00", r.Perimeter) + " " + unit : "–"));
    const TShapeFigures* shape = computed && k < shapes.size() ? &shapes[k] : nullptr;
    Table->setItem(row, kColumnLength, FixedItem(shape ? FormatFloat("#0.00", shape->Length) + " " + unit : "–"));
    Table->setItem(row, kColumnWidth, FixedItem(shape ? FormatFloat("#0.00", shape->Width) + " " + unit : "–"));
    Table->setItem(row, kColumnSolidity, FixedItem(shape ? FormatFloat("#0.000", shape->Solidity) : "–"));
    Table->setItem(row, kColumnCircularity, FixedItem(shape ? FormatFloat("#0.000", shape->Circularity) : "–"));
  }
  Table->resizeColumnsToContents();
  if (selected >= 0 && selected < Table->rowCount()) Table->selectRow(selected);
  FFilling = false;
}

int TRegionsDock::SelectedRegion() const {
  const QList<QTableWidgetSelectionRange> ranges = Table->selectedRanges();
  return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void TRegionsDock::CellChanged(int row, int column) {
  if (FFilling || column != kColumnName) return;
  emit nameEdited(row, Table->item(row, column)->text().trimmed());
}
