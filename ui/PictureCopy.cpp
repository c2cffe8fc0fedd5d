#include "ui/PictureCopy.h"

void CopyPicture(const TBitmap& from, TBitmap& to) {
  to.Assign(from.Image());
  CopyCanvasSettings(from.Canvas(), to.Canvas());
}
