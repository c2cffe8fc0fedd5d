#pragma once
// The list "Flächen": one row per closed polygon of the shown picture with
// its number, its name (editable; "Fläche N" until one is typed), area,
// perspective-corrected area, perimeter, length, width, solidity and
// circularity. Above it the tolerance of the
// outline tool. Selecting a row highlights the region in the picture; Del
// takes it out.
#include <QDockWidget>
#include <string>
#include <vector>

#include "session/FoundRegions.h"
#include "session/RegionResults.h"

class QAction;
class QLabel;
class QSpinBox;
class QTableWidget;

class TRegionsDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit TRegionsDock(QWidget* parent);

  QTableWidget* Table = nullptr;
  QSpinBox* Tolerance = nullptr;      // "Toleranz" of "Umriss automatisch"
  QAction* DeleteAction = nullptr;    // "Fläche löschen", Del while the list has the focus
  QLabel* LengthLabel = nullptr;      // the last "Strecke"

  // The rows of regions; figures only when computed (after the area
  // command), else the names alone.
  // shapes: per region its size and shape, or empty.
  void Show(const std::vector<TRegionResult>& regions, bool computed, const std::string& unit,
            const std::vector<TShapeFigures>& shapes = {});
  // The selected row's region, -1 for none.
  int SelectedRegion() const;

 signals:
  void regionSelected(int region);
  void nameEdited(int region, const QString& name);
  void deleteRequested(int region);

 private:
  void CellChanged(int row, int column);
  bool FFilling = false;  // rows being written, not typed
};
