#include "ui/PictureCopy.h"

void CopyCanvasSettings(const TCanvas& from, TCanvas& to) {
  to.PenColor = from.PenColor;
  to.PenStyle = from.PenStyle;
  to.BrushColor = from.BrushColor;
  to.BrushStyle = from.BrushStyle;
  to.FontColor = from.FontColor;
  to.FontHeight = from.FontHeight;
}

void CopyPicture(const TBitmap& from, TBitmap& to) {
  to.Assign(from.Image());
  CopyCanvasSettings(from.Canvas(), to.Canvas());
}
