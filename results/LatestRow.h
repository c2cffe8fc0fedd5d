#pragma once
// "Flächenermittlung" clicked again on the same polygons (a diameter
// corrected, say) measures the same thing once more: its row is updated in
// place instead of a duplicate being added.
#include <string>
#include <vector>

#include "imaging/Vision.h"
#include "results/ResultRow.h"

class TLatestRow {
 public:
  // Appends row, or replaces the last row when that is the row put here last
  // (unchanged since) and measured the same polygons of the same picture.
  void Put(std::vector<TResultRow>& rows, TResultRow row, const std::string& picturePath,
           std::vector<std::vector<TPoint>> polygons);

 private:
  std::vector<std::string> FFields;  // the row put last, as its texts
  std::string FPicturePath;
  std::vector<std::vector<TPoint>> FPolygons;
};
