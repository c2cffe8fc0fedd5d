#pragma once
// Where a ball's rim lies on a profile across it, in linear light, to a
// small fraction of a pixel.
//
// Near its rim a lit sphere's brightness is A + B n + C n^2, with n the
// normal's component toward the camera, which grows as sqrt(2 u / r) at u
// pixels inside a rim of r pixels radius: the shading rises steeply right at
// the rim. Blurred by the lens, that steep rise lifts the profile just
// outside the rim, so the half-way level between the ball's rim brightness
// and the ground lies outside the rim, the more so the more the ball is
// shaded (a sky-lit ball: up to a third of a pixel). The profile is
// therefore fitted as that shading and a sloping ground, blurred by a
// Gaussian of unknown width: the rim's place and the blur by search, the
// levels by least squares for each. The picture's halving and the profile's
// interpolation mix encoded values, which darkens a mixed pixel in linear
// light and pulls the fitted rim inward; that shift is found by replaying
// the fitted edge through those steps, and taken off.
#include <vector>

#include <cmath>

struct TRimFit {
  double Rim = NAN;  // distance from the profile's start, pixels
  double Blur = 0;   // the Gaussian's sigma, pixels
  double Contrast = 0;  // the ball's level at its rim less the ground's, linear light
};

// The rim on a profile (samples step pixels apart, outward, linear light),
// searched within a pixel of guess; the ball's radius there is about
// radius; gamma: the picture's encoding; blur: the lens's, or 0 to fit it
// too. No rim when the profile shows no lit ball brighter than the ground.
TRimFit FitRim(const std::vector<double>& light, double step, double guess, double radius, double gamma,
               double blur = 0);

// The blur and the contrast FitRim finds with a free blur, and the rim as
// fitted, without taking off the shift of mixing encoded values: all a ray
// adds to its ball's blur, at a fifth of its work.
TRimFit FitRimShape(const std::vector<double>& light, double step, double guess, double radius);
