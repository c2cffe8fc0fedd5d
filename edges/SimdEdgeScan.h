#pragma once
// The byte scans of the hysteresis stage over a thinned magnitude map, with
// vector instructions chosen for the running processor. A thinned map is
// mostly 0 and its few seeds are far apart, so whole vectors are passed over
// at a time; the answers are exactly those of the byte by byte loops.
#include <cstdint>

#include "edges/Matrix.h"

// Adds to counter[v] the number of pixels of value v in columns margin ..
// Width - margin - 1, rows margin .. Height - margin - 1 of image (nothing
// when that range is empty).
void CountMagnitudes(const CTImage& image, int32_t margin, int64_t counter[256]);

// Writes to rows, in ascending order, every y < height with column[y] >=
// seed and returns how many there are. rows must hold height entries.
int32_t FindSeeds(const uint8_t* column, int32_t height, int32_t seed, int32_t* rows);

// edges[y] := column[y] >= seed ? 255 : 0 for every y < height.
void MarkSeeds(const uint8_t* column, int32_t height, int32_t seed, uint8_t* edges);
