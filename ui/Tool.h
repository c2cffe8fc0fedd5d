#pragma once
// The tool the clicks on the picture go to: one at a time, or none.

enum class TTool { None, Marking, Outline, Line, LineScale };

// The tool's name as its menu item and the palette say it; empty for none.
inline const char* ToolCaption(TTool tool) {
  switch (tool) {
    case TTool::Marking: return "Flächenmarkierung";
    case TTool::Outline: return "Umriss automatisch";
    case TTool::Line: return "Strecke";
    case TTool::LineScale: return "Maßstab aus Strecke setzen…";
    case TTool::None: break;
  }
  return "";
}
