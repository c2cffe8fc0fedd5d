#pragma once
// "Flächenermittlung" clicked again on the same polygons (a diameter
// corrected, say) measures the same thing once more: its rows are updated in
// place instead of duplicates being added.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/Vision.h"
#include "results/ResultRow.h"

class TLatestRow {
 public:
  // Appends the rows of an area command, or replaces the last rows when they
  // are the rows put here last (unchanged since) and measured the same
  // polygons of the same picture.
  void Put(std::vector<TResultRow>& rows, std::vector<TResultRow> group, const std::string& picturePath,
           std::vector<std::vector<TPoint>> polygons);
  // A region renamed: its row among the rows put last takes the name, when
  // they are still the last rows and the region (1, 2, ...) is the polygon
  // they measured under that number. True when a row changed.
  bool Rename(std::vector<TResultRow>& rows, int32_t region, const std::vector<TPoint>& polygon,
              const std::string& picturePath, const std::string& name);

 private:
  bool StillLast(const std::vector<TResultRow>& rows) const;
  void Remember(const std::vector<TResultRow>& group);

  std::vector<std::vector<std::string>> FFields;  // the rows put last, as their texts
  std::string FPicturePath;
  std::vector<std::vector<TPoint>> FPolygons;
};
