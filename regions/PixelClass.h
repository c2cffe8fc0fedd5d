#pragma once
// Which pixels can make up a region: leaf green by its colour ratios, leaf
// tissue of any colour as what is not ground (LeafClass.h), or the dark or
// the bright side of an automatic grey threshold.
#include <optional>
#include <opencv2/core.hpp>
#include <string>

enum class TRegionClass { Green, Dark, Bright, Auto, Leaf };

// "green", "dark", "bright", "auto", "leaf".
const char* RegionClassName(TRegionClass regionClass);
std::optional<TRegionClass> RegionClassFromName(const std::string& name);

// Excess green below this never counts as leaf, whatever the threshold says:
// a photo without leaves has no green side to split off.
inline constexpr int kMinExcessGreen = 24;
// Auto takes green when at least this share of the picture is green.
inline constexpr double kAutoGreenShare = 0.005;

// 255 where a pixel of the blue-green-red picture belongs to the class, else 0.
// Green: excess green 2G - R - B above its threshold (at least
// kMinExcessGreen). Leaf: LeafScore above its threshold (at least
// kMinLeafScore); auto never takes it. Dark and bright: the grey value's split. Thresholds lie
// halfway between the means of the two sides of Otsu's split. Auto is
// resolved first (green when enough of it is there, else the smaller of the
// dark and the bright side: objects lie on a larger background) and
// regionClass is set to the class taken.
cv::Mat1b ClassMask(const cv::Mat& picture, TRegionClass& regionClass);
