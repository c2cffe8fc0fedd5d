#pragma once
// A picture handed between the window's thread and a worker: its pixels,
// shared until one side draws, and its canvas settings, which the commands
// read and change as part of the picture.
#include "platform/Raster.h"

// to takes from's pixels and canvas settings.
void CopyPicture(const TBitmap& from, TBitmap& to);
