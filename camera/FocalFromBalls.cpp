#include "camera/FocalFromBalls.h"

#include <cmath>

#include "camera/BallCone.h"

namespace {

constexpr double kLeast35 = 8, kMost35 = 250;  // searched range, mm in 35 mm terms
constexpr int kGridSteps = 64;
constexpr int kGoldenSteps = 24;  // the bracket ends a millionth of the focal length wide
constexpr int kFocalPasses = 2;   // the second with the places near the first pass's cones
constexpr size_t kMinBalls = 3;
constexpr int kPlacesPerSample = 4;  // neighbouring rays share the halved picture's pixels and its blur

struct TOutlineFit {
  const std::vector<TSubPixel>* Places;
  std::vector<bool> Kept;
};

// Summed squared offsets (loaded pixels) of the kept places from their
// outlines' least-squares cones under the focal length; count: places summed.
double ConeSquares(const std::vector<TOutlineFit>& fits, TCamera camera, double focal, int& count) {
  camera.F = focal;
  double sum = 0;
  count = 0;
  for (const TOutlineFit& fit : fits) {
    const std::vector<TVec3> rays = PlaceRays(*fit.Places, camera);
    const auto cone = FitCone(rays, fit.Kept);
    if (!cone) return INFINITY;
    for (size_t i = 0; i < rays.size(); ++i)
      if (fit.Kept[i]) sum += std::pow(OffsetPixels(*cone, rays[i], focal), 2), ++count;
  }
  return sum;
}

// The robust fits' kept places under the focal length.
std::vector<TOutlineFit> KeptPlaces(const std::vector<std::vector<TSubPixel>>& outlines, TCamera camera, double focal) {
  camera.F = focal;
  std::vector<TOutlineFit> fits;
  for (const std::vector<TSubPixel>& places : outlines)
    if (const auto cone = FitBallCone(places, camera); cone && cone->Trusted()) fits.push_back({&places, cone->Kept});
  return fits;
}

// Smallest squares over the range: a logarithmic grid, then golden sections
// between the best step's neighbours. 0 when the best lies at the range's end.
double SmallestSquares(const std::vector<TOutlineFit>& fits, const TCamera& camera, double least, double most) {
  const double step = std::log(most / least) / kGridSteps;
  int best = 0, count = 0;
  double bestSquares = INFINITY;
  for (int i = 0; i <= kGridSteps; ++i)
    if (const double s = ConeSquares(fits, camera, least * std::exp(i * step), count); s < bestSquares)
      bestSquares = s, best = i;
  if (best == 0 || best == kGridSteps) return 0;
  double a = std::log(least) + (best - 1) * step, b = std::log(least) + (best + 1) * step;
  const double golden = (std::sqrt(5.0) - 1) / 2;
  for (int k = 0; k < kGoldenSteps; ++k) {
    const double c = b - golden * (b - a), d = a + golden * (b - a);
    if (ConeSquares(fits, camera, std::exp(c), count) < ConeSquares(fits, camera, std::exp(d), count))
      b = d;
    else
      a = c;
  }
  return std::exp((a + b) / 2);
}

// Standard error (relative) of the focal length from how far the balls'
// own ones disagree: each outline alone gives the focal length its
// stretch fits best. Shading that moves the rims stretches the outlines
// each its own way, which the joint fit's squares do not show. 0 when fewer
// than two balls give one of their own.
double OwnFocalSpread(const std::vector<TOutlineFit>& fits, const TCamera& camera, double least, double most) {
  std::vector<double> logs;
  for (const TOutlineFit& fit : fits)
    if (const double own = SmallestSquares({fit}, camera, least, most); own > 0) logs.push_back(std::log(own));
  const double n = double(logs.size());
  if (n < 2) return 0;
  double mean = 0, squares = 0;
  for (const double l : logs) mean += l / n;
  for (const double l : logs) squares += (l - mean) * (l - mean);
  return std::sqrt(squares / (n - 1) / n);
}

}  // namespace

TBallFocal FocalFromBalls(const std::vector<std::vector<TSubPixel>>& outlines, const TCamera& camera) {
  const double diagonal = camera.Diagonal();
  const double least = kLeast35 * diagonal / FilmDiagonal35(), most = kMost35 * diagonal / FilmDiagonal35();
  double focal = camera.F > 0 ? camera.F : 35 * diagonal / FilmDiagonal35();
  std::vector<TOutlineFit> fits;
  for (int pass = 0; pass < kFocalPasses; ++pass) {
    fits = KeptPlaces(outlines, camera, focal);
    if (fits.size() < kMinBalls) return {};
    focal = SmallestSquares(fits, camera, least, most);
    if (!(focal > 0)) return {};
  }
  // Its standard error from the squares' curvature and the places' spread
  int count = 0;
  const double h = 0.01 * focal;
  const double at = ConeSquares(fits, camera, focal, count);
  const double curvature =
      (ConeSquares(fits, camera, focal + h, count) - 2 * at + ConeSquares(fits, camera, focal - h, count)) / (h * h);
  const int freedom = count - 3 * int(fits.size()) - 1;
  if (!(curvature > 0) || freedom < 1) return {};
  const double placeVariance = at / freedom;
  const double fromPlaces = std::sqrt(2 * placeVariance * kPlacesPerSample / curvature) / focal;
  return {focal, std::max(fromPlaces, OwnFocalSpread(fits, camera, least, most))};
}
