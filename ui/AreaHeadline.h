#pragma once
// The palette's true area under the ball-scaled total: a heading that names
// it, the corrected area in the total's type made bold, and a wrapped line
// of its tilt, distance and notes, or of what is missing and how to give it.
// On a tilted photo the ball-scaled total is off by 4-25 %; the corrected
// one is the figure to copy, so it must be as easy to find.
#include <string>

class QLabel;
class QWidget;
struct TPerspectiveRun;
struct TLineScale;

struct TTrueAreaLabels {
  QLabel* Heading = nullptr;  // "Wahre Fläche (perspektivisch korrigiert)"
  QLabel* Value = nullptr;    // "12554,3000 qmm", or "nicht verfügbar"
  QLabel* Details = nullptr;
};

extern const char* const kTrueAreaHeading;
extern const char* const kNoTrueArea;

// Three labels on palette, stacked from top down to bottom, width wide; the
// value takes total's font, bold.
TTrueAreaLabels CreateTrueAreaLabels(QWidget& palette, const QLabel& total, int left, int top, int width,
                                     int bottom);

void ShowTrueArea(const TTrueAreaLabels& labels, const TPerspectiveRun& run, const std::string& unit);

// A picture scaled by a line: no corrected area, and the scale used
// ("Maßstab: Strecke 100 mm = 812,4 px").
void ShowLineScale(const TTrueAreaLabels& labels, const TLineScale& scale, const std::string& unit);
// "Maßstab: Strecke 100 mm = 812,4 px"
std::string LineScaleCaption(const TLineScale& scale, const std::string& unit);
