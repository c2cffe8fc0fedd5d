#include "cli/CellText.h"

#include "platform/Utf8Text.h"

std::string CellText(const std::string& text) {
  const std::string cell = EscapeStrayBytes(text);
  if (!cell.empty() && std::string("=+-@\t\r").find(cell.front()) != std::string::npos) return "'" + cell;
  return cell;
}
