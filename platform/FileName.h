#pragma once
// File names as the user types them into a save dialog.
#include <QFileInfo>
#include <string>

#include "platform/FilePath.h"

// The name with "." + extension added when its file name has none.
inline std::string WithDefaultExtension(const std::string& typed, const std::string& extension) {
  if (!QFileInfo(FileNameText(typed)).suffix().isEmpty()) return typed;
  return typed + (typed.ends_with('.') ? "" : ".") + extension;
}
