#pragma once
// The 2 x 2 block mean of two picture rows of blue-green-red pixels, with
// vector instructions chosen for the running processor.
#include <cstdint>

// out pixel k (three bytes) := (sum of the four pixels 2k, 2k + 1 of top and
// bottom) >> 2 per channel, for k = 0 .. halfWidth - 1.
void HalveRows(const uint8_t* top, const uint8_t* bottom, int32_t halfWidth, uint8_t* out);
