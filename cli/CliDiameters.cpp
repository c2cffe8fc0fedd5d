#include "cli/CliDiameters.h"

#include "cli/CliErrors.h"

std::vector<int32_t> SetCliDiameters(const std::optional<std::string>& every,
                                     const std::vector<std::pair<int32_t, double>>& rows,
                                     TMeasurementSession& session) {
  if (every) session.SetEveryDiameter(ReadDiameter(*every));
  const int count = session.Balls() ? session.Balls()->Count() : 0;
  std::vector<int32_t> unused;
  for (const auto& [row, diameter] : rows) {
    CheckTableRow(row, count);
    if (!(*session.Balls())[row - 1].IsBall) unused.push_back(row);
    session.SetDiameter(row - 1, diameter);
  }
  return unused;
}
