#include "ui/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace {
TErrorHandler& ErrorHandler() {
  static TErrorHandler handler;
  return handler;
}
}  // namespace

void ShowError(const std::string& message) {
  if (ErrorHandler()) {
    ErrorHandler()(message);
    return;
  }
  QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Korvella"),
                        QString::fromStdString(message));
}

TErrorHandler SetErrorHandler(TErrorHandler handler) {
  TErrorHandler previous = std::move(ErrorHandler());
  ErrorHandler() = std::move(handler);
  return previous;
}
