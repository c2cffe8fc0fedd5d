#pragma once
// The file dialogs of the window's commands. Like the error box, tests put a
// handler in the dialog's place: it sees what the dialog would have been
// asked and answers with a file name.
#include <functional>
#include <string>

class QWidget;

struct TFileDialogRequest {
  bool Save = true;
  std::string Title;           // what is saved or opened; empty: the platform's
  std::string Folder;          // where the dialog starts; empty: the platform's choice
  std::string SuggestedName;   // the file name offered, may be empty
  std::string Filter;          // "Name (*.x);;Name (*.y)"; the first one is chosen
  std::string DefaultSuffix;   // the chosen filter's extension replaces it when it names one
  bool ConfirmReplace = true;  // the window asks before an existing file is replaced
};

// The chosen file's full path, or an empty text for a cancelled dialog.
using TFileDialogHandler = std::function<std::string(const TFileDialogRequest& request)>;

std::string AskFileName(QWidget* parent, const TFileDialogRequest& request);
// Replaces the dialog; an empty handler restores it. Returns the previous one.
TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler);
