#pragma once
// The face both windows use for their controls.
#include <QFont>

// "MS Sans Serif" 8 point is an 11-pixel face; DejaVu Sans is the sans face
// every installation of the program has.
inline QFont FormFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  return font;
}
