#pragma once
// The 2 x 2 block mean of two picture rows of blue-green-red pixels, with
// vector instructions chosen for the running processor.
#include <cstdint>

class QImage;

// out pixel k (three bytes) := (sum of the four pixels 2k, 2k + 1 of top and
// bottom) >> 2 per channel, for k = 0 .. halfWidth - 1.
void HalveRows(const uint8_t* top, const uint8_t* bottom, int32_t halfWidth, uint8_t* out);

// The picture (24 bits per pixel) halved with HalveRows, rows 2y and 2y + 1
// making row y; an odd last row or column takes part in no block. A null
// image when either half extent is 0. Throws EOutOfMemory.
QImage HalvePicture(const QImage& picture);
