#include "camera/FocalLength.h"

#include <libexif/exif-data.h>

#include <cmath>
#include <memory>

namespace {

struct TExifFree {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};
using TExif = std::unique_ptr<ExifData, TExifFree>;

// A whole-number entry (SHORT or LONG), 0 when absent.
double WholeEntry(ExifData* data, ExifTag tag) {
  ExifEntry* entry = exif_data_get_entry(data, tag);
  if (!entry || entry->components < 1) return 0;
  const ExifByteOrder order = exif_data_get_byte_order(data);
  if (entry->format == EXIF_FORMAT_SHORT) return exif_get_short(entry->data, order);
  if (entry->format == EXIF_FORMAT_LONG) return exif_get_long(entry->data, order);
  return 0;
}

// A RATIONAL entry, 0 when absent or over zero.
double RationalEntry(ExifData* data, ExifTag tag) {
  ExifEntry* entry = exif_data_get_entry(data, tag);
  if (!entry || entry->components < 1 || entry->format != EXIF_FORMAT_RATIONAL) return 0;
  const ExifRational r = exif_get_rational(entry->data, exif_data_get_byte_order(data));
  return r.denominator ? double(r.numerator) / r.denominator : 0;
}

// Millimetres per unit of FocalPlaneResolutionUnit (2 inch, the default; 3 cm;
// 4 mm; 5 micrometres).
double UnitMillimetres(double unit) {
  if (unit == 3) return 10;
  if (unit == 4) return 1;
  if (unit == 5) return 0.001;
  return 25.4;
}

TFocalLength From35(TFocalSource source, double focal35, int32_t w, int32_t h) {
  return {source, focal35, TCamera::FromFocal35(focal35, w, h).F};
}

}  // namespace

TCamera TFocalLength::CameraFor(int32_t origWidth, int32_t origHeight) const {
  TCamera camera = TCamera::FromFocal35(0, origWidth, origHeight);
  camera.F = Pixels;
  return camera;
}

std::optional<TFocalLength> ExifFocalLength(const std::string& path, int32_t origWidth, int32_t origHeight) {
  const TExif data(exif_data_new_from_file(path.c_str()));
  if (!data) return std::nullopt;
  if (const double f35 = WholeEntry(data.get(), EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM); f35 > 0)
    return From35(TFocalSource::Exif, f35, origWidth, origHeight);
  // The lens's focal length on the sensor's pixel pitch
  const double focal = RationalEntry(data.get(), EXIF_TAG_FOCAL_LENGTH);
  const double perUnit = RationalEntry(data.get(), EXIF_TAG_FOCAL_PLANE_X_RESOLUTION);
  if (!(focal > 0) || !(perUnit > 0)) return std::nullopt;
  const double unit = WholeEntry(data.get(), EXIF_TAG_FOCAL_PLANE_RESOLUTION_UNIT);
  double pixels = focal * perUnit / UnitMillimetres(unit);
  // The resolution counts pixels of the camera's picture; a smaller copy has fewer
  const double exifW = WholeEntry(data.get(), EXIF_TAG_PIXEL_X_DIMENSION);
  const double exifH = WholeEntry(data.get(), EXIF_TAG_PIXEL_Y_DIMENSION);
  if (exifW > 0 && exifH > 0) pixels *= std::hypot(double(origWidth), double(origHeight)) / std::hypot(exifW, exifH);
  TFocalLength result{TFocalSource::Exif, 0, pixels};
  result.Focal35 = pixels * FilmDiagonal35() / std::hypot(double(origWidth), double(origHeight));
  return result;
}

TFocalLength ChooseFocalLength(const std::optional<TFocalLength>& exif, int32_t origWidth, int32_t origHeight,
                               double settingFocal35, double commandLineFocal35) {
  // A value typed for this run is meant, even against a wrong EXIF entry.
  if (commandLineFocal35 > 0) return From35(TFocalSource::CommandLine, commandLineFocal35, origWidth, origHeight);
  if (exif) return *exif;
  if (settingFocal35 > 0) return From35(TFocalSource::Settings, settingFocal35, origWidth, origHeight);
  return {};
}

TFocalLength ResolveFocalLength(const std::string& path, int32_t origWidth, int32_t origHeight,
                                double settingFocal35, double commandLineFocal35) {
  // The file is not read when the command line decides.
  if (commandLineFocal35 > 0) return ChooseFocalLength(std::nullopt, origWidth, origHeight, 0, commandLineFocal35);
  return ChooseFocalLength(ExifFocalLength(path, origWidth, origHeight), origWidth, origHeight, settingFocal35, 0);
}

TFocalLength BallFocalLength(double pixels, int32_t origWidth, int32_t origHeight) {
  TCamera camera = TCamera::FromFocal35(0, origWidth, origHeight);
  camera.F = pixels;
  return {TFocalSource::Balls, camera.Focal35(), pixels};
}
