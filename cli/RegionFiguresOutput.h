#pragma once
// korvella-cli regions: each region's size, shape, holes and colour as JSON
// fields and table columns, after the ones the command always had.
#include <string>

#include "json/JsonText.h"
#include "session/FoundRegions.h"

// length, width, feret_min, convex_area, solidity, circularity,
// aspect_ratio, holes_area, holes_percent, mean_rgb, green_index; with the
// perspective model the corrected ones (null beyond the horizon) and the
// region's uncertainty.
// With lesions: their count, area, share and outlines.
void AddFiguresJson(TJson& json, const TRegionOutline& region, const TRegionFigures& figures, bool perspective,
                    bool lesions);

// ",length,width,...": the columns' names, each with its leading comma.
std::string FiguresCsvHeading(bool perspective, bool lesions);
// The row's cells for those columns, each with its leading comma.
std::string FiguresCsvCells(const TRegionOutline& region, const TRegionFigures& figures, bool perspective,
                            bool lesions);
