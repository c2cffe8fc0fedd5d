#pragma once
// The window's questions (replace a file? save unsaved work?). Like the error
// box, tests put a handler in the box's place: it sees the question and
// answers with the index of a button.
#include <functional>
#include <string>
#include <vector>

class QWidget;

struct TQuestion {
  std::string Text;
  std::vector<std::string> Buttons;  // the last answers Esc
  size_t Default = 0;                // the button Enter chooses
};

using TQuestionHandler = std::function<size_t(const TQuestion& question)>;

// The index of the button chosen.
size_t Ask(QWidget* parent, const TQuestion& question);
// Replaces the box; an empty handler restores it. Returns the previous one.
TQuestionHandler SetQuestionHandler(TQuestionHandler handler);

// "Ersetzen" or "Abbrechen" for an existing file: true when it may be replaced
// (also when there is no such file).
bool MayReplace(QWidget* parent, const std::string& path);
