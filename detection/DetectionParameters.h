#pragma once
// The numbers the ball detection is tuned with, in one place for the run,
// its vector kernels and the command line's reports. Changing one changes
// every detection result.
#include <cstdint>

#include "edges/SimdThinning.h"

// Centre votes: a pixel whose gradient magnitude exceeds VoteMagnitude casts
// VoteReach + 1 votes, from itself up to VoteReach pixels along the gradient;
// a vote landing closer than VoteMargin to the picture's edge is dropped.
constexpr int32_t VoteMagnitude = 200;
constexpr int32_t VoteReach = 20;
constexpr int32_t VoteMargin = 2;

// Peak extraction: vote clusters above MinPeak, flooded down to PeakLevel,
// PeakPasses passes after the first.
constexpr int32_t MinPeak = 40;
constexpr int32_t PeakLevel = 20;
constexpr int32_t PeakPasses = 10;

// The Sobel planes are brought to the scale the edge thresholds were made
// for: divided by GradientDivisor, their magnitude times MagnitudeFactor. A
// pixel whose scaled gradients are both below FlatGradient is never an edge.
constexpr double GradientDivisor = 20;
constexpr double MagnitudeFactor = 20;
constexpr double FlatGradient = 0.01;
constexpr TGradientScale DetectionGradientScale{GradientDivisor, MagnitudeFactor, FlatGradient};

// Hysteresis: a seed threshold below the follow threshold asks for the
// automatic seed level.
constexpr int32_t SeedThreshold = 1;
constexpr int32_t FollowThreshold = 60;

// Radius votes: RadiusBins bins of RadiusBinWidth pixels; the two pixels of
// a voting pair lie less than RadiusTolerance apart in their distance from
// the centre.
constexpr int32_t RadiusBins = 200;
constexpr int32_t RadiusBinWidth = 10;
constexpr double RadiusTolerance = 5.0;

// Acceptance: more than MinBallVotes votes in one of the bins BallBinFrom ..
// BallBinTo and a spread of all votes narrower than MaxBallWidth.
constexpr int32_t BallBinFrom = 3;
constexpr int32_t BallBinTo = 16;
constexpr int32_t MinBallVotes = 14;
constexpr int32_t MaxBallWidth = 45;
