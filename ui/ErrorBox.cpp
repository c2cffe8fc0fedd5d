#include "ui/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace {
TErrorHandler& Handler() {
  static TErrorHandler handler;
  return handler;
}
}  // namespace

void ShowError(const std::string& message) {
  if (Handler()) {
    Handler()(message);
    return;
  }
  QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Korvella"),
                        QString::fromStdString(message));
}

TErrorHandler SetErrorHandler(TErrorHandler handler) {
  TErrorHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}
