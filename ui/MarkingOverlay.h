#pragma once
// The live outline of the polygon being marked: its edges so far and a line
// from the last vertex to the cursor, painted over the shown picture and
// never into its pixels, so it follows the cursor and leaves nothing behind.
#include <QObject>
#include <optional>

#include "imaging/Vision.h"
#include "session/PolygonMarking.h"

class QPainter;
class TPictureView;

class TMarkingOverlay : public QObject {
  Q_OBJECT

 public:
  // Paints on view and follows the cursor over it; the marking is read at
  // every paint.
  TMarkingOverlay(TPictureView& view, const TPolygonMarking& marking);

  // The picture pixel under the cursor while it is over the picture.
  std::optional<TPoint> Cursor() const { return FCursor; }

  // Over the view at its zoom; edges run through the centres of the vertex
  // pixels, as the outline of the closed polygon will.
  void Paint(QPainter& painter) const;

 private:
  void FollowCursor(std::optional<TPoint> cursor);
  // A polygon is being marked from its first vertex until it is closed or
  // marking is switched; a closed polygon shows its own outline in the
  // picture, which the overlay would hide.
  bool Shown() const { return FMarking.PolyCount > 0 && FMarking.VerticesToTakeBack() > 0; }

  TPictureView& FView;
  const TPolygonMarking& FMarking;
  std::optional<TPoint> FCursor;
};
