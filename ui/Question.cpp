#include "ui/Question.h"

#include <sys/stat.h>

#include <QMessageBox>
#include <algorithm>
#include <QPushButton>

#include "platform/FilePath.h"

namespace {

TQuestionHandler& QuestionHandler() {
  static TQuestionHandler handler;
  return handler;
}

}  // namespace

size_t Ask(QWidget* parent, const TQuestion& question) {
  if (QuestionHandler()) return QuestionHandler()(question);
  QMessageBox box(QMessageBox::Question, QStringLiteral("Korvella"), QString::fromStdString(question.Text),
                  QMessageBox::NoButton, parent);
  std::vector<QPushButton*> buttons;
  for (const std::string& text : question.Buttons)
    buttons.push_back(box.addButton(QString::fromStdString(text), QMessageBox::ActionRole));
  if (buttons.empty()) return 0;
  box.setDefaultButton(buttons[std::min(question.Default, buttons.size() - 1)]);
  box.setEscapeButton(buttons.back());
  box.exec();
  const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  return chosen == buttons.end() ? buttons.size() - 1 : static_cast<size_t>(chosen - buttons.begin());
}

TQuestionHandler SetQuestionHandler(TQuestionHandler handler) {
  TQuestionHandler previous = std::move(QuestionHandler());
  QuestionHandler() = std::move(handler);
  return previous;
}

bool MayReplace(QWidget* parent, const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return true;
  return Ask(parent, {"Die Datei " + FileNameText(path).toStdString() + " ist schon vorhanden.\nSoll sie ersetzt werden?",
                      {"Ersetzen", "Abbrechen"},
                      1}) == 0;
}
