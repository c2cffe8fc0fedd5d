#include "session/DetectionPages.h"

TDetectionTargets DetectionTargets(TDetectionPages& pages, int32_t origWidth, int32_t origHeight, TBitmap* unmarked) {
  return TDetectionTargets{pages.Picture,   pages.Accu,      pages.Edge,      pages.Votes,   kChartWidth,
                           kChartHeight,    origWidth,       origHeight,      pages.EdgeImage, pages.MagImage,
                           unmarked};
}
