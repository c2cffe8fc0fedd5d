#include "results/LatestRow.h"

#include <utility>

// The last rows are recognised by their texts, so rows removed or added by
// other means since are never overwritten.
bool TLatestRow::StillLast(const std::vector<TResultRow>& rows) const {
  if (FFields.empty() || rows.size() < FFields.size()) return false;
  const size_t first = rows.size() - FFields.size();
  for (size_t i = 0; i < FFields.size(); ++i)
    if (ResultFields(rows[first + i], '.') != FFields[i]) return false;
  return true;
}

void TLatestRow::Remember(const std::vector<TResultRow>& group) {
  FFields.clear();
  for (const TResultRow& row : group) FFields.push_back(ResultFields(row, '.'));
}

void TLatestRow::Put(std::vector<TResultRow>& rows, std::vector<TResultRow> group, const std::string& picturePath,
                     std::vector<std::vector<TPoint>> polygons) {
  if (StillLast(rows) && picturePath == FPicturePath) rows.resize(rows.size() - FFields.size());
  Remember(group);
  FPicturePath = picturePath;
  FPolygons = std::move(polygons);
  for (TResultRow& row : group) rows.push_back(std::move(row));
}

void TLatestRow::Forget() {
  FFields.clear();
  FPicturePath.clear();
  FPolygons.clear();
}

bool TLatestRow::Rename(std::vector<TResultRow>& rows, int32_t region, const std::vector<TPoint>& polygon,
                        const std::string& picturePath, const std::string& name) {
  if (!StillLast(rows) || picturePath != FPicturePath || region < 1 || static_cast<size_t>(region) > FPolygons.size() ||
      FPolygons[static_cast<size_t>(region) - 1] != polygon)
    return false;
  const size_t first = rows.size() - FFields.size();
  for (size_t i = first; i < rows.size(); ++i)
    if (rows[i].Region == region) {
      rows[i].Name = name;
      FFields[i - first] = ResultFields(rows[i], '.');
      return true;
    }
  return false;
}
