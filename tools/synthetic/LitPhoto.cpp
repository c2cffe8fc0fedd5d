/*
 * Renders a camera photo by ray casting under a sky and a round lamp. SceneOf turns photo and
 * lighting into camera-space spheres, a surface frame and a lamp direction. CastRays shades each
 * pixel through Shade, which takes the nearest ball hit or else the surface point lit by
 * SurfaceLight. The float planes are then blurred and encoded to 8-bit BGR with gamma and noise,
 * in that order.
 */
#include "tools/synthetic/LitPhoto.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/Errors.h"
#include "tools/synthetic/SyntheticPicture.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kGround[3] = {0.12, 0.10, 0.07};  // albedo, red green blue
constexpr double kLeaf[3] = {0.05, 0.22, 0.04};
constexpr double kBall[3] = {0.88, 0.84, 0.76};
constexpr double kTexelMm = 0.4;
constexpr double kTexelOffset = 1 << 20;  // keeps lattice coordinates positive
constexpr int kBallSamples = 4;           // per pixel and axis where a silhouette may pass

double Radians(double degrees) { return degrees * kPi / 180; }

struct TSphere {
  V3 Centre;
  double Radius;
};

// Everything the shading needs, in camera space.
struct TScene {
  // Photo and Light are references, so a scene must not outlive its arguments; RenderLitPhoto
  // keeps it a temporary of one call.
  const TCameraPhoto& Photo;
  const TLighting& Light;
  TFrame Frame;
  V3 ToLamp;  // unit
  std::vector<TSphere> Spheres;
  double F, CX, CY;
  TLeafLookup OnLeaf;
};

TScene SceneOf(const TCameraPhoto& photo, const TLighting& light) {
  TScene s{photo, light, FrameOf(photo), {}, {}, photo.FocalPixels(), (photo.Width - 1) / 2.0,
           (photo.Height - 1) / 2.0, TLeafLookup(photo)};
  // The lamp direction lies cos e within the surface, turned by the azimuth from E1 toward E2, and
  // sin e along the normal.
  const double e = Radians(light.LampElevation), a = Radians(light.LampAzimuth);
  s.ToLamp = Add(Mul(std::cos(e), Add(Mul(std::cos(a), s.Frame.E1), Mul(std::sin(a), s.Frame.E2))),
                 Mul(std::sin(e), s.Frame.Normal));
  const double r = photo.BallDiameter / 2;
  for (size_t k = 0; k < photo.Balls.size(); ++k) {
    const double lift = k < photo.Lifts.size() ? photo.Lifts[k] : 0;
    const TSurfacePoint p = photo.Balls[k];
    const V3 c = Add(Add(Add(s.Frame.Origin, Mul(p.S, s.Frame.E1)), Mul(p.T, s.Frame.E2)),
                     Mul(r + lift, s.Frame.Normal));
    s.Spheres.push_back({c, r});
  }
  return s;
}

// Nearest hit of the ray (from the camera) on a sphere: its distance factor, or -1.
double HitSphere(V3 ray, const TSphere& s) {
  // Points t·ray meet the sphere where a t² - 2 b t + c = 0, and the smaller root is the near
  // side. With CastRays' rays of z 1, t is the hit's depth.
  const double a = Dot3(ray, ray), b = Dot3(ray, s.Centre), c = Dot3(s.Centre, s.Centre) - s.Radius * s.Radius;
  const double disc = b * b - a * c;
  if (disc < 0) return -1;
  return (b - std::sqrt(disc)) / a;
}

// Share of a disc of radius r1 covered by a disc of radius r2 whose centre
// lies d away (small angles, flat).
double CoveredShare(double r1, double r2, double d) {
  if (d >= r1 + r2) return 0;
  if (d <= std::abs(r2 - r1)) return r2 >= r1 ? 1 : (r2 * r2) / (r1 * r1);
  const double a1 = std::acos(std::clamp((d * d + r1 * r1 - r2 * r2) / (2 * d * r1), -1.0, 1.0));
  const double a2 = std::acos(std::clamp((d * d + r2 * r2 - r1 * r1) / (2 * d * r2), -1.0, 1.0));
  // The overlap is a lens made of two circular segments, with a1 and a2 their half-angles; for r1
  // = r2 = d = 1 the share is about 0.391.
  const double lens = r1 * r1 * (a1 - std::sin(2 * a1) / 2) + r2 * r2 * (a2 - std::sin(2 * a2) / 2);
  return lens / (kPi * r1 * r1);
}

// Light reaching a point of the surface: the sky less what the balls hide of
// it, and the part of the lamp's disc no ball covers.
double SurfaceLight(const TScene& s, V3 at) {
  double sky = 1, lamp = 1;
  // The radius is held at 0.05° or more, so CoveredShare never divides by a zero disc.
  const double lampRadius = Radians(std::max(0.05, s.Light.LampRadius)), sinLampRadius = std::sin(lampRadius);
  for (const TSphere& b : s.Spheres) {
    const V3 to = Add(b.Centre, Mul(-1, at));
    const double d = std::sqrt(Dot3(to, to));
    const double seen = std::min(1.0, b.Radius / d);
    // A ball hides about seen² times the cosine of its direction to the normal from the
    // cosine-weighted sky; hidden shares add, and the sum is clamped at 0 below.
    sky -= seen * seen * std::max(0.0, Dot3(to, s.Frame.Normal) / d);
    if (s.Light.Lamp == 0) continue;  // no lamp, no shadow of it to find: its term stays 0
    const double cosApart = std::clamp(Dot3(to, s.ToLamp) / d, -1.0, 1.0);
    if (SurelyApart(cosApart, seen, lampRadius, sinLampRadius)) continue;
    // Each ball that may overlap the lamp leaves its uncovered share, with angles treated as flat
    // radii; shares multiply, so overlapping shadows count as independent.
    lamp *= 1 - CoveredShare(lampRadius, std::asin(seen), std::acos(cosApart));
  }
  const double facing = std::max(0.0, Dot3(s.ToLamp, s.Frame.Normal));
  return s.Light.Sky * std::max(0.0, sky) + s.Light.Lamp * facing * lamp;
}

double TextureAt(const TCameraPhoto& photo, double u, double v, uint32_t seed) {
  // Lattice coordinates are in 0.4 mm texels, shifted by 2^20 so floor works on positive values:
  // -1 mm gives 1048573.5, cell 1048573, fraction 0.5.
  const double x = u / kTexelMm + kTexelOffset, y = v / kTexelMm + kTexelOffset;
  const int32_t i = int32_t(std::floor(x)), j = int32_t(std::floor(y));
  const double fx = x - i, fy = y - j;
  auto at = [&](int32_t a, int32_t b) { return TextureNoise(a, b, seed) / 255.0 - 0.5; };
  const double top = (1 - fx) * at(i, j) + fx * at(i + 1, j);
  const double bottom = (1 - fx) * at(i, j + 1) + fx * at(i + 1, j + 1);
  // Bilinear noise around 1: a level of 255 gives +0.5, so with Texture 40 it brightens by 1 +
  // 40/60 × 0.5 ≈ 1.33.
  return 1 + photo.Texture / 60.0 * ((1 - fy) * top + fy * bottom);
}

// Linear colour seen along a ray.
void Shade(const TScene& s, V3 ray, double rgb[3]) {
  double nearest = -1;
  const TSphere* hit = nullptr;
  for (const TSphere& b : s.Spheres) {
    const double t = HitSphere(ray, b);
    if (t > 0 && (nearest < 0 || t < nearest)) nearest = t, hit = &b;
  }
  if (hit) {
    const V3 n = Mul(1 / hit->Radius, Add(Mul(nearest, ray), Mul(-1, hit->Centre)));
    // The sky share a tilted normal sees runs from 1 facing up to 0 facing down; the lamp adds
    // Lambert's cosine, and balls take no shadows.
    const double sky = s.Light.Sky * (1 + Dot3(n, s.Frame.Normal)) / 2;
    const double lamp = s.Light.Lamp * std::max(0.0, Dot3(n, s.ToLamp));
    const V3 view = Mul(-1 / std::sqrt(Dot3(ray, ray)), ray);
    const double gloss = s.Light.Gloss * (s.Light.Sky + s.Light.Lamp) * std::pow(std::max(0.0, Dot3(n, view)), 8);
    for (int c = 0; c < 3; ++c) rgb[c] = kBall[c] * (sky + lamp) + gloss;
    return;
  }
  const double along = Dot3(s.Frame.Normal, ray);
  if (!(along < 0)) {
    for (int c = 0; c < 3; ++c) rgb[c] = kGround[c] * s.Light.Sky;
    return;
  }
  const V3 at = Mul(Dot3(s.Frame.Normal, s.Frame.Origin) / along, ray);
  const V3 rel = Add(at, Mul(-1, s.Frame.Origin));
  const TSurfacePoint p{Dot3(rel, s.Frame.E1), Dot3(rel, s.Frame.E2)};
  const bool leaf = s.OnLeaf(p);
  const double light = SurfaceLight(s, at) * TextureAt(s.Photo, p.S, p.T, s.Photo.Seed + (leaf ? 1 : 0));
  for (int c = 0; c < 3; ++c) rgb[c] = (leaf ? kLeaf[c] : kGround[c]) * light;
}

// Picture boxes (loaded pixels) a ball's silhouette may touch.
struct TBox {
  int32_t X0, Y0, X1, Y1;
};

std::vector<TBox> BallBoxes(const TScene& s) {
  std::vector<TBox> boxes;
  for (const TSphere& b : s.Spheres) {
    const double cu = s.CX + s.F * b.Centre.x / b.Centre.z, cv = s.CY + s.F * b.Centre.y / b.Centre.z;
    // The box half-side is 1.8 times the silhouette's across semi-axis F R / Z, plus 3 pixels; the
    // +1 widens the far edge past truncation.
    const double reach = 1.8 * s.F * b.Radius / b.Centre.z + 3;
    boxes.push_back({int32_t(cu - reach), int32_t(cv - reach), int32_t(cu + reach) + 1, int32_t(cv + reach) + 1});
  }
  return boxes;
}

bool NearBall(const std::vector<TBox>& boxes, int32_t x, int32_t y) {
  return std::any_of(boxes.begin(), boxes.end(),
                     [&](const TBox& b) { return x >= b.X0 && x <= b.X1 && y >= b.Y0 && y <= b.Y1; });
}

// One float plane per channel, row by row.
struct TPlanes {
  int32_t Width, Height;
  std::vector<float> Channel[3];
};

void CastRays(const TScene& s, TPlanes& planes) {
  const std::vector<TBox> boxes = BallBoxes(s);
  for (int32_t y = 0; y < planes.Height; ++y)
    for (int32_t x = 0; x < planes.Width; ++x) {
      // Pixels in a ball box take 4 × 4 stratified samples, at offsets from -0.375 to 0.375 of a
      // pixel; elsewhere one ray goes through the pixel centre.
      const int n = NearBall(boxes, x, y) ? kBallSamples : 1;
      double sum[3] = {};
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          const double u = x + (i + 0.5) / n - 0.5, v = y + (j + 0.5) / n - 0.5;
          double rgb[3];
          Shade(s, V3{(u - s.CX) / s.F, (v - s.CY) / s.F, 1}, rgb);
          for (int c = 0; c < 3; ++c) sum[c] += rgb[c];
        }
      for (int c = 0; c < 3; ++c) planes.Channel[c][size_t(y) * planes.Width + x] = float(sum[c] / (n * n));
    }
}

// One line through the kernel's 2 radius + 1 taps, its ends clamped; out
// every stride floats. Away from the ends no index needs clamping.
void BlurLine(const float* line, int32_t n, const float* kernel, int radius, float* out, size_t stride) {
  for (int32_t x = 0; x < n; ++x) {
    float v = 0;
    // Interior taps read directly, while near the ends each index is clamped: at x = 1 with radius
    // 3, the taps read 0,0,0,1,2,3,4.
    if (x >= radius && x + radius < n)
      for (int k = -radius; k <= radius; ++k) v += kernel[k + radius] * line[x + k];
    else
      for (int k = -radius; k <= radius; ++k) v += kernel[k + radius] * line[std::clamp(x + k, 0, n - 1)];
    out[x * stride] = v;
  }
}

// Separable Gaussian, edges clamped.
void Blur(TPlanes& planes, double sigma) {
  if (!(sigma > 0)) return;
  // Three sigmas each side: sigma 0.8 gives radius 3 and 7 taps, normalised to sum 1 so flat areas
  // keep their level.
  const int radius = int(std::ceil(3 * sigma));
  std::vector<float> kernel(2 * radius + 1);
  float total = 0;
  for (int k = -radius; k <= radius; ++k) total += kernel[k + radius] = float(std::exp(-k * k / (2 * sigma * sigma)));
  for (float& k : kernel) k /= total;
  const int32_t w = planes.Width, h = planes.Height;
  std::vector<float> line(std::max(w, h));
  for (std::vector<float>& plane : planes.Channel) {
    for (int32_t y = 0; y < h; ++y) {  // along rows
      float* row = plane.data() + size_t(y) * w;
      // Each line is copied out first because BlurLine writes back into the plane it reads.
      std::copy(row, row + w, line.data());
      BlurLine(line.data(), w, kernel.data(), radius, row, 1);
    }
    for (int32_t x = 0; x < w; ++x) {  // along columns
      float* column = plane.data() + x;
      for (int32_t y = 0; y < h; ++y) line[y] = column[size_t(y) * w];
      BlurLine(line.data(), h, kernel.data(), radius, column, size_t(w));
    }
  }
}

// About normal noise of unit spread from the pixel's place: a sum of four uniforms.
double NoiseAt(int32_t x, int32_t y, int c, uint32_t seed) {
  double sum = 0;
  // Row index y × 4 + k gives each pixel four distinct lattice cells, and seed × 7 + c separates
  // the channels.
  for (int k = 0; k < 4; ++k) sum += TextureNoise(x, y * 4 + k, seed * 7 + c) / 255.0;
  // Four uniforms on 0..1 have mean 2 and variance 1/3, hence minus 2 and times √3.
  return (sum - 2) * std::sqrt(3.0);
}

void Encode(const TPlanes& planes, const TLighting& light, uint32_t seed, TBitmap& bitmap) {
  // Dividing by Sky + Lamp maps albedo 1 under the whole of both to 1; the floor guards against
  // zero light.
  const double scale = 1 / std::max(1e-9, light.Sky + light.Lamp);
  for (int32_t y = 0; y < planes.Height; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < planes.Width; ++x)
      for (int c = 0; c < 3; ++c) {
        const double linear = std::max(0.0, planes.Channel[c][size_t(y) * planes.Width + x] * scale);
        // Ground albedo 0.12 under sky 1 alone encodes to 255 × 0.12^(1/2.2) ≈ 97, before noise.
        const double level = 255 * std::pow(linear, 1 / light.Gamma) + light.Noise * NoiseAt(x, y, c, seed);
        row[3 * x + 2 - c] = static_cast<uint8_t>(std::clamp(std::nearbyint(level), 0.0, 255.0));
      }
  }
}

}  // namespace

bool SurelyApart(double cosApart, double seen, double lampRadius, double sinLampRadius) {
  constexpr double kMargin = 1e-6;
  // If the lamp's radius plus the ball's bounded radius could pass a right angle, the sine bound
  // no longer orders the angles, so nothing is ruled out.
  if (lampRadius + kPi / 2 * seen > kPi / 2 - kMargin) return false;
  return cosApart <= 0 || std::sqrt(1 - cosApart * cosApart) >= sinLampRadius + seen + kMargin;
}

TLighting EvenLight() { return TLighting{}; }

TLighting LampLight(double elevationDegrees, double azimuthDegrees) {
  TLighting light;
  light.Sky = 0.35;
  light.Lamp = 0.65;
  light.LampElevation = elevationDegrees;
  light.LampAzimuth = azimuthDegrees;
  return light;
}

void RenderLitPhoto(const TCameraPhoto& photo, const TLighting& light, TBitmap& bitmap) {
  QImage image(std::max(0, photo.Width), std::max(0, photo.Height), QImage::Format_BGR888);
  // Negative sizes give an empty image. Only a null image for a non-empty size counts as out of
  // memory; an empty photo leaves an empty bitmap.
  if (photo.Width > 0 && photo.Height > 0 && image.isNull()) throw EOutOfMemory();
  bitmap.Assign(image);
  if (image.isNull()) return;
  TPlanes planes{photo.Width, photo.Height, {}};
  for (std::vector<float>& plane : planes.Channel) plane.assign(size_t(photo.Width) * photo.Height, 0);
  // Rays, then the lens's blur, then the sensor's encoding and noise
  CastRays(SceneOf(photo, light), planes);
  Blur(planes, light.BlurSigma);
  Encode(planes, light, photo.Seed, bitmap);
}

TCameraPhoto PlannedPhoto(const TScenePlan& plan) {
  TCameraPhoto photo;
  photo.Width = plan.Width;
  photo.Height = plan.Height;
  photo.Focal35 = plan.Focal35;
  photo.Distance = plan.Distance;
  photo.TiltDegrees = plan.Tilt;
  photo.AzimuthDegrees = plan.Azimuth;
  photo.BallDiameter = plan.BallDiameter;
  const double w = plan.Width, h = plan.Height;
  // The leaf: a wavy lens about a fifth of the view across
  const double leafU = plan.Beside ? 0.3 * w : (w - 1) / 2.0, leafV = (h - 1) / 2.0;
  TSurfacePoint centre, side;
  photo.BackProject(leafU, leafV, centre);
  photo.BackProject(leafU + 0.1 * w, leafV, side);
  const double half = std::hypot(side.S - centre.S, side.T - centre.T);
  constexpr int kSteps = 24;
  for (int k = 0; k < 2 * kSteps; ++k) {
    // The outline has 48 vertices over a full turn. sin a |sin a| makes pointed tips, with T
    // growing as a² near them, and the wave ripples the edge five times by ±6%.
    const double a = kPi * k / kSteps, wave = 1 + 0.06 * std::sin(5 * a);
    photo.Leaf.push_back({centre.S + half * std::cos(a) * wave,
                          centre.T + 0.55 * half * std::sin(a) * std::abs(std::sin(a)) * wave});
  }
  // The balls: a ring around the leaf, or two columns on the right
  for (int k = 0; k < plan.Balls; ++k) {
    double u, v;
    if (plan.Beside) {
      const int rows = (plan.Balls + 1) / 2;
      // Even k go in the column at 0.68 w, odd k at 0.86 w, and every other row is pushed 0.03 w
      // right. With 7 balls, k = 5 sits at 0.86 w, 0.627 h.
      u = w * (k % 2 ? 0.86 : 0.68) + 0.03 * w * ((k / 2) % 2);
      v = h * (0.12 + 0.76 * (rows > 1 ? double(k / 2) / (rows - 1) : 0.5));
    } else {
      const double a = 2 * kPi * (k + 0.5) / plan.Balls;
      u = (w - 1) / 2.0 + 0.37 * w * std::cos(a);
      v = (h - 1) / 2.0 + 0.35 * h * std::sin(a);
    }
    TSurfacePoint p;
    photo.BackProject(u, v, p);
    photo.Balls.push_back(p);
  }
  return photo;
}
