#pragma once
// The pictures a detection run draws into and the edge images it keeps
// between runs, and the one place the run's targets are built from them.
#include <cstdint>

#include "detection/DetectRefBalls.h"
#include "edges/Matrix.h"
#include "platform/Raster.h"

struct TDetectionPages {
  TBitmap Picture;  // the halved picture, marked by the run
  TBitmap Accu, Edge, Votes;
  CTImage EdgeImage, MagImage;
};

// The run's targets on pages for a picture of origWidth x origHeight as
// loaded; unmarked: the picture the run reads when it is not pages.Picture
// (null: pages.Picture itself). Everything is drawn; draw narrows it.
TDetectionTargets DetectionTargets(TDetectionPages& pages, int32_t origWidth, int32_t origHeight,
                                   TBitmap* unmarked = nullptr);
