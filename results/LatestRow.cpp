#include "results/LatestRow.h"

#include <utility>

void TLatestRow::Put(std::vector<TResultRow>& rows, TResultRow row, const std::string& picturePath,
                     std::vector<std::vector<TPoint>> polygons) {
  // The last row is recognised by its texts, so a row removed or added by
  // other means since is never overwritten.
  const bool same = !rows.empty() && ResultFields(rows.back(), '.') == FFields && picturePath == FPicturePath &&
                    polygons == FPolygons;
  FFields = ResultFields(row, '.');
  FPicturePath = picturePath;
  FPolygons = std::move(polygons);
  if (same)
    rows.back() = std::move(row);
  else
    rows.push_back(std::move(row));
}
