// Error of the area command's total and of the perspective-corrected total
// against the true area of the clicked outline, by tilt, on rendered camera
// photos (2400 x 1600, 30 mm in 35 mm terms, 10 mm balls, surface 330 mm away).
#include <QGuiApplication>
#include <cmath>
#include <cstdio>

#include "tools/photocheck/MeasurePhoto.h"

int main(int argc, char** argv) {
  // The detection writes numbers into the picture, which needs fonts.
  QGuiApplication app(argc, argv);
  std::printf("| tilt | balls | true area mm² | text total | corrected | corrected, outline pixels | tilt found | distance found | rim rms px |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const int balls : {6, 8})
    for (int tilt = 0; tilt <= 40; tilt += 5) {
      const TPhotoMeasurement m = MeasurePhoto(LeafPhoto(tilt, balls));
      double rms = 0;
      for (const TPerspectiveBall& b : m.Model.Balls) rms += b.Cone.RmsPixels * b.Cone.RmsPixels;
      rms = m.Model.Balls.empty() ? 0 : std::sqrt(rms / m.Model.Balls.size());
      std::printf("| %d° | %d/%d | %.1f | %+.2f %% | %+.2f %% | %+.2f %% | %.2f° | %.1f mm | %.2f |\n", tilt, m.AcceptedBalls, balls,
                  m.TrueArea, 100 * m.TextError(), 100 * m.CorrectedError(), 100 * m.PixelCorrectedError(),
                  m.Model.Valid() ? m.Model.Plane.TiltDegrees() : NAN,
                  m.Model.Valid() ? m.Model.Plane.AxisDistance() : NAN, rms);
      std::fflush(stdout);
    }
}
