#pragma once
// The whole reference-ball detection on one picture.
#include <cstdint>

#include "edges/Matrix.h"
#include "imaging/Vision.h"
#include "platform/Raster.h"
#include "platform/RunObserver.h"

// Everything a run reads and writes besides its own working data. The window
// passes its picture controls' bitmaps; the command line passes its own.
struct TDetectionTargets {
  TBitmap& Picture;       // the halved picture; marks are drawn into it
  TBitmap& AccuPicture;   // the peak mask ("Accu" page)
  TBitmap& EdgePicture;   // the edge map ("Edge" page)
  TBitmap& VotePicture;   // one radius-vote chart at a time ("Votes" page)
  int32_t ChartWidth = 500;
  int32_t ChartHeight = 415;
  int32_t OrigWidth = 0;  // picture size as loaded, before halving
  int32_t OrigHeight = 0;
  CTImage& EdgeImage;     // kept allocated between runs
  CTImage& MagImage;
};

// Replaces FObjects with the matched objects (accepted ones flagged) only when
// the run completes; on any error the working data is released, FObjects is
// left as it was and the error propagates.
void DetectRefBalls(TDetectionTargets& targets, tLabelObjcts& FObjects, TRunObserver& observer);
