#pragma once
// Leaf tissue of any colour - green, yellow, brown - against the ground:
// the ground is found first, and the leaf is whatever is not ground.
//
// The ground's light is estimated everywhere from the ground itself (the
// picture's median colour first, which the ground outweighs the leaves in,
// then a wide blur over what that calls ground), so that a light gradient
// moves nothing. Each pixel is then compared with the ground's light
// there, channel by channel: a shadow is the ground darker with its colour
// unchanged (every channel falls alike) and stays ground; tissue changes
// the channels unlike each other, or is much darker than any soft shadow.
#include <opencv2/core.hpp>

// A pixel whose channels fall alike by up to this share of the ground's
// light is ground in shadow.
inline constexpr double kShadowDepth = 0.45;
// Scores below this are never leaf, whatever the threshold says: a bare
// ground has no leaf side to split off.
inline constexpr double kMinLeafScore = 0.12;

// The ground's light per channel at every pixel of the blue-green-red picture (CV_32FC3).
cv::Mat GroundLight(const cv::Mat& picture);

// How far each pixel is from ground in its light, 0 (ground) .. 1 (scaled
// to 0 .. 255): the channels' spread about their common change, plus the
// darkening beyond kShadowDepth.
cv::Mat1b LeafScore(const cv::Mat& picture, const cv::Mat& groundLight);

