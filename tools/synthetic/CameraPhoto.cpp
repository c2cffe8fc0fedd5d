#include "tools/synthetic/CameraPhoto.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Errors.h"
#include "tools/synthetic/LeafShapes.h"
#include "tools/synthetic/SyntheticPicture.h"

namespace {

constexpr int32_t kGround[3] = {88, 78, 60};
constexpr int32_t kLeaf[3] = {48, 150, 40};
constexpr int32_t kBallRim[3] = {210, 196, 170};
constexpr int32_t kBallCentre[3] = {248, 238, 220};
constexpr double kGamma = 2.2;      // the pictures' encoding
constexpr double kTexelMm = 0.5;     // texture lattice points per mm: 2
constexpr int32_t kTexelOffset = 1 << 20;  // keeps lattice coordinates positive

}  // namespace

TFrame FrameOf(const TCameraPhoto& photo) {
  const double t = photo.TiltDegrees * std::numbers::pi / 180;
  const double a = photo.AzimuthDegrees * std::numbers::pi / 180;
  // Untilted axes along picture x and y, turned by the azimuth, then the
  // surface turned by the tilt about E1.
  const V3 e1{std::cos(a), std::sin(a), 0}, down{-std::sin(a), std::cos(a), 0};
  TFrame f;
  f.Origin = {0, 0, photo.Distance};
  f.E1 = e1;
  f.E2 = Add(Mul(std::cos(t), down), V3{0, 0, -std::sin(t)});
  f.Normal = Add(Mul(-std::sin(t), down), V3{0, 0, -std::cos(t)});
  // E2 points down the picture and toward the camera, so the upper part of
  // the surface recedes; Normal = E2 x E1 faces the camera.
  return f;
}

namespace {

uint8_t Clamp255(double v) { return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

void SetPixel(uint8_t* p, const int32_t rgb[3], int32_t delta) {
  p[0] = Clamp255(rgb[2] + delta);
  p[1] = Clamp255(rgb[1] + delta);
  p[2] = Clamp255(rgb[0] + delta);
}

void PaintSurface(const TCameraPhoto& photo, TBitmap& bitmap) {
  const TLeafLookup onLeaf(photo);
  for (int32_t y = 0; y < photo.Height; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < photo.Width; ++x) {
      TSurfacePoint p;
      if (!photo.BackProject(x, y, p)) {
        SetPixel(row + 3 * x, kGround, 0);
        continue;
      }
      const bool leaf = onLeaf(p);
      const int32_t tx = static_cast<int32_t>(std::floor(p.S / kTexelMm)) + kTexelOffset;
      const int32_t ty = static_cast<int32_t>(std::floor(p.T / kTexelMm)) + kTexelOffset;
      const int32_t noise = TextureNoise(tx, ty, photo.Seed + (leaf ? 1 : 0)) - 128;
      SetPixel(row + 3 * x, leaf ? kLeaf : kGround, noise * photo.Texture / (leaf ? 256 : 128));
    }
  }
}

// One ball's silhouette: rays within the half-angle of its centre's direction.
struct TSilhouette {
  V3 Axis;
  double CosHalf, SinHalf;
};

double CosOff(const TCameraPhoto& photo, const TSilhouette& s, double u, double v) {
  const double f = photo.FocalPixels();
  const V3 r{(u - (photo.Width - 1) / 2.0) / f, (v - (photo.Height - 1) / 2.0) / f, 1};
  return Dot3(r, s.Axis) / std::sqrt(Dot3(r, r));
}

void PaintBall(const TCameraPhoto& photo, const TFrame& frame, TSurfacePoint at, double lift, TBitmap& bitmap) {
  const double radius = photo.BallDiameter / 2;
  const V3 centre =
      Add(Add(Add(frame.Origin, Mul(at.S, frame.E1)), Mul(at.T, frame.E2)), Mul(radius + lift, frame.Normal));
  const double distance = std::sqrt(Dot3(centre, centre));
  TSilhouette s{Mul(1 / distance, centre), 0, radius / distance};
  s.CosHalf = std::sqrt(1 - s.SinHalf * s.SinHalf);
  const double f = photo.FocalPixels();
  const double cu = (photo.Width - 1) / 2.0 + f * centre.x / centre.z;
  const double cv = (photo.Height - 1) / 2.0 + f * centre.y / centre.z;
  const double reach = 1.6 * f * radius / centre.z + 4;
  const int32_t x0 = std::max(0, int32_t(cu - reach)), x1 = std::min(photo.Width - 1, int32_t(cu + reach));
  const int32_t y0 = std::max(0, int32_t(cv - reach)), y1 = std::min(photo.Height - 1, int32_t(cv + reach));
  for (int32_t y = y0; y <= y1; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int32_t x = x0; x <= x1; ++x) {
      // Signed distance to the silhouette in pixels, from the cosine's slope
      const double g = CosOff(photo, s, x, y) - s.CosHalf;
      const double gx = CosOff(photo, s, x + 0.5, y) - CosOff(photo, s, x - 0.5, y);
      const double gy = CosOff(photo, s, x, y + 0.5) - CosOff(photo, s, x, y - 0.5);
      const double slope = std::hypot(gx, gy);
      if (!(slope > 0)) continue;
      const double inside = g / slope;
      const double coverage = std::clamp(inside / 1.5 + 0.5, 0.0, 1.0);
      if (coverage == 0.0) continue;
      // Lit like a sphere: brightest along the axis
      const double off = std::acos(std::min(1.0, g + s.CosHalf));
      const double q = std::min(off / std::asin(s.SinHalf), 1.0);
      const double z = std::sqrt(1 - q * q);
      uint8_t* p = row + 3 * x;
      // mixed in linear light, as lens and sensor mix it before the picture is encoded
      for (int c = 0; c < 3; ++c) {
        const double lit = std::pow((kBallRim[c] + (kBallCentre[c] - kBallRim[c]) * z) / 255, kGamma);
        const double under = std::pow(p[2 - c] / 255.0, kGamma);
        p[2 - c] = Clamp255(255 * std::pow(under + (lit - under) * coverage, 1 / kGamma));
      }
    }
  }
}

}  // namespace

namespace {

bool Inside(const std::vector<TSurfacePoint>& poly, TSurfacePoint p) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const TSurfacePoint a = poly[i], b = poly[j];
    if ((a.T > p.T) != (b.T > p.T) && p.S < a.S + (p.T - a.T) * (b.S - a.S) / (b.T - a.T)) inside = !inside;
  }
  return inside;
}

}  // namespace

bool OnLeaf(const TCameraPhoto& photo, TSurfacePoint p) {
  if (Inside(photo.Leaf, p)) return true;
  for (const std::vector<TSurfacePoint>& leaf : photo.MoreLeaves)
    if (Inside(leaf, p)) return true;
  return false;
}

TLeafLookup::TLeafLookup(const TCameraPhoto& photo) {
  auto add = [this](const std::vector<TSurfacePoint>& leaf) {
    if (leaf.empty()) return;
    TBoxedLeaf box{&leaf, -INFINITY, INFINITY, -INFINITY};
    for (const TSurfacePoint& p : leaf) box.S1 = std::max(box.S1, p.S), box.T0 = std::min(box.T0, p.T), box.T1 = std::max(box.T1, p.T);
    // an edge's crossing may round a few units in the last place past its ends
    box.S1 += 1e-9 * (1 + std::abs(box.S1));
    Leaves.push_back(box);
  };
  add(photo.Leaf);
  for (const std::vector<TSurfacePoint>& leaf : photo.MoreLeaves) add(leaf);
}

bool TLeafLookup::operator()(TSurfacePoint p) const {
  for (const TBoxedLeaf& leaf : Leaves)
    // an edge counts only when one end lies above p and one not, and p lies left of it
    if (p.T >= leaf.T0 && p.T < leaf.T1 && p.S < leaf.S1 && Inside(*leaf.Outline, p)) return true;
  return false;
}

std::vector<std::vector<TSurfacePoint>> AllLeaves(const TCameraPhoto& photo) {
  std::vector<std::vector<TSurfacePoint>> leaves;
  if (!photo.Leaf.empty()) leaves.push_back(photo.Leaf);
  leaves.insert(leaves.end(), photo.MoreLeaves.begin(), photo.MoreLeaves.end());
  return leaves;
}

double SurfaceArea(const std::vector<TSurfacePoint>& outline) {
  double twice = 0;
  for (size_t i = 0; i < outline.size(); ++i) {
    const TSurfacePoint a = outline[i], b = outline[(i + 1) % outline.size()];
    twice += a.S * b.T - b.S * a.T;
  }
  return std::abs(twice) / 2;
}

double TCameraPhoto::FocalPixels() const {
  return Focal35 * std::hypot(double(Width), double(Height)) / std::hypot(36.0, 24.0);
}

bool TCameraPhoto::Project(TSurfacePoint p, double& u, double& v) const {
  const TFrame f = FrameOf(*this);
  const V3 x = Add(Add(f.Origin, Mul(p.S, f.E1)), Mul(p.T, f.E2));
  if (!(x.z > 0)) return false;
  u = (Width - 1) / 2.0 + FocalPixels() * x.x / x.z;
  v = (Height - 1) / 2.0 + FocalPixels() * x.y / x.z;
  return true;
}

bool TCameraPhoto::BackProject(double u, double v, TSurfacePoint& p) const {
  const TFrame f = FrameOf(*this);
  const V3 ray{(u - (Width - 1) / 2.0) / FocalPixels(), (v - (Height - 1) / 2.0) / FocalPixels(), 1};
  // Surface: Normal . (X - Origin) = 0
  const double along = Dot3(f.Normal, ray);
  if (!(along < 0)) return false;
  const double t = Dot3(f.Normal, f.Origin) / along;
  const V3 hit = Add(Mul(t, ray), Mul(-1, f.Origin));
  p.S = Dot3(hit, f.E1);
  p.T = Dot3(hit, f.E2);
  return true;
}

void RenderCameraPhoto(const TCameraPhoto& photo, TBitmap& bitmap) {
  QImage image(std::max(0, photo.Width), std::max(0, photo.Height), QImage::Format_BGR888);
  if (photo.Width > 0 && photo.Height > 0 && image.isNull()) throw EOutOfMemory();
  bitmap.Assign(image);
  if (image.isNull()) return;
  PaintSurface(photo, bitmap);
  const TFrame frame = FrameOf(photo);
  for (size_t k = 0; k < photo.Balls.size(); ++k)
    PaintBall(photo, frame, photo.Balls[k], k < photo.Lifts.size() ? photo.Lifts[k] : 0, bitmap);
}

std::vector<TPoint> ClickedOutline(const TCameraPhoto& photo) { return ClickedOutline(photo, photo.Leaf); }

std::vector<TPoint> ClickedOutline(const TCameraPhoto& photo, const std::vector<TSurfacePoint>& outline) {
  std::vector<TPoint> clicked;
  for (const TSurfacePoint& p : outline) {
    double u = 0, v = 0;
    if (!photo.Project(p, u, v)) continue;
    // Halved pixel x covers loaded pixels 2x and 2x + 1
    clicked.push_back({int32_t(std::lround((u - 0.5) / 2)), int32_t(std::lround((v - 0.5) / 2))});
  }
  return clicked;
}

double TrueClickedArea(const TCameraPhoto& photo, const std::vector<TPoint>& clicked) {
  std::vector<TSurfacePoint> onSurface;
  for (const TPoint& c : clicked) {
    TSurfacePoint p;
    photo.BackProject(2.0 * c.X + 0.5, 2.0 * c.Y + 0.5, p);
    onSurface.push_back(p);
  }
  return SurfaceArea(onSurface);
}

namespace {

// Balls on an ellipse of picture spots, starting at the right.
void AddBallRing(TCameraPhoto& photo, int ballCount) {
  for (int k = 0; k < ballCount; ++k) {
    const double a = 2 * std::numbers::pi * (k + 0.5) / ballCount;
    const double u = (photo.Width - 1) / 2.0 + 0.36 * photo.Width * std::cos(a);
    const double v = (photo.Height - 1) / 2.0 + 0.33 * photo.Height * std::sin(a);
    TSurfacePoint p;
    photo.BackProject(u, v, p);
    photo.Balls.push_back(p);
  }
}

// A lens-shaped leaf along S with a wavy edge, 2 halfLength x 2 halfWidth
// around a surface point.
std::vector<TSurfacePoint> WavyLens(TSurfacePoint centre, double halfLength, double halfWidth, double wave) {
  constexpr int kSteps = 24;
  std::vector<TSurfacePoint> leaf;
  for (int k = 0; k < 2 * kSteps; ++k) {
    const double a = std::numbers::pi * k / kSteps;
    const double w = 1 + wave * std::sin(5 * a);
    leaf.push_back({centre.S + halfLength * std::cos(a) * w, centre.T + halfWidth * std::sin(a) * std::abs(std::sin(a)) * w});
  }
  return leaf;
}

// The surface point seen at the picture spot (fx, fy) fractions of the
// picture's size from its centre.
TSurfacePoint AtSpot(const TCameraPhoto& photo, double fx, double fy) {
  TSurfacePoint p;
  photo.BackProject((photo.Width - 1) / 2.0 + fx * photo.Width, (photo.Height - 1) / 2.0 + fy * photo.Height, p);
  return p;
}

std::vector<TSurfacePoint> OnSurface(const std::vector<TShapePoint>& shape) {
  std::vector<TSurfacePoint> outline;
  for (const TShapePoint& p : shape) outline.push_back({p.X, p.Y});
  return outline;
}

}  // namespace

TCameraPhoto LeafPhoto(double tiltDegrees, int ballCount, double azimuthDegrees) {
  TCameraPhoto photo;
  photo.TiltDegrees = tiltDegrees;
  photo.AzimuthDegrees = azimuthDegrees;
  photo.Leaf = WavyLens({0, 0}, 75, 40, 0.06);  // 150 x 80 mm
  AddBallRing(photo, ballCount);
  return photo;
}

TCameraPhoto LeavesPhoto(double tiltDegrees) {
  TCameraPhoto photo;
  photo.TiltDegrees = tiltDegrees;
  AddBallRing(photo, 6);
  constexpr int kSteps = 72;
  const TSurfacePoint middle = AtSpot(photo, 0, 0), upperLeft = AtSpot(photo, -0.17, -0.15),
                      upperRight = AtSpot(photo, 0.17, -0.15), lowerLeft = AtSpot(photo, -0.17, 0.16),
                      lowerRight = AtSpot(photo, 0.17, 0.16);
  photo.MoreLeaves = {
      WavyLens(middle, 32, 18, 0.06),
      OnSurface(LobedOutline(upperLeft.S, upperLeft.T, 32, 0.3, kSteps)),
      OnSurface(CrescentOutline(upperRight.S, upperRight.T, 34, 2.6, kSteps)),
      WavyLens(lowerLeft, 34, 26, 0),
      WavyLens(lowerRight, 42, 13, 0.03),
  };
  return photo;
}

TCameraPhoto LensPhoto(double focal35, double distance) {
  TCameraPhoto photo = LeafPhoto(25, 6);
  const double k = (distance / photo.Distance) * (photo.Focal35 / focal35);
  for (TSurfacePoint& p : photo.Balls) p = {k * p.S, k * p.T};
  for (TSurfacePoint& p : photo.Leaf) p = {k * p.S, k * p.T};
  photo.Focal35 = focal35;
  photo.Distance = distance;
  return photo;
}
