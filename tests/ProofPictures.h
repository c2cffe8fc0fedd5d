#pragma once
// Pictures on which a fast path must give the very bytes of the plain one:
// sizes from a single pixel to a few megapixels, odd and around vector
// widths, with noise, saturation, flat ground, smooth rings and real balls.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/Raster.h"
#include "tools/synthetic/SyntheticPicture.h"

enum class TProofKind { Noise, Saturated, Faint, Rings, Balls };

struct TProofPicture {
  std::string Name;
  int32_t Width, Height;
  TProofKind Kind;
  uint32_t Seed;
};

inline std::vector<TProofPicture> ProofPictures(bool large = true) {
  std::vector<TProofPicture> table{
      {"1x1 noise", 1, 1, TProofKind::Noise, 1},
      {"2x7 noise", 2, 7, TProofKind::Noise, 2},
      {"7x2 saturated", 7, 2, TProofKind::Saturated, 3},
      {"3x3 saturated", 3, 3, TProofKind::Saturated, 4},
      {"17x5 noise", 17, 5, TProofKind::Noise, 5},
      {"33x65 saturated", 33, 65, TProofKind::Saturated, 6},
      {"31x18 faint", 31, 18, TProofKind::Faint, 7},
      {"129x97 rings", 129, 97, TProofKind::Rings, 8},
      {"211x157 balls", 211, 157, TProofKind::Balls, 9},
      {"641x479 noise", 641, 479, TProofKind::Noise, 10},
      {"401x303 saturated", 401, 303, TProofKind::Saturated, 11},
  };
  if (large) {
    table.push_back({"1999x1251 balls", 1999, 1251, TProofKind::Balls, 12});
    table.push_back({"1203x1001 rings", 1203, 1001, TProofKind::Rings, 13});
  }
  return table;
}

// Paints the picture at 24 bits per pixel.
inline void PaintProofPicture(const TProofPicture& p, TBitmap& bitmap) {
  if (p.Kind == TProofKind::Balls) {
    TSyntheticScene scene = DemoScene(p.Width, p.Height, 6, p.Seed);
    RenderScene(scene, bitmap);
    return;
  }
  bitmap.SetSize(p.Width, p.Height);
  std::mt19937 rng(p.Seed);
  for (int32_t y = 0; y < p.Height; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < p.Width; ++x) {
      uint8_t value = 0;
      switch (p.Kind) {
        case TProofKind::Noise: value = static_cast<uint8_t>(rng()); break;
        case TProofKind::Saturated: value = (rng() & 1) ? 255 : 0; break;
        case TProofKind::Faint: value = static_cast<uint8_t>(100 + rng() % 3); break;
        // Circles about an off-grid centre: every direction, many equal
        // magnitudes, and wrap-around steps where the squares pass 255.
        default: value = static_cast<uint8_t>(((x - 40) * (x - 40) + (y - 31) * (y - 31)) / 7); break;
      }
      row[3 * x] = static_cast<uint8_t>(rng());
      row[3 * x + 1] = static_cast<uint8_t>(rng());
      row[3 * x + 2] = value;
    }
  }
}
