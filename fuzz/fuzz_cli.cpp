// The command line on any arguments: the parsers accept or refuse with
// their own errors, and an accepted polygon written out again reads the same.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cli/Options.h"
#include "measurement/RefBalls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = TextOf(data, size);
  try {
    const std::vector<TPoint> vertices = ParsePolygon(text);
    std::string again;
    for (const TPoint& p : vertices) again += std::to_string(p.X) + "," + std::to_string(p.Y) + " ";
    const std::vector<TPoint> reread = ParsePolygon(again);
    Require(reread.size() == vertices.size(), "polygon reads back");
    for (size_t i = 0; i < vertices.size(); ++i)
      Require(reread[i].X == vertices[i].X && reread[i].Y == vertices[i].Y, "vertex reads back");
  } catch (const ECliUsage&) {
  }
  try {
    for (const auto& [row, diameter] : ParseDiameters(text)) {
      Require(row >= 1, "rows start at 1");
      Require(IsValidDiameter(diameter), "a diameter read is valid");
    }
  } catch (const ECliUsage&) {
  }
  // The whole command line, arguments separated by NUL bytes.
  std::vector<std::string> args;
  size_t begin = 0;
  for (size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '\0') {
      args.push_back(text.substr(begin, i - begin));
      begin = i + 1;
    }
  try {
    ParseCommandLine(args);
  } catch (const ECliUsage&) {
  }
  return 0;
}
