#include "detection/RadiusVotes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>

#include "detection/VoteGeometry.h"
#include "platform/Errors.h"

namespace {

// A border pixel off the centre on a slanted line through it.
struct TRayPixel {
  int64_t DirX;  // direction from the centre divided by the gcd, DirX > 0
  int64_t DirY;
  double Dist;   // Distance(P, C), bit for bit what DistanceDifference uses
  TPoint P;
};

bool RayOrder(const TRayPixel& a, const TRayPixel& b) {
  if (a.DirX != b.DirX) return a.DirX < b.DirX;
  if (a.DirY != b.DirY) return a.DirY < b.DirY;
  if (a.Dist != b.Dist) return a.Dist < b.Dist;
  if (a.P.X != b.P.X) return a.P.X < b.P.X;
  return a.P.Y < b.P.Y;
}

bool SameLine(const TRayPixel& a, const TRayPixel& b) {
  return a.DirX == b.DirX && a.DirY == b.DirY;
}

// Both ends of a pair lie less than RadiusTolerance apart in their distance from C.
bool CloseRadii(double dP, double dQ) { return std::fabs(dP - dQ) < RadiusTolerance; }

// The bin a voter at distance d from the centre votes into, or -1 when the
// rounded distance is 200 or more and the vote is dropped.
int32_t VoteBin(double d) {
  const double h = std::nearbyint(d);
  if (h >= RadiusBins) return -1;
  const int32_t bin = BinStart(static_cast<int32_t>(h), RadiusBinWidth);
  return bin < RadiusBins ? bin : -1;
}

// Pixels on the centre and the slanted-line pixels with their line keys.
// Pixels on the horizontal or vertical line through C never vote: every
// partner on that line shares P's x or P's y, and C itself shares one too.
std::vector<TRayPixel> CollectRays(TPoint centre, const std::vector<TPoint>& border,
                                   int64_t& onCentre) {
  std::vector<TRayPixel> rays;
  rays.reserve(border.size());
  onCentre = 0;
  for (const TPoint& p : border) {
    if (p == centre) {
      ++onCentre;
      continue;
    }
    int64_t dx = static_cast<int64_t>(p.X) - centre.X;
    int64_t dy = static_cast<int64_t>(p.Y) - centre.Y;
    if (dx == 0 || dy == 0) continue;
    const int64_t g = std::gcd(dx, dy);
    dx /= g;
    dy /= g;
    if (dx < 0) {
      dx = -dx;
      dy = -dy;
    }
    rays.push_back({dx, dy, Distance(p, centre), p});
  }
  return rays;
}

// Pairs within one line [g0, g1), sorted by distance then position: each run
// of identical pixels [r0, r1) pairs with every pixel whose distance passes
// CloseRadii, less its own copies (same x). The passing pixels form a window
// [lo, hi) around the run that only moves forward, since the rounded
// difference is monotone in both distances.
void VoteAlongLine(const std::vector<TRayPixel>& rays, size_t g0, size_t g1,
                   std::array<int64_t, RadiusBins>& votes) {
  size_t lo = g0, hi = g0;
  for (size_t r0 = g0, r1; r0 < g1; r0 = r1) {
    for (r1 = r0 + 1; r1 < g1 && rays[r1].P == rays[r0].P; ++r1) {
    }
    const double d = rays[r0].Dist;
    while (!CloseRadii(d, rays[lo].Dist)) ++lo;
    hi = std::max(hi, r1);
    while (hi < g1 && CloseRadii(d, rays[hi].Dist)) ++hi;
    const int32_t bin = VoteBin(d);
    if (bin < 0) continue;
    const int64_t copies = static_cast<int64_t>(r1 - r0);
    const int64_t partners = static_cast<int64_t>(hi - lo) - copies;
    votes[bin] += copies * partners;
  }
}

}  // namespace

void CastRadiusVotes(TPoint centre, const std::vector<TPoint>& border, int32_t* histogram) {
  if (histogram == nullptr || border.empty()) return;
  std::array<int64_t, RadiusBins> votes{};
  try {
    // Group the pixels by their line through the centre
    int64_t onCentre = 0;
    std::vector<TRayPixel> rays = CollectRays(centre, border, onCentre);
    std::sort(rays.begin(), rays.end(), RayOrder);

    // Partner Q = C lies on every line: it votes with each slanted P closer
    // than 5 to C (the distance of C from itself is 0)
    if (onCentre > 0)
      for (const TRayPixel& r : rays) {
        const int32_t bin = VoteBin(r.Dist);
        if (bin >= 0 && CloseRadii(r.Dist, 0.0)) votes[bin] += onCentre;
      }

    // Pairs on one slanted line
    for (size_t g0 = 0, g1; g0 < rays.size(); g0 = g1) {
      for (g1 = g0 + 1; g1 < rays.size() && SameLine(rays[g1], rays[g0]); ++g1) {
      }
      VoteAlongLine(rays, g0, g1, votes);
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }

  // Add to the caller's counts
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  for (int32_t bin = 0; bin < RadiusBins; ++bin)
    histogram[bin] = static_cast<int32_t>(std::min(kMax, histogram[bin] + votes[bin]));
}
