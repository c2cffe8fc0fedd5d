#pragma once
// Reading JSON from files nobody vouches for: the library's parser keeps its
// own state on the heap, but a document nested without end would still be
// copied and freed recursively later, so nesting is refused while parsing,
// as is a key given twice in one object (the library keeps the last silently).
#include <cstddef>
#include <string>

#include "json/JsonText.h"

// Why a text was refused. A syntax fault has its line and column (from 1) and
// no place; a refused structure has its place as a JSON pointer
// ("/polygons/0"), line and column 0.
struct TJsonFault {
  size_t Line = 0, Column = 0;
  std::string Place;
  std::string Reason;
};

class EJsonFault : public std::runtime_error {
 public:
  explicit EJsonFault(TJsonFault fault) : std::runtime_error(fault.Reason), Fault(std::move(fault)) {}
  TJsonFault Fault;
};

// The document in text, with no array or object deeper than maxDepth levels
// (the outermost is level 1) and no key twice in an object. Throws EJsonFault.
TJson ParseBoundedJson(const std::string& text, size_t maxDepth);

// A key or text as it stands in a message: escaped JSON without its quotes,
// so that no control character or line break reaches the reader's terminal.
std::string EscapedText(const std::string& text);
