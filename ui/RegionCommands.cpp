#include "ui/RegionCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPolygonF>
#include <QSpinBox>
#include <QStatusBar>
#include <cmath>
#include <exception>

#include "session/MeasurementSession.h"
#include "platform/NumberText.h"
#include "session/FoundRegions.h"
#include "ui/AreaHeadline.h"
#include "ui/ErrorBox.h"
#include "ui/GridBallTable.h"
#include "ui/RegionsDock.h"
#include "ui/Tools.h"
#include "ui/fMain.h"

namespace {

QPolygonF Outline(const std::vector<TPoint>& polygon) {
  QPolygonF outline;
  for (const TPoint& p : polygon) outline << QPointF(p.X + 0.5, p.Y + 0.5);
  return outline;
}

// A coloured line on a dark halo, its screen width at every zoom.
void StrokeOutline(QPainter& painter, const QPolygonF& outline, const QColor& colour, Qt::PenStyle style) {
  QPen halo(QColor(0, 0, 0, 150), 4);
  halo.setCosmetic(true);
  painter.setPen(halo);
  painter.drawPolygon(outline);
  QPen pen(colour, 2, style);
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.drawPolygon(outline);
}

// The pixel class in the window's words.
QString RegionClassCaption(TRegionClass regionClass) {
  switch (regionClass) {
    case TRegionClass::Green: return QStringLiteral("grün");
    case TRegionClass::Dark: return QStringLiteral("dunkel");
    case TRegionClass::Bright: return QStringLiteral("hell");
    default: return QStringLiteral("automatisch");
  }
}

// The session's balls; none before the detection ran.
const TRefBalls& BallsOf(TMeasurementSession& session) {
  static const TRefBalls none;
  const TRefBalls* balls = session.Balls();
  return balls ? *balls : none;
}

}  // namespace

TRegionCommands::TRegionCommands(TfMain& main) : QObject(&main), FMain(main) {
  Dock = new TRegionsDock(&main);
  main.addDockWidget(Qt::RightDockWidgetArea, Dock);
  Dock->hide();
  Menu = main.menuBar()->addMenu(QStringLiteral("Flächen"));
  MarkingTool = Menu->addAction(QString::fromUtf8(ToolCaption(TTool::Marking)), this, [this] {
    FMain.SetTool(MarkingTool->isChecked() ? TTool::Marking : TTool::None);
  });
  OutlineTool =
      Menu->addAction(QString::fromUtf8(ToolCaption(TTool::Outline)), this, &TRegionCommands::OutlineToolClick);
  LengthTool = Menu->addAction(QString::fromUtf8(ToolCaption(TTool::Line)), this, &TRegionCommands::LengthToolClick);
  ScaleTool = Menu->addAction(QString::fromUtf8(ToolCaption(TTool::LineScale)), this, &TRegionCommands::ScaleToolClick);
  // One tool at a time, or none.
  auto* tools = new QActionGroup(this);
  tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (QAction* tool : {MarkingTool, OutlineTool, LengthTool, ScaleTool}) {
    tool->setCheckable(true);
    tools->addAction(tool);
  }
  Menu->addSeparator();
  ClearScale = Menu->addAction(QStringLiteral("Maßstab aus Strecke entfernen"), this, &TRegionCommands::ClearScaleClick);
  FindRegions = Menu->addAction(QStringLiteral("Flächen automatisch finden"), this, &TRegionCommands::FindRegionsClick);
  SplitTouching = Menu->addAction(QStringLiteral("Berührende Flächen trennen"));
  SplitTouching->setCheckable(true);
  Menu->addSeparator();
  ShowList = Dock->toggleViewAction();
  ShowList->setText(QStringLiteral("Flächenliste"));
  Menu->addAction(ShowList);

  connect(Dock, &TRegionsDock::regionSelected, this, [this](int region) {
    FHighlighted = region;
    FMain.Image1->update();
  });
  connect(Dock, &TRegionsDock::nameEdited, this, &TRegionCommands::NameEdited);
  connect(Dock, &TRegionsDock::deleteRequested, this, &TRegionCommands::DeleteRegion);
  connect(Dock->Tolerance, &QSpinBox::valueChanged, this, [this] { Grow(); });
  connect(main.Image1, &TPictureView::pointerMoved, this, [this](int x, int y) {
    FCursor = TPoint{x, y};
    if (FLineStart) FMain.Image1->update();
  });
  // Over the marking's own overlay
  auto below = main.Image1->Overlay;
  main.Image1->Overlay = [this, below](QPainter& painter) {
    if (below) below(painter);
    Paint(painter);
  };
}

void TRegionCommands::updateActions() {
  const TMeasurementSession& session = FMain.Session();
  const bool open = !FMain.State.RunInProgress && !FMain.Image1->Picture().Empty();
  const bool ready = open && session.Balls();
  const bool scaled = open && (session.Balls() || session.LineScale());
  OutlineTool->setEnabled(scaled);
  LengthTool->setEnabled(scaled);
  FindRegions->setEnabled(ready);
  ScaleTool->setEnabled(open);
  MarkingTool->setEnabled(!FMain.State.RunInProgress);
  MarkingTool->setChecked(FMain.FPolygonMarking.FMarking);
  // A tool whose scale has gone (the line scale taken away, no balls) is off.
  for (QAction* tool : {OutlineTool, LengthTool, ScaleTool})
    if (tool->isChecked() && !tool->isEnabled() && !FMain.State.RunInProgress) ShowTool(TTool::None);
  ClearScale->setEnabled(open && session.LineScale());
  if (!ready && !FGrown.Empty()) {
    FGrown = TRegionOutline();
    FMain.Image1->update();
  }
}

// --- "Umriss automatisch" ------------------------------------------------------

void TRegionCommands::OutlineToolClick() { FMain.SetTool(OutlineTool->isChecked() ? TTool::Outline : TTool::None); }

TTool TRegionCommands::ActiveTool() const {
  if (OutlineTool->isChecked()) return TTool::Outline;
  if (LengthTool->isChecked()) return TTool::Line;
  if (ScaleTool->isChecked()) return TTool::LineScale;
  return TTool::None;
}

void TRegionCommands::ShowTool(TTool tool) {
  MarkingTool->setChecked(tool == TTool::Marking);
  OutlineTool->setChecked(tool == TTool::Outline);
  LengthTool->setChecked(tool == TTool::Line);
  ScaleTool->setChecked(tool == TTool::LineScale);
  FSeed.reset();
  FGrown = TRegionOutline();
  FLineStart.reset();
  FLine.reset();
  if (ActiveTool() != TTool::None) Dock->show();
  FMain.Image1->update();
}

// The hint of the tool that is on, empty for none.
QString TRegionCommands::ActiveToolHint() const {
  if (OutlineTool->isChecked() && OutlineTool->isEnabled())
    return QStringLiteral("Umriss automatisch: Linksklick in die Fläche, Toleranz anpassen, Rechtsklick übernimmt "
                          "den Umriss");
  if (LengthTool->isChecked() && LengthTool->isEnabled())
    return QStringLiteral("Strecke: Anfang und Ende mit der linken Maustaste anklicken");
  if (ScaleTool->isChecked() && ScaleTool->isEnabled())
    return QStringLiteral("Maßstab: Anfang und Ende einer Strecke bekannter Länge (z. B. eines Lineals) mit der "
                          "linken Maustaste anklicken");
  return {};
}

bool TRegionCommands::LineToolOn() const {
  return (LengthTool->isChecked() && LengthTool->isEnabled()) || (ScaleTool->isChecked() && ScaleTool->isEnabled());
}

bool TRegionCommands::MouseDown(Qt::MouseButton button, int x, int y) {
  if (LineToolOn() && button == Qt::LeftButton) {
    LineClick({x, y});
    return true;
  }
  if (!OutlineTool->isChecked() || !OutlineTool->isEnabled()) return false;
  if (button == Qt::LeftButton) {
    // The tolerance starts from the clicked neighbourhood and its surroundings
    FSeed = TPoint{x, y};
    const QSignalBlocker quiet(Dock->Tolerance);
    Dock->Tolerance->setValue(DefaultTolerance(FMain.Session().UnmarkedPicture(), BallsOf(FMain.Session()), *FSeed));
    Grow();
    return true;
  }
  if (button != Qt::RightButton) return false;
  if (!FGrown.Empty()) CloseOutlines({FGrown.Outline});
  FSeed.reset();
  FGrown = TRegionOutline();
  FMain.Image1->update();
  FMain.AreaInputsChanged();
  return true;
}

// Holes count in: a region of the window is one polygon.
void TRegionCommands::Grow() {
  if (!FSeed || !OutlineTool->isChecked()) return;
  FGrown = GrowRegion(FMain.Session().UnmarkedPicture(), BallsOf(FMain.Session()), *FSeed, Dock->Tolerance->value(),
                      true);
  FMain.Image1->update();
}

// --- "Strecke" --------------------------------------------------------------------

void TRegionCommands::LengthToolClick() { FMain.SetTool(LengthTool->isChecked() ? TTool::Line : TTool::None); }

void TRegionCommands::ScaleToolClick() {
  FMain.SetTool(ScaleTool->isChecked() ? TTool::LineScale : TTool::None);
}

// The first click starts the line, the second measures it or sets the scale by it.
void TRegionCommands::LineClick(TPoint p) {
  if (!FLineStart) {
    FLineStart = p;
    FLine.reset();
    FMain.Image1->update();
    return;
  }
  const TPoint a = *FLineStart;
  FLineStart.reset();
  FLine = std::pair{a, p};
  FMain.Image1->update();
  if (ScaleTool->isChecked())
    SetScale(a, p);
  else
    MeasureLine(a, p);
}

// With the ball table's diameters, or the line scale.
void TRegionCommands::MeasureLine(TPoint a, TPoint b) {
  if (!FMain.Tools()) return;
  try {
    const TSettings& settings = FMain.RefreshSettings();
    const TMeasurementSession::TLength length = FMain.Session().MeasureLength(a, b, settings.FocalLength35);
    std::string text = "Strecke: " + FormatFloat("#0.0000", length.Length) + " " + settings.Unit;
    if (const auto& line = FMain.Session().LineScale())
      text += " (" + LineScaleCaption(*line, settings.Unit) + ")";
    else
      text += " (Kugel " + std::to_string(length.Ball + 1) + ")";
    if (length.Corrected)
      text += ", auf der Fläche " + FormatFloat("#0.00", length.CorrectedLength) + " " + settings.Unit;
    Dock->LengthLabel->setText(QString::fromStdString(text));
  } catch (const std::exception& error) {
    Dock->LengthLabel->clear();
    ShowError(error.what());
  }
}

std::optional<double> TRegionCommands::AskLength(double pixels, const std::string& unit) {
  if (AskLengthHook) return AskLengthHook(pixels, unit);
  bool ok = false;
  const double length = QInputDialog::getDouble(
      &FMain, QStringLiteral("Maßstab aus Strecke"),
      QString::fromStdString("Wahre Länge der Strecke (" + FormatFloat("#0.0", pixels) + " px) in " + unit + ":"), 0,
      0, 1e9, 4, &ok);
  return ok ? std::optional(length) : std::nullopt;
}

// The scale for every later area, perimeter and length of this picture; a
// total on show is brought up to date.
void TRegionCommands::SetScale(TPoint a, TPoint b) {
  FMain.SetTool(TTool::None);
  try {
    const std::string unit = FMain.RefreshSettings().Unit;
    const double pixels = std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
    const std::optional<double> length = AskLength(pixels, unit);
    if (!length) return;
    FMain.Session().SetLineScale(MakeLineScale(a, b, *length));
    FMain.MeasurementChanged();
    FMain.statusBar()->showMessage(
        QString::fromStdString(LineScaleCaption(*FMain.Session().LineScale(), unit) + " gesetzt"), 5000);
  } catch (const std::exception& error) {
    ShowError(error.what());
    return;
  }
  ScaleChanged();
}

void TRegionCommands::ClearScaleClick() {
  FMain.Session().ClearLineScale();
  FMain.MeasurementChanged();
  FMain.statusBar()->showMessage(QStringLiteral("Maßstab aus Strecke entfernt: die Kugeln skalieren die Flächen"), 5000);
  ScaleChanged();
}

// A total on show is recomputed by the new scale; with none left it goes.
void TRegionCommands::ScaleChanged() {
  FComputed = false;
  FillList();
  FMain.AreaInputsChanged();
}

// --- "Flächen automatisch finden" ----------------------------------------------

void TRegionCommands::FindRegionsClick() {
  TMeasurementSession& session = FMain.Session();
  if (!session.HasAcceptedBall()) {
    ShowError(kNoAcceptedBallMessage);
    return;
  }
  try {
    const TRegionsFound found =
        ::FindRegions(session.UnmarkedPicture(), *session.Balls(), TRegionSearch{TRegionClass::Auto, 0, true, SplitTouching->isChecked()});
    std::vector<std::vector<TPoint>> outlines;
    for (const TRegionOutline& region : found.Regions) outlines.push_back(region.Outline);
    FMain.statusBar()->showMessage(QStringLiteral("Flächen automatisch gefunden: %1 (%2)")
                                       .arg(outlines.size())
                                       .arg(RegionClassCaption(found.Class)));
    if (outlines.empty()) return;
    CloseOutlines(outlines);
    Dock->show();
    if (FMain.Tools()) FMain.Tools()->sbAreaCalcClick();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

// --- The regions ----------------------------------------------------------------

// As right clicks close polygons; a further right click then closes none of them again.
void TRegionCommands::CloseOutlines(const std::vector<std::vector<TPoint>>& outlines) {
  BeforeRegionCloses();
  for (const std::vector<TPoint>& outline : outlines) FMain.Session().CloseRegion(outline, FMain.Image1->Picture());
  FMain.FPolygonMarking.ForgetPolygon();
  FMain.Image1->Repaint();
  FMain.MeasurementChanged();
  RegionsChanged();
  FMain.updateActions();
}

void TRegionCommands::BeforeRegionCloses() {
  if (FMain.Session().RegionCount() > 0) return;
  FBeforeRegions.Assign(FMain.Image1->Picture().Image());
  FBeforePath = FMain.Session().PicturePath();
}

void TRegionCommands::DeleteRegion(int region) {
  TMeasurementSession& session = FMain.Session();
  if (FMain.State.RunInProgress || region < 0 || static_cast<size_t>(region) >= session.RegionCount()) return;
  session.DeleteRegion(static_cast<size_t>(region));
  FMain.MeasurementChanged();
  FMain.FPolygonMarking.ForgetPolygon();
  FHighlighted = -1;
  RedrawRegions();
  RegionsChanged();
  FMain.AreaInputsChanged();
}

// The picture as it was before its first region, with the others' marks and
// fans again; without that picture the pixels stay as they are.
void TRegionCommands::RedrawRegions() {
  TBitmap& picture = FMain.Image1->Picture();
  if (FBeforePath != FMain.Session().PicturePath() || FBeforeRegions.Width() != picture.Width() ||
      FBeforeRegions.Height() != picture.Height())
    return;
  picture.Assign(FBeforeRegions.Image());
  FMain.Session().RedrawRegions(picture);
  FMain.Image1->Repaint();
}

void TRegionCommands::RedrawFans() {
  if (FMain.State.RunInProgress) return;
  RedrawRegions();
  FMain.AreaInputsChanged();
  FMain.Image1->Repaint();
}

void TRegionCommands::RegionsChanged() {
  FComputed = false;
  // A new picture: nothing of the tools' clicks on the last one
  if (FMain.Session().RegionCount() == 0) {
    FSeed.reset();
    FGrown = TRegionOutline();
    FLineStart.reset();
    FLine.reset();
  }
  FillList();
}

void TRegionCommands::AreaComputed(const TPerspectiveRun& perspective) {
  FPerspective = perspective;
  FComputed = true;
  FillList();
}

void TRegionCommands::FillList() {
  try {
    const std::vector<TRegionResult> regions = FMain.Session().Regions(FComputed ? &FPerspective : nullptr);
    std::vector<TShapeFigures> shapes;
    for (const TRegionResult& r : regions) shapes.push_back(PolygonFigures(r.Polygon, r.Area));
    Dock->Show(regions, FComputed, FMain.RefreshSettings().Unit, shapes);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  FMain.Image1->update();
}

// The shown name typed again, or nothing, leaves the region unnamed.
void TRegionCommands::NameEdited(int region, const QString& name) {
  const std::string typed = name.toStdString();
  TRegionResult unnamed;
  unnamed.Number = region + 1;
  FMain.Session().SetRegionName(static_cast<size_t>(region), typed == unnamed.ShownName() ? "" : typed);
  FMain.MeasurementChanged();
  FMain.RenameResult(static_cast<size_t>(region));
  // The list is filled again once the name's editor has closed: refilled
  // under it, the editor's cell would be gone when the table closes it.
  QMetaObject::invokeMethod(this, &TRegionCommands::FillList, Qt::QueuedConnection);
}

void TRegionCommands::Paint(QPainter& painter) const {
  const std::vector<std::vector<TPoint>> polygons = FMain.Session().Triangles().FanPolygons();
  const bool highlighted = FHighlighted >= 0 && static_cast<size_t>(FHighlighted) < polygons.size();
  const bool line = (LengthTool->isChecked() || ScaleTool->isChecked()) && (FLine || (FLineStart && FCursor));
  if (!highlighted && FGrown.Empty() && !line) return;
  painter.save();
  painter.scale(FMain.Image1->Zoom(), FMain.Image1->Zoom());
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (highlighted) StrokeOutline(painter, Outline(polygons[static_cast<size_t>(FHighlighted)]), Qt::cyan, Qt::SolidLine);
  if (!FGrown.Empty()) StrokeOutline(painter, Outline(FGrown.Outline), Qt::magenta, Qt::DashLine);
  if (line) {
    const auto [a, b] = FLineStart ? std::pair{*FLineStart, *FCursor} : *FLine;
    QPolygonF points = Outline({a, b});
    StrokeOutline(painter, points, Qt::yellow, FLineStart ? Qt::DashLine : Qt::SolidLine);
  }
  painter.restore();
}
