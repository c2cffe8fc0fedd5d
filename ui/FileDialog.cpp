#include "ui/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>

#include "platform/FilePath.h"

namespace {

TFileDialogHandler& DialogHandler() {
  static TFileDialogHandler handler;
  return handler;
}

// "PNG-Bild (*.png)" names the extension png; "(*)" names none.
QString FilterSuffix(const QString& filter) {
  const QRegularExpressionMatch match = QRegularExpression(R"(\(\*\.(\w+))").match(filter);
  return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

std::string AskFileName(QWidget* parent, const TFileDialogRequest& request) {
  if (DialogHandler()) return DialogHandler()(request);
  QFileDialog dialog(parent);
  if (!request.Title.empty()) dialog.setWindowTitle(QString::fromStdString(request.Title));
  dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The window asks itself, about the name really written (an extension added).
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!request.Filter.empty()) dialog.setNameFilter(QString::fromStdString(request.Filter));
  dialog.setDefaultSuffix(QString::fromStdString(request.DefaultSuffix));
  if (!request.DefaultSuffix.empty()) {
    // A name typed without extension takes the extension of the chosen type,
    // so the question before replacing asks about the file really written.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
      if (!FilterSuffix(f).isEmpty()) dialog.setDefaultSuffix(FilterSuffix(f));
    });
  }
  if (!request.Folder.empty()) dialog.setDirectory(FileNameText(request.Folder));
  if (!request.SuggestedName.empty())
    dialog.selectFile(FileNameText(request.SuggestedName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return FileNameBytes(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler) {
  TFileDialogHandler previous = std::move(DialogHandler());
  DialogHandler() = std::move(handler);
  return previous;
}
