#include "cli/Options.h"

#include <charconv>
#include <sstream>

#include "platform/NumberText.h"

namespace {

bool ParseInt(const std::string& text, int32_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  const auto result = std::from_chars(first, last, value);
  return first != last && result.ec == std::errc() && result.ptr == last;
}

// The value after an option; throws when it is missing.
const std::string& ValueOf(const std::vector<std::string>& args, size_t& i) {
  if (i + 1 >= args.size()) throw ECliUsage("option " + args[i] + " needs a value");
  return args[++i];
}

void TakePicture(std::string& picture, const std::string& arg) {
  if (!picture.empty()) throw ECliUsage("unexpected argument '" + arg + "'");
  picture = arg;
}

TDetectOptions ParseDetect(const std::vector<std::string>& args) {
  TDetectOptions o;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json") {
      o.Json = true;
    } else if (a == "--save-accu") {
      o.SaveAccu = ValueOf(args, i);
    } else if (a == "--save-edge") {
      o.SaveEdge = ValueOf(args, i);
    } else if (a == "--save-marked") {
      o.SaveMarked = ValueOf(args, i);
    } else if (a == "--save-chart") {
      const std::string& n = ValueOf(args, i);
      if (!ParseInt(n, o.ChartIndex) || o.ChartIndex < 0)
        throw ECliUsage("--save-chart needs a chart number 0, 1, 2 ..., not '" + n + "'");
      o.SaveChart = ValueOf(args, i);
    } else if (a.size() > 1 && a[0] == '-') {
      throw ECliUsage("unknown option " + a + " for detect");
    } else {
      TakePicture(o.Picture, a);
    }
  }
  return o;
}

bool ParseModel(const std::string& name) {
  if (name != "text" && name != "perspective")
    throw ECliUsage("--model is text or perspective, not '" + name + "'");
  return name == "perspective";
}

double ParseFocal35(const std::string& text) {
  double value = 0;
  if (!TryStrToFloat(text, value) || !(value > 0))
    throw ECliUsage("--focal-35mm needs a focal length in mm (35 mm terms), not '" + text + "'");
  return value;
}

TAreaOptions ParseArea(const std::vector<std::string>& args) {
  TAreaOptions o;
  bool polygon = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json") {
      o.Json = true;
    } else if (a == "--polygon") {
      o.Polygon = ValueOf(args, i);
      polygon = true;
    } else if (a == "--diameter") {
      o.Diameter = ValueOf(args, i);
    } else if (a == "--diameters") {
      o.Diameters.push_back(ValueOf(args, i));
    } else if (a == "--unit") {
      o.Unit = ValueOf(args, i);
    } else if (a == "--model") {
      o.Perspective = ParseModel(ValueOf(args, i));
    } else if (a == "--focal-35mm") {
      o.Focal35 = ParseFocal35(ValueOf(args, i));
    } else if (a.size() > 1 && a[0] == '-') {
      throw ECliUsage("unknown option " + a + " for area");
    } else {
      TakePicture(o.Picture, a);
    }
  }
  if (!polygon) throw ECliUsage("area needs --polygon \"X,Y X,Y ...\"");
  return o;
}

}  // namespace

TCommand ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) throw ECliUsage("no command given");
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return THelpRequest{};
  TCommand command;
  if (args[0] == "detect") {
    command = ParseDetect(args);
  } else if (args[0] == "area") {
    command = ParseArea(args);
  } else {
    throw ECliUsage("unknown command '" + args[0] + "'");
  }
  const std::string& picture = std::holds_alternative<TDetectOptions>(command)
                                   ? std::get<TDetectOptions>(command).Picture
                                   : std::get<TAreaOptions>(command).Picture;
  if (picture.empty()) throw ECliUsage("no picture file given");
  return command;
}

std::string UsageText() {
  return "Usage:\n"
         "  korvella-cli detect PICTURE.bmp [--json] [--save-accu FILE.bmp] [--save-edge FILE.bmp]\n"
         "                      [--save-marked FILE.bmp] [--save-chart N FILE.bmp]\n"
         "  korvella-cli area PICTURE.bmp --polygon \"X,Y X,Y ...\" [--diameter D]\n"
         "                    [--diameters ROW=D,ROW=D ...] [--unit U] [--json]\n"
         "                    [--model text|perspective] [--focal-35mm MM]\n"
         "\n"
         "detect opens and halves the picture, finds the reference balls and prints the\n"
         "report line and every matched object (chart N belongs to object N).\n"
         "area also closes the polygon (pixels of the halved picture) into a fan of\n"
         "triangles and prints its area as the palette shows it, e.g. \"1.4172 qmm\".\n"
         "Ball diameters default to the \"BallDiameter\" setting of korvella.ini.\n"
         "--model perspective first prints the real area on the photographed surface\n"
         "(pinhole camera, surface plane through the balls' contact points); it needs\n"
         "the focal length: the picture's EXIF data, else \"FocalLength35mm\" in section\n"
         "\"Camera\" of korvella.ini, else --focal-35mm.\n";
}

std::vector<TPoint> ParsePolygon(const std::string& text) {
  std::vector<TPoint> vertices;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const size_t comma = word.find(',');
    TPoint p;
    if (comma == std::string::npos || !ParseInt(word.substr(0, comma), p.X) ||
        !ParseInt(word.substr(comma + 1), p.Y))
      throw ECliInput("bad polygon vertex '" + word + "': expected X,Y in whole pixels, e.g. \"10,20 80,20 80,70\"");
    vertices.push_back(p);
  }
  if (vertices.size() < 3)
    throw ECliInput("a polygon needs at least 3 vertices, got " + std::to_string(vertices.size()));
  return vertices;
}

void CheckDiameter(const std::string& text) {
  double value = 0;
  if (!TryStrToFloat(text, value))
    throw ECliInput("diameter '" + text + "' is not a number (decimal separator '" +
                    std::string(1, DecimalSeparator()) + "')");
}

std::vector<std::pair<int32_t, std::string>> ParseDiameters(const std::string& text) {
  // Split at ',', ';' and blanks, then join a piece without '=' to the one
  // before it: it is the decimal part of a number written with a comma.
  std::vector<std::string> pieces;
  std::string piece;
  char separator = 0;
  auto flush = [&] {
    if (piece.empty()) return;
    if (piece.find('=') == std::string::npos && !pieces.empty() && separator == ',')
      pieces.back() += "," + piece;
    else
      pieces.push_back(piece);
    piece.clear();
  };
  for (const char c : text) {
    if (c == ',' || c == ';' || c == ' ' || c == '\t') {
      flush();
      separator = c;
    } else {
      piece += c;
    }
  }
  flush();
  std::vector<std::pair<int32_t, std::string>> entries;
  for (const std::string& p : pieces) {
    const size_t equals = p.find('=');
    int32_t row = 0;
    if (equals == std::string::npos || !ParseInt(p.substr(0, equals), row) || row < 1)
      throw ECliInput("bad ball diameter '" + p + "': expected ROW=D with a ball table row 1, 2, ...");
    const std::string diameter = p.substr(equals + 1);
    CheckDiameter(diameter);
    entries.emplace_back(row, diameter);
  }
  return entries;
}
