#pragma once
// The rim fit as first written, each shape's Gaussian tails and density
// evaluated afresh for every sample and every place tried, every ray's fine
// points encoded for it alone: the reference whose accuracy the fast fit
// keeps.
#include <vector>

#include "camera/RimProfile.h"

TRimFit PlainFitRim(const std::vector<double>& light, double step, double guess, double radius, double gamma,
                    double blur = 0);
