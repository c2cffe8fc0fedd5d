// "Messung speichern…" and "Messung öffnen…" of the main window's File menu.
#include <QFileDialog>
#include <QFileInfo>
#include <exception>

#include "measurementfile/MeasurementFile.h"
#include "settings/Utils.h"
#include "ui/ErrorBox.h"
#include "ui/GridBallTable.h"
#include "ui/Tools.h"
#include "ui/fMain.h"

namespace {

const char* const kMeasurementFilter = "Messungen (*.json);;Alle Dateien (*)";

// A name typed without an extension gets ".json".
std::string WithJsonExtension(const std::string& path) {
  return path.empty() || !QFileInfo(QString::fromStdString(path)).suffix().isEmpty() ? path : path + ".json";
}

// The file's diameters and fans on the balls the detection has just found.
void ApplyMeasurement(TfMain& main, const TMeasurement& m, const std::string& path) {
  RestoreDiameters(m, *main.FBalls, main.Tools()->BallTable(), path);

  // Opening the picture started a new measurement: the fans go on an empty list.
  for (const std::vector<TPoint>& polygon : m.Polygons)
    ReplayPolygon(polygon, main.Image1->Picture(), *main.FTriangles, main.FBalls.get());
  main.Image1->Repaint();
  main.State.AreaCalcEnabled = !m.Polygons.empty();
  main.updateActions();
  if (!m.Polygons.empty()) main.Tools()->sbAreaCalcClick();
}

}  // namespace

void TfMain::SaveMeasurement1Click() {
  const std::string path = WithJsonExtension(
      SaveDialogHook ? SaveDialogHook()
                     : QFileDialog::getSaveFileName(this, QStringLiteral("Messung speichern"), QString(),
                                                    kMeasurementFilter)
                           .toStdString());
  if (path.empty()) return;
  try {
    SaveMeasurement(path);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TfMain::OpenMeasurement1Click() {
  const std::string path =
      OpenDialogHook ? OpenDialogHook()
                     : QFileDialog::getOpenFileName(this, QStringLiteral("Messung öffnen"), QString(), kMeasurementFilter)
                           .toStdString();
  if (path.empty()) return;
  try {
    OpenMeasurement(path);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TfMain::SaveMeasurement(const std::string& path) {
  if (FPicturePath.empty() || !FBalls || !FTools)
    throw EMeasurementFile("Es gibt noch keine Messung: öffnen Sie ein Bild und erkennen Sie die Referenzkugeln.");
  TMeasurement m;
  m.Picture = StoredPicturePath(path, FPicturePath);
  m.Diameters = TableDiameters(FTools->BallTable());
  m.Polygons = FTriangles ? FTriangles->FanPolygons() : std::vector<std::vector<TPoint>>();
  m.Unit = ReadIniString("General", "Unit", "mm");
  m.Total = FTriangles ? FTriangles->TotalArea() : 0;
  WriteMeasurementFile(path, m);
}

void TfMain::OpenMeasurement(const std::string& path) {
  // Everything in the file is checked before the window changes.
  const TMeasurement m = ReadMeasurementFile(path);
  if (!FTools || !FTriangles) return;
  OpenPicture(ResolvedPicturePath(path, m.Picture));
  CheckPolygonsOnPicture(m, Image1->Picture(), path);
  FTools->DetectBalls([this, m, path](bool completed) {
    if (!completed || !FBalls || !FTools) return;  // the run's error is shown already
    try {
      ApplyMeasurement(*this, m, path);
    } catch (const std::exception& error) {
      ShowError(error.what());
    }
  });
}
