#pragma once
// The byte by byte Hysteresis and AutoThresholds, the reference the vector
// scans of the fast ones are proven against: same results, same ticks.
#include <cstdint>

#include "edges/Matrix.h"
#include "platform/RunObserver.h"

void PlainHysteresis(int32_t seed, int32_t follow, CTImage& edges, const CTImage& magnitudes,
                     TRunObserver& observer);
void PlainAutoThresholds(const CTImage& image, int32_t& seed, int32_t& follow);
