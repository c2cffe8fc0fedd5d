#pragma once
// "Ansicht" → "Kugelsuche": whether a detection run searches every picture
// scale for balls ("automatisch") or only the halved picture ("nur
// halbiertes Bild (wie bisher)"). The choice is kept in the settings file as soon as it is made.
#include <QObject>

#include "detection/ScaleSearch.h"

class QAction;
class QMenu;

class TScaleSearchMenu : public QObject {
  Q_OBJECT

 public:
  // Adds the submenu to menu, checked as the settings say (automatic when unset).
  explicit TScaleSearchMenu(QMenu& menu);

  QMenu* mnScaleSearch = nullptr;
  QAction *mnAutomatic = nullptr, *mnAsBefore = nullptr;

  bool Automatic() const;
  // The choice for a run on the picture file at path (its full size for small balls).
  TScaleChoice Choice(const std::string& path) const;

 public slots:
  void mnScaleSearchClick();
};

// The settings key of the choice: 1 automatic, 0 the halved picture alone.
inline constexpr const char* ScaleSearchSection = "Detection";
inline constexpr const char* ScaleSearchKey = "ScaleSearch";
