#pragma once
// The two diagnostic commands of the palette, on the picture's bitmap. Both
// draw straight into the pixels with the canvas's current settings.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/Vision.h"
#include "platform/Raster.h"
#include "platform/RunObserver.h"

// "Test": draws the closed polygon through all stored vertices (red fill, blue
// outline) and "TEST123456789" at (200, 1). Returns the memo lines "X Y", one
// per vertex.
std::vector<std::string> ShowPolygon(const std::vector<TPoint>& polyPoints, TBitmap& picture);

// "Rechnen": counts the pixels whose blue, green and red bytes are all 0,
// writes the count at (200, 1), converts the picture to 32 bits per pixel and
// writes the byte texts at (200, 30). Returns the count. The observer is
// ticked once per column of the count and once per row of the texts.
int64_t CountBlackPixels(TBitmap& picture, TRunObserver& observer);
int64_t CountBlackPixels(TBitmap& picture);

// The byte texts of "Rechnen" on a 32-bit picture: row by row from the top, k
// from 0 to width - 1, the byte at 3 * k of the row is written as decimal
// text at (200, 30), each text over the one before and read back by the later
// ones. Ends with exactly the pixels of drawing every text in turn.
void DrawByteTexts(TBitmap& picture, TRunObserver& observer);
void DrawByteTexts(TBitmap& picture);
