// What the window asks before a file is replaced or work is lost, and the
// results table kept between sessions.
#include <QFileInfo>
#include <QTableWidget>
#include <algorithm>

#include "platform/FileName.h"
#include "platform/FilePath.h"
#include "platform/OutputTarget.h"
#include "results/ResultsFile.h"
#include "results/ResultsStore.h"
#include "settings/Utils.h"
#include "ui/ErrorBox.h"
#include "ui/Question.h"
#include "ui/ResultsDock.h"
#include "ui/fMain.h"

std::string TfMain::AskSavePath(const TFileDialogRequest& request, TFileContent writes,
                                const std::function<std::string(const std::string&)>& extended) {
  const std::string typed = AskSaveFileName(request);
  if (typed.empty()) return {};
  const std::string path = extended(typed);
  std::vector<std::string> open;
  if (!FSession->PicturePath().empty()) open.push_back(FSession->PicturePath());
  const std::string refusal = OutputRefusal(path, writes, open);
  if (!refusal.empty()) {
    ShowError(refusal);
    return {};
  }
  return MayReplace(this, path) ? path : std::string();
}

bool TfMain::SaveResultsAsked() {
  const std::string path = AskSavePath(SaveRequest("Ergebnistabelle als CSV speichern", "Ergebnisse.csv",
                                                   "CSV-Datei (*.csv)", "csv"),
                                       TFileContent::Other,
                                       [](const std::string& typed) { return WithDefaultExtension(typed, "csv"); });
  if (path.empty()) return false;
  try {
    SaveResultsCsv(path, FResults);
  } catch (const std::exception& error) {
    ShowError(error.what());
    return false;
  }
  FResultsUnsaved = false;
  return true;
}

bool TfMain::MeasurementUnsaved() const {
  return FMeasurementUnsaved && FSession->Balls() && !FSession->PicturePath().empty();
}

std::string TfMain::PictureName() const {
  return QFileInfo(FileNameText(FSession->PicturePath())).fileName().toStdString();
}

// One question for each thing that would be lost, each naming what it saves.
bool TfMain::MayDropWork(bool closing) {
  if (MeasurementUnsaved() && !MayDropMeasurement()) return false;
  return !closing || !FResultsUnsaved || FResults.empty() || MayDropResults();
}

bool TfMain::MayDropMeasurement() {
  // A measurement file keeps no line scale: nothing to save it as.
  if (FSession->LineScale())
    return Ask(this, {"Die Messung von " + PictureName() +
                          " ist nicht gespeichert. Mit dem Maßstab aus einer Strecke lässt sie sich nicht als "
                          "Messung speichern; die Ergebnistabelle behält ihre Zahlen.\nMessung verwerfen?",
                      {"Verwerfen", "Abbrechen"},
                      1}) == 0;
  const size_t answer = Ask(this, {"Messung von " + PictureName() +
                                       " speichern?\nIhre Flächen und Durchmesser sind noch nicht gespeichert.",
                                   {"Speichern", "Verwerfen", "Abbrechen"},
                                   0});
  return answer == 1 || (answer == 0 && SaveMeasurementAsked());
}

bool TfMain::MayDropResults() {
  const size_t rows = FResults.size();
  const size_t answer =
      Ask(this, {"Ergebnistabelle (" + std::to_string(rows) + (rows == 1 ? " Zeile" : " Zeilen") +
                     ") als CSV speichern?\nDie Zeilen bleiben auch ohne CSV in der Tabelle, beim nächsten Start "
                     "wieder.",
                 {"Speichern", "Nicht speichern", "Abbrechen"},
                 0});
  return answer == 1 || (answer == 0 && SaveResultsAsked());
}

void TfMain::mnDeleteResultsClick() {
  const std::vector<size_t> selected = Results->SelectedRows();
  if (selected.empty()) return;
  for (auto row = selected.rbegin(); row != selected.rend(); ++row)
    FResults.erase(FResults.begin() + static_cast<std::ptrdiff_t>(*row));
  Results->Table->clearSelection();
  Results->Refresh();
  FResultsUnsaved = true;
  StoreResults();
  updateActions();
}

std::string TfMain::ResultsStorePath() {
  std::string path = IniFilePath();
  if (path.empty()) return {};
  if (path.ends_with(".ini")) path.resize(path.size() - 4);
  return path + ".ergebnisse.json";
}

// The rows of the last session, shown as they were left.
void TfMain::LoadResults() {
  if (ResultsStorePath().empty()) return;
  try {
    FResults = ReadResultsStore(ResultsStorePath());
  } catch (const std::exception& error) {
    FStoreErrorShown = true;  // the damaged file stays until the table changes
    ShowError(error.what());
  }
  Results->Refresh();
  if (!FResults.empty()) Results->show();
}

void TfMain::StoreResults() {
  if (ResultsStorePath().empty()) return;
  try {
    WriteResultsStore(ResultsStorePath(), FResults);
  } catch (const std::exception& error) {
    if (!FStoreErrorShown) ShowError(std::string(error.what()) + " (Ergebnistabelle für den nächsten Start)");
    FStoreErrorShown = true;
  }
}
