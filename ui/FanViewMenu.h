#pragma once
// "Ansicht" → "Fächer halbdurchsichtig" and "Linien zu den Kugeln": how the
// fans and the area command's lines are drawn into the picture. Both are
// kept in the settings file; unset, the fans are opaque and the lines drawn.
#include <QObject>

class QAction;
class QMenu;
class TCanvas;

class TFanViewMenu : public QObject {
  Q_OBJECT

 public:
  // Adds the two items to menu, checked as the settings say.
  explicit TFanViewMenu(QMenu& menu);

  QAction *mnSeeThrough = nullptr, *mnBallLines = nullptr;

  bool SeeThrough() const;
  bool BallLines() const;
  // The canvas the fans are drawn with blends them over the picture while
  // they are to be see-through, and paints them opaque otherwise.
  void ApplyTo(TCanvas& canvas) const;

 signals:
  void changed();

 private:
  void Toggled(QAction* item, const char* key);
};

// While it lives, lines drawn on canvas leave its pixels as they are: the
// area command without its lines to the balls.
class TLinesHidden {
 public:
  TLinesHidden(TCanvas& canvas, bool hidden);
  ~TLinesHidden();
  TLinesHidden(const TLinesHidden&) = delete;
  TLinesHidden& operator=(const TLinesHidden&) = delete;

 private:
  TCanvas& FCanvas;
  unsigned char FOpacity;
};
