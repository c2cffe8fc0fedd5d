#pragma once
// Camera photos under real light: the scene of a TCameraPhoto ray-cast
// sample by sample (spheres resting on the textured surface), lit by a
// uniform sky and a round lamp of some angular size whose soft shadows the
// balls cast on the surface, then blurred like a lens, gamma-encoded and
// given sensor noise. The balls' silhouettes stay exact (supersampled), so
// the true geometry is that of the plain renderer.
#include <cstdint>

#include "platform/Raster.h"
#include "tools/synthetic/CameraPhoto.h"

struct TLighting {
  double Sky = 1;              // sky radiance, linear; a surface facing up gets all of it
  double Lamp = 0;             // lamp irradiance on a surface facing the lamp, linear
  double LampElevation = 60;   // degrees above the surface
  double LampAzimuth = 30;     // degrees within the surface, from its S axis toward T
  double LampRadius = 3;       // degrees: the lamp's angular radius, the shadows' softness
  double Gloss = 0.15;         // the balls' highlight toward the camera
  double Gamma = 2.2;
  double BlurSigma = 0.8;      // loaded pixels
  double Noise = 1.5;          // grey levels, standard deviation
};

// Whether a ball's disc, seen (the sine of its angular radius) from a point
// of the surface, surely lies apart from the lamp's disc (angular radius
// lampRadius, radians), their centres an angle of cosine cosApart apart: then
// the ball covers none of the lamp, found without the angles themselves. The
// ball's angular radius is at most seen pi / 2, and within a right angle the
// sine of a sum of two angles is at most the sum of their sines; the margin
// outweighs every rounding.
bool SurelyApart(double cosApart, double seen, double lampRadius, double sinLampRadius);

// Sky only: evenly lit, no shadows.
TLighting EvenLight();
// Sky and a lamp at the elevation (degrees), from the azimuth (degrees).
TLighting LampLight(double elevationDegrees, double azimuthDegrees = 30);

// Paints the photo at its full size, 24 bits per pixel. Throws EOutOfMemory.
void RenderLitPhoto(const TCameraPhoto& photo, const TLighting& light, TBitmap& bitmap);

// A scene laid out in the picture: balls of BallDiameter on a ring around a
// leaf at the picture's centre, or (Beside) in a block on the right with the
// leaf on the left. The leaf is sized to the picture's view of the surface.
struct TScenePlan {
  int32_t Width = 3000, Height = 2000;
  double Focal35 = 35, Distance = 400, Tilt = 25, Azimuth = 0;
  int Balls = 7;
  double BallDiameter = 7.5;
  bool Beside = false;
};
TCameraPhoto PlannedPhoto(const TScenePlan& plan);
