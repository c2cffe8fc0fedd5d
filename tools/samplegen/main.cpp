// korvella-samplegen: writes the sample pictures. Each is drawn at twice the
// size Korvella shows, so that after halving the balls have the radius given
// here and the region the polygon given here, in pixels of the halved picture.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "tools/synthetic/LeafSheet.h"
#include "tools/synthetic/SyntheticPicture.h"

namespace {

struct TSample {
  const char* File;
  int32_t Width, Height;              // halved picture
  std::vector<TSyntheticBall> Balls;  // halved picture: centre and radius
  std::vector<TPoint> Region;         // halved picture
  uint32_t Seed;
};

std::vector<TSample> Samples() {
  return {
      {"balls.bmp", 800, 600,
       {{120, 100, 15}, {680, 100, 15}, {120, 500, 15}, {680, 500, 15}},
       LeafPolygon(400, 300, 200, 90, 12), 11},
      {"leaf.bmp", 600, 450, {{70, 70, 15}, {530, 380, 12}}, LeafPolygon(300, 225, 220, 110, 16), 12},
      {"single-ball.bmp", 400, 300, {{200, 150, 15}}, {}, 13},
  };
}

// Halved pixel x covers file pixels 2x and 2x + 1, whose centres lie at 2x
// and 2x + 1: a ball centred on 2x + 0.5 in the file is centred on x after halving.
TSyntheticScene FileScene(const TSample& s) {
  TSyntheticScene scene;
  scene.Width = 2 * s.Width;
  scene.Height = 2 * s.Height;
  scene.Seed = s.Seed;
  for (const TSyntheticBall& b : s.Balls) scene.Balls.push_back({2 * b.X + 0.5, 2 * b.Y + 0.5, 2 * b.Radius});
  for (const TPoint& p : s.Region) scene.Region.push_back({2 * p.X, 2 * p.Y});
  return scene;
}

std::string PolygonText(const std::vector<TPoint>& polygon) {
  std::string text;
  for (const TPoint& p : polygon) {
    if (!text.empty()) text += ' ';
    text += std::to_string(p.X) + "," + std::to_string(p.Y);
  }
  return text;
}

// Six leaves of three kinds between four 20 mm balls, for `regions`.
void WriteLeafSheet(const std::string& path) {
  const TLeafSheet sheet = LeafSheet(1200, 900, 7);
  TBitmap bitmap;
  RenderLeafSheet(sheet, bitmap);
  bitmap.SaveToFile(path);
  std::printf("%s: 1200 x 900 (halved 600 x 450), balls of 30 px halved (20 mm)\n", path.c_str());
  for (size_t k = 0; k < sheet.Leaves.size(); ++k) std::printf("  leaf %zu: %.1f mm^2\n", k + 1, sheet.LeafArea(k));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "Usage: korvella-samplegen [FOLDER]\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  const std::string folder = argc == 2 ? argv[1] : ".";
  QDir().mkpath(QString::fromStdString(folder));
  try {
    for (const TSample& s : Samples()) {
      TBitmap bitmap;
      RenderScene(FileScene(s), bitmap);
      const std::string path = folder + "/" + s.File;
      bitmap.SaveToFile(path);
      std::printf("%s: %d x %d (halved %d x %d)\n", path.c_str(), 2 * s.Width, 2 * s.Height, s.Width, s.Height);
      for (const TSyntheticBall& b : s.Balls)
        std::printf("  ball at %g,%g, diameter %g px halved (%g px in the file)\n", b.X, b.Y, 2 * b.Radius,
                    4 * b.Radius);
      if (!s.Region.empty())
        std::printf("  region %g px^2 halved: --polygon \"%s\"\n", PolygonArea(s.Region),
                    PolygonText(s.Region).c_str());
    }
    WriteLeafSheet(folder + "/leaves.bmp");
  } catch (const EKorvellaError& e) {
    std::fprintf(stderr, "korvella-samplegen: %s\n", e.what());
    return 1;
  }
  return 0;
}
