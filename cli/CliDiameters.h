#pragma once
// The diameters typed on the command line, as numbers into the session.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/DiameterOptions.h"
#include "session/MeasurementSession.h"

// --diameter (every) for every accepted ball, then the rows one by one, on a
// session that has taken its detection; the other balls keep the diameter
// offered. A row beyond the ball table is refused (ECliInput). Returns the
// rows given that are no accepted ball: their diameter is not used.
std::vector<int32_t> SetCliDiameters(const std::optional<std::string>& every,
                                     const std::vector<std::pair<int32_t, double>>& rows,
                                     TMeasurementSession& session);
