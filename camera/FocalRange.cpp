#include "camera/FocalRange.h"

#include <cmath>

#include "platform/NumberText.h"

namespace {

const char* SourceText(TFocalSource source) {
  switch (source) {
    case TFocalSource::Exif: return "aus den EXIF-Daten des Bildes";
    case TFocalSource::Settings: return "aus der Einstellung \"FocalLength35mm\" im Abschnitt \"Camera\"";
    case TFocalSource::CommandLine: return "von der Befehlszeile (--focal-35mm)";
    case TFocalSource::None: break;
  }
  return "";
}

}  // namespace

std::optional<std::string> FocalOutOfRange(const TFocalLength& focal) {
  if (focal.Source == TFocalSource::None) return std::nullopt;
  if (focal.Focal35 >= kMinFocal35 && focal.Focal35 <= kMaxFocal35 && std::isfinite(focal.Pixels) &&
      focal.Pixels > 0)
    return std::nullopt;
  return "die Brennweite " + FloatToStr(focal.Focal35) + " mm (Kleinbild) " + SourceText(focal.Source) +
         " liegt außerhalb dessen, was Kameras haben (" + FloatToStr(kMinFocal35) + " bis " +
         FloatToStr(kMaxFocal35) + " mm)";
}
