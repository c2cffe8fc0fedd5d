#pragma once
// The results rows of the measurement being made: each later area command
// on it (a diameter corrected, a region added or taken out) replaces its rows
// instead of adding copies, and a measurement without regions has none.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/Vision.h"
#include "results/ResultRow.h"

class TLatestRow {
 public:
  // Appends the rows of an area command, or replaces the last rows when they
  // are the rows put here last (unchanged since) for the same picture and no
  // new measurement began since. An empty group takes those rows out.
  // polygons: the regions the group measured, in their order.
  void Put(std::vector<TResultRow>& rows, std::vector<TResultRow> group, const std::string& picturePath,
           std::vector<std::vector<TPoint>> polygons);
  // A new measurement begins (a picture or a measurement opened): its rows
  // are added after the ones put so far.
  void Forget();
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
