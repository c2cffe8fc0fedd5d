#pragma once
// "Ansicht" → "Brennweite (35 mm)…": the camera's focal length for photos
// whose EXIF data give none, so that the perspective-corrected area needs no
// hand-edited settings file. Kept in the settings ("Camera",
// "FocalLength35mm") as soon as it is entered; the picture's EXIF data and
// the command line's --focal-35mm come before it.
#include <QObject>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

class TFocalLengthMenu : public QObject {
  Q_OBJECT

 public:
  TFocalLengthMenu(QMenu& menu, QWidget& dialogParent);

  QAction* mnFocalLength = nullptr;
  // Tests answer in place of the dialog: the value entered (0: none), or
  // nothing for a cancelled dialog.
  std::function<std::optional<double>(double current)> AskHook;

 signals:
  // A new value was stored.
  void changed();

 public slots:
  void mnFocalLengthClick();

 private:
  std::optional<double> Ask(double current);
  QWidget& FParent;
};

// The text the setting is written as: '.' as the decimal point, which every
// locale reads; empty for 0, no focal length.
std::string FocalSettingText(double focal35);
