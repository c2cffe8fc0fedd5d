#include "cli/JsonLine.h"

std::string JsonLine(TJson object, const char* format) {
  object["format"] = format;
  object["version"] = kOutputVersion;
  return JsonText(object, TStrayBytes::Escape) + "\n";
}
