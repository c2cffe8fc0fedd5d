// Accuracy of the regions on rendered camera photos with five leaves of
// known outline (2400 x 1600, 30 mm in 35 mm terms, 330 mm away, 6 balls of
// 10 mm) at tilts 0-40°: each leaf found without clicks (korvella-cli
// regions) and grown from one click inside it ("Umriss automatisch"), its
// area by the nearest-ball rule and on the surface against the drawn leaf,
// and whether that area is the clicked outline's bit for bit. "outline": what
// the outline encloses on the surface, exactly, against the drawn leaf (the
// pixels' share of the error; the rest is the model's).
//   bench_regionarea [TILT...] [--save FOLDER]   (default tilts 0 10 20 30 40;
//                                                 --save writes each photo as
//                                                 FOLDER/leaves-TILT.bmp)
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "tools/photocheck/RegionCheck.h"

namespace {

const char* const kLeafNames[] = {"wavy lens", "lobed", "crescent", "broad lens", "narrow lens"};

void PrintRoute(const TRouteCheck& route, double truth) {
  if (!route.Found) {
    std::printf(" missed | | | | |");
    return;
  }
  std::printf(" %.1f | %.1f | %+.2f %% | %+.2f %% | %s |", route.Area, route.CorrectedArea,
              100 * TLeafCheck::Error(route, truth), 100 * (route.OutlineTruth / truth - 1),
              route.SameAsClicked ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenUnlessDisplayed();
  QGuiApplication app(argc, argv);
  std::vector<double> tilts;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--save" && i + 1 < argc)
      folder = argv[++i];
    else
      tilts.push_back(std::atof(argv[i]));
  }
  if (tilts.empty()) tilts = {0, 10, 20, 30, 40};
  std::printf("| tilt | leaf | true mm² | regions: area | corrected | error | outline | = clicked | click: tolerance | "
              "area | corrected | error | outline | = clicked |\n");
  std::printf("|---:|---|---:|---:|---:|---:|---:|:-:|---:|---:|---:|---:|---:|:-:|\n");
  double worst[2] = {0, 0};
  int missed = 0, different = 0;
  for (const double tilt : tilts) {
    if (!folder.empty()) {
      TBitmap photo;
      RenderCameraPhoto(LeavesPhoto(tilt), photo);
      photo.SaveToFile(folder + "/leaves-" + std::to_string(static_cast<int>(tilt)) + ".bmp");
    }
    const TRegionsCheck check = CheckRegions(LeavesPhoto(tilt));
    for (size_t k = 0; k < check.Leaves.size(); ++k) {
      const TLeafCheck& leaf = check.Leaves[k];
      std::printf("| %.0f° | %s | %.1f |", tilt, k < std::size(kLeafNames) ? kLeafNames[k] : "leaf", leaf.TrueArea);
      PrintRoute(leaf.Found, leaf.TrueArea);
      std::printf(" %d |", leaf.Tolerance);
      PrintRoute(leaf.Clicked, leaf.TrueArea);
      std::printf("\n");
      int route = 0;
      for (const TRouteCheck* r : {&leaf.Found, &leaf.Clicked}) {
        missed += !r->Found || (r == &leaf.Found && leaf.FoundCount != 1);
        different += r->Found && !r->SameAsClicked;
        if (r->Found) worst[route] = std::max(worst[route], std::abs(TLeafCheck::Error(*r, leaf.TrueArea)));
        ++route;
      }
    }
    std::printf("|   | %d balls, model %s, %zu regions found | | | | | | | | | | | | |\n", check.AcceptedBalls,
                check.ModelValid ? "valid" : "INVALID", check.RegionsFound);
    std::fflush(stdout);
  }
  std::printf("\nlargest corrected error: regions %.2f %%, one click %.2f %%; missed or split: %d; area not the "
              "clicked polygon's: %d\n",
              100 * worst[0], 100 * worst[1], missed, different);
  return 0;
}
