#include "ui/fMain.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <exception>
#include <memory>

#include "imaging/PictureFile.h"
#include "imaging/PictureReader.h"
#include "imaging/PictureSave.h"
#include "session/PolygonMarking.h"
#include "platform/FileName.h"
#include "results/ResultsFile.h"
#include "session/MeasurementSession.h"
#include "platform/FilePath.h"
#include "platform/PlaneCache.h"
#include "ui/AreaHeadline.h"
#include "ui/BackgroundRun.h"
#include "ui/Diagnostics.h"
#include "ui/ScaleSearchMenu.h"
#include "ui/ErrorBox.h"
#include "ui/FanViewMenu.h"
#include "ui/FocalLengthMenu.h"
#include "ui/FormStyle.h"
#include "ui/MarkingOverlay.h"
#include "ui/PictureZoom.h"
#include "ui/RegionCommands.h"
#include "ui/ResultsDock.h"
#include "ui/StatusLine.h"
#include "ui/Tools.h"
#include "ui/WindowPlacement.h"

namespace {

constexpr int kLeft = 235, kTop = 227, kWidth = 719, kHeight = 516;
const char* const kPictureFilter =
    "Bitmaps (*.bmp);;PNG-Bild (*.png);;TIFF-Bild (*.tif *.tiff);;JPEG-Bild (*.jpg *.jpeg);;All files (*)";
const char* const kSavedPictureFilter = "PNG-Bild (*.png);;BMP-Bild (*.bmp)";
const char* const kOpenFilter =
    "Bilder (*.bmp *.png *.jpg *.jpeg *.tif *.tiff *.webp);;Bitmaps (*.bmp);;All files (*)";

QScrollArea* PictureScrollBox(TPictureView* picture) {
  auto* box = new QScrollArea;
  box->setWidgetResizable(false);
  box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  box->setWidget(picture);
  return box;
}

// The report lines under a heading that says what their numbers are.
QWidget* ReportPage(QPlainTextEdit*& memo) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* heading = new QLabel(QStringLiteral(
      "Je Kugelerkennung eine Zeile: Bildbreite | Bildhöhe (Pixel, wie geladen) | Dauer (ms)"));
  heading->setObjectName(QStringLiteral("ReportHeading"));
  heading->setWordWrap(true);  // a narrow window stays narrow
  heading->setContentsMargins(4, 2, 4, 0);
  layout->addWidget(heading);
  memo = new QPlainTextEdit;
  layout->addWidget(memo, 1);
  return page;
}

TMouseButton ToMouseButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return TMouseButton::mbLeft;
    case Qt::RightButton: return TMouseButton::mbRight;
    default: return TMouseButton::mbMiddle;
  }
}

}  // namespace

TfMain::TfMain()
    : DetectionRun([planes = std::make_shared<TPlaneCache>()](TDetectionTargets& targets, tLabelObjcts& objects,
                                                              TRunObserver& observer, const TScaleChoice& choice,
                                                              TScaleReport* report) {
        // The window keeps its last run's planes for the next run on a
        // picture of the same size, so that run faults no fresh memory in.
        const TPlaneCache::TUse use(*planes, targets.Picture.Width(), targets.Picture.Height());
        ::DetectAtScales(targets, objects, observer, choice, report);
      }) {
  setWindowTitle(QStringLiteral("Korvella"));
  setFont(FormFont());
  CreateMenu();
  CreatePages();
  CreateEditMenu();
  CreateViewMenu();
  CreateStatusBar();
  CreateResultsMenu();
  RegionCommands = new TRegionCommands(*this);
  LoadResults();
  move(kLeft, kTop);
  resize(kWidth, kHeight);
  FOuterSize = QSize(kWidth, kHeight);
  RestoreWindowFrame();
  updateActions();
}

// A command still working in the background ends at its next checkpoint.
TfMain::~TfMain() { FRun.reset(); }

void TfMain::CreateMenu() {
  File = menuBar()->addMenu(QStringLiteral("File"));
  Open1 = File->addAction(QStringLiteral("Bild öffnen"), this, &TfMain::Open1Click);
  Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  // "Path" is listed without a command.
  Path1 = File->addAction(QStringLiteral("Path"));
  Save1 = File->addAction(QStringLiteral("Bild speichern"), this, &TfMain::Save1Click);
  SaveAccu1 = File->addAction(QStringLiteral("SaveAccu"), this, &TfMain::SaveAccu1Click);
  SaveEdge1 = File->addAction(QStringLiteral("SaveEdge"), this, &TfMain::SaveEdge1Click);
  SaveVote1 = File->addAction(QStringLiteral("SaveVote"), this, &TfMain::SaveVote1Click);
  File->addSeparator();
  OpenMeasurement1 = File->addAction(QStringLiteral("Messung öffnen…"), this, &TfMain::OpenMeasurement1Click);
  SaveMeasurement1 = File->addAction(QStringLiteral("Messung speichern…"), this, &TfMain::SaveMeasurement1Click);
  File->addSeparator();
  mnTools = File->addAction(QStringLiteral("Werkzeugpalette"), this, &TfMain::mnToolsClick);
  mnTools->setCheckable(true);
  File->addSeparator();
  Close1 = File->addAction(QStringLiteral("Close"), this, &TfMain::Close1Click);
  Close1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void TfMain::CreateEditMenu() {
  mnEdit = menuBar()->addMenu(QStringLiteral("Bearbeiten"));
  mnRemoveVertex = mnEdit->addAction(QStringLiteral("Letzten Eckpunkt entfernen"), this,
                                     &TfMain::mnRemoveVertexClick);
  mnRemoveVertex->setShortcuts(
      {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Z)});
  mnDropPolygon = mnEdit->addAction(QStringLiteral("Polygon verwerfen"), this,
                                    &TfMain::mnDropPolygonClick);
  mnDropPolygon->setShortcut(QKeySequence(Qt::Key_Escape));
}

void TfMain::CreateResultsMenu() {
  Results = new TResultsDock(FResults, this);
  addDockWidget(Qt::BottomDockWidgetArea, Results);
  Results->hide();
  mnResults = menuBar()->addMenu(QStringLiteral("Ergebnisse"));
  mnShowResults = Results->toggleViewAction();
  mnShowResults->setText(QStringLiteral("Ergebnistabelle"));
  mnResults->addAction(mnShowResults);
  mnCopyResults = mnResults->addAction(QStringLiteral("Ergebnisse kopieren"), Results,
                                       &TResultsDock::CopyRows);
  mnSaveResults = mnResults->addAction(QStringLiteral("Ergebnisse speichern…"), this,
                                       &TfMain::mnSaveResultsClick);
  Results->Table->addAction(mnSaveResults);
  mnDeleteResults = mnResults->addAction(QStringLiteral("Zeilen löschen"), this, &TfMain::mnDeleteResultsClick);
  Results->Table->addAction(mnDeleteResults);
  connect(Results->Table, &QTableWidget::itemSelectionChanged, this, &TfMain::updateActions);
}

void TfMain::CreateViewMenu() {
  mnView = menuBar()->addMenu(QStringLiteral("Ansicht"));
  mnZoomIn = mnView->addAction(QStringLiteral("Vergrößern"), Zoom1, &TPictureZoom::ZoomIn);
  // Ctrl++ needs Shift on many keyboards; Ctrl+= is the same key without it.
  mnZoomIn->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  mnZoomOut = mnView->addAction(QStringLiteral("Verkleinern"), Zoom1, &TPictureZoom::ZoomOut);
  mnZoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  mnZoom100 = mnView->addAction(QStringLiteral("Originalgröße (100 %)"), Zoom1,
                                &TPictureZoom::ZoomToActualSize);
  mnZoom100->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  mnZoomFit =
      mnView->addAction(QStringLiteral("An Fenster anpassen"), Zoom1, &TPictureZoom::FitToWindow);
  mnView->addSeparator();
  ScaleSearch = new TScaleSearchMenu(*mnView);
  FocalLength = new TFocalLengthMenu(*mnView, *this);
  mnView->addSeparator();
  FanView = new TFanViewMenu(*mnView);
  FanView->ApplyTo(Image1->Picture().Canvas());
  // The fans shown are drawn again the new way, their area's lines with them.
  connect(FanView, &TFanViewMenu::changed, this, [this] {
    FanView->ApplyTo(Image1->Picture().Canvas());
    if (RegionCommands) RegionCommands->RedrawFans();
  });
  // A corrected area shown is brought up to date with the new focal length.
  connect(FocalLength, &TFocalLengthMenu::changed, this, &TfMain::AreaInputsChanged);
}

void TfMain::CreateStatusBar() {
  StatusLine = std::make_unique<TStatusLine>(*statusBar());
  connect(Image1, &TPictureView::pointerMoved, this, &TfMain::Image1PointerMoved);
  connect(Image1, &TPictureView::pointerLeft, this, &TfMain::Image1PointerLeft);
  connect(Zoom1, &TPictureZoom::zoomChanged, this,
          [this](double zoom) { StatusLine->ShowZoom(zoom); });
  // The zoom commands work on the "Image" page only.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfMain::updateActions);
}

void TfMain::CreatePages() {
  PageControl1 = new QTabWidget;
  setCentralWidget(PageControl1);

  Image1 = new TPictureView;
  Image1->setCursor(Qt::DragMoveCursor);
  connect(Image1, &TPictureView::mouseDown, this, &TfMain::Image1MouseDown);
  MarkingOverlay = new TMarkingOverlay(*Image1, FPolygonMarking);
  ScrollBox1 = PictureScrollBox(Image1);
  Zoom1 = new TPictureZoom(*ScrollBox1, *Image1);
  PageControl1->addTab(ScrollBox1, QStringLiteral("Image"));

  Image2 = new TPictureView;
  ScrollBox2 = PictureScrollBox(Image2);
  PageControl1->addTab(ScrollBox2, QStringLiteral("Accu"));

  Image3 = new TPictureView;
  ScrollBox3 = PictureScrollBox(Image3);
  PageControl1->addTab(ScrollBox3, QStringLiteral("Edge"));

  auto* votes = new QWidget;
  Image4 = new TPictureView(votes, false);
  Image4->setGeometry(0, 0, ChartWidth, ChartHeight);
  Memo1 = new QPlainTextEdit(votes);
  Memo1->setGeometry(512, 8, 185, 361);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Button1 = new QPushButton(QStringLiteral("Button1"), votes);
  Button1->setGeometry(512, 384, 75, 25);
  connect(Button1, &QPushButton::clicked, this, &TfMain::Button1Click);
  Button2 = new QPushButton(QStringLiteral("Button2"), votes);
  Button2->setGeometry(624, 384, 75, 25);
  connect(Button2, &QPushButton::clicked, this, &TfMain::Button2Click);
  PageControl1->addTab(votes, QStringLiteral("Votes"));

  PageControl1->addTab(ReportPage(Memo2), QStringLiteral("Report"));
  PageControl1->setCurrentIndex(0);
}

void TfMain::AttachTools(TfTools* tools) {
  FTools = tools;
  updateActions();
}

// Every enabled, checked and visible state of the menu and the palette, from
// the program's state alone.
void TfMain::updateActions() {
  const bool idle = !State.RunInProgress;
  // Opening a picture and closing cancel a run; the pictures being drawn are
  // not saved half done.
  for (QAction* action : {Path1, Save1, SaveAccu1, SaveEdge1, SaveVote1}) action->setEnabled(idle);
  mnTools->setChecked(FToolsVisible);
  const bool canTakeBack = idle && FPolygonMarking.VerticesToTakeBack() > 0;
  mnRemoveVertex->setEnabled(canTakeBack);
  mnDropPolygon->setEnabled(canTakeBack);
  mnCopyResults->setEnabled(!FResults.empty());
  mnSaveResults->setEnabled(idle && !FResults.empty());
  mnDeleteResults->setEnabled(idle && !Results->SelectedRows().empty());
  OpenMeasurement1->setEnabled(idle && FPrepared && FTools);
  // A measurement file keeps no line scale; closing says so.
  SaveMeasurement1->setEnabled(idle && FSession->Balls() && !FSession->PicturePath().empty() &&
                               !FSession->LineScale());
  const bool zoomable = !Image1->Picture().Empty() && PageControl1->currentIndex() == 0;
  for (QAction* action : {mnZoomIn, mnZoomOut, mnZoom100, mnZoomFit}) action->setEnabled(zoomable);
  if (RegionCommands) RegionCommands->updateActions();
  UpdateStatus();
  if (!FTools) return;

  const bool marking = FPolygonMarking.FMarking;
  FTools->sbRefBall->setEnabled(idle);
  FTools->sbAreaSelect->setEnabled(idle);
  FTools->sbAreaSelect->setChecked(marking);
  FTools->sbTest->setEnabled(idle && marking);
  FTools->sbCalc->setEnabled(idle && marking);
  // Only balls detected on this picture, or a line scale set on it, may scale its polygons.
  FTools->sbAreaCalc->setEnabled(idle && AreaReady());
  FTools->sgBalls->setVisible(State.BallTableShown);
  FTools->pb1->setVisible(State.Detecting);
  FTools->Label1->setVisible(State.AreaLabelsShown);
  FTools->Label2->setVisible(State.AreaLabelsShown);
  for (QLabel* label : {FTools->LabelTrue, FTools->LabelTrueArea, FTools->Label3})
    label->setVisible(State.AreaLabelsShown);
  FTools->setVisible(FToolsVisible);
}

void TfMain::UpdateStatus() { StatusLine->ShowHint(Workflow()); }

void TfMain::ShowDetectionOutcome() { StatusLine->ShowOutcome(Workflow()); }

TWorkflowState TfMain::Workflow() const {
  TWorkflowState workflow;
  workflow.PictureOpen = !Image1->Picture().Empty();
  workflow.RunInProgress = State.Detecting;
  workflow.Detected = State.Detected;
  if (const TRefBalls* balls = FSession->Balls())
    for (int i = 0; i < balls->Count(); ++i) workflow.AcceptedBalls += balls->Items(i).IsBall ? 1 : 0;
  workflow.Marking = FPolygonMarking.FMarking;
  workflow.AreaReady = FSession->Triangles().Count() > 0;
  workflow.MarkingOpen = FPolygonMarking.PolyCount == 0 || FPolygonMarking.VerticesToTakeBack() > 0;
  workflow.AreaShown = State.AreaShown;
  workflow.Note = QString::fromStdString(State.DetectionNote);
  if (ScaleSearch->Automatic() && !FScaleReport.Searched.empty() && !FScaleReport.AnyBall())
    workflow.NoBallText = QString::fromStdString(NoBallMessage(ScaleSearch->Choice(FSession->PicturePath())));
  if (const auto& line = FSession->LineScale())
    workflow.LineScale = QString::fromStdString(LineScaleCaption(*line, FSettings.Unit));
  if (RegionCommands) workflow.ToolHint = RegionCommands->ActiveToolHint();
  return workflow;
}

void TfMain::Image1PointerMoved(int x, int y) { StatusLine->ShowPixel(x, y); }
void TfMain::Image1PointerLeft() { StatusLine->ClearPixel(); }

// --- Start-up and the palette ---------------------------------------------

void TfMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous() || FPrepared) return;
  FPrepared = true;
  FitOuterSize();
  PrepareTools();
}

void TfMain::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  FitOuterSize();
}

// The window's size counts its frame, which the window manager adds only
// once the window is shown, so the client area is fitted when it is known.
void TfMain::FitOuterSize() {
  const QWindow* window = windowHandle();
  // A window restored maximized is fitted when it first comes back to its
  // normal size.
  if (FOuterSizeFitted || !window || window->frameMargins().isNull() || isMaximized()) return;
  FOuterSizeFitted = true;
  const QMargins frame = window->frameMargins();
  resize(FOuterSize.width() - frame.left() - frame.right(),
         FOuterSize.height() - frame.top() - frame.bottom());
}

// Where and how large the window was when it was last closed, on a screen
// that is there now.
void TfMain::RestoreWindowFrame() {
  // Without a stored frame the default place at a size that shows a photo,
  // on a screen too small for it moved up and left so that its status bar
  // shows, and made smaller only when it must.
  const QRect frame =
      StoredWindowFrame().value_or(FirstWindowFrame(QRect(kLeft, kTop, kWidth, kHeight), AvailableScreenRects()));
  move(frame.topLeft());
  FOuterSize = frame.size();
  resize(FOuterSize);
  if (StoredWindowMaximized()) setWindowState(windowState() | Qt::WindowMaximized);
}

void TfMain::PrepareTools() {
  FToolsVisible = false;
  if (FTools) RefreshSettings();
  PlaceTools();
  ToggleTools();
  // Once shown, the palette's frame is known where the platform tells it.
  PlaceTools();
}

// At the stored place while it leaves the menu and the page tabs free, on a
// screen that is there now and clear of the desktop's panels; else beside
// the window.
void TfMain::PlaceTools() {
  if (!FTools) return;
  const QRect frame = frameGeometry();
  const QWidget* tabs = PageControl1->tabBar();
  const int tabsBottom = tabs->mapToGlobal(QPoint(0, tabs->height())).y() - 1;
  const QRect menuAndTabs(frame.topLeft(), QPoint(frame.right(), std::max(tabsBottom, frame.top())));
  FTools->move(PaletteSpot(StoredToolsPosition(), FTools->frameGeometry().size(), frame, menuAndTabs,
                           AvailableScreenRects()));
}

void TfMain::ToggleTools() {
  FToolsVisible = !FToolsVisible;
  updateActions();
}

void TfMain::SaveToolsPosition() {
  if (!FTools) return;
  WriteToolsPosition(FTools->x(), FTools->y());
}

// Nothing is kept from an earlier read: a setting changed while the window
// is open takes effect at the next command that uses it.
const TSettings& TfMain::RefreshSettings() {
  FSettings = ReadSettings();
  SayFaults(FSettings);
  return FSettings;
}

void TfMain::mnToolsClick() { ToggleTools(); }

// --- Closing ----------------------------------------------------------------

void TfMain::Close1Click() { close(); }

void TfMain::closeEvent(QCloseEvent* event) {
  if (State.RunInProgress) {
    State.CloseRequested = true;
    CancelRun();
    event->ignore();
    return;
  }
  if (!MayDropWork(true)) {
    event->ignore();
    return;
  }
  // A program that cannot be closed is worse than a palette that reopens at
  // its old place: the error is shown and the window closes all the same.
  try {
    SaveToolsPosition();
    StoreWindowFrame(*this);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  event->accept();
}

void TfMain::CloseIfRequested() {
  if (!State.CloseRequested) return;
  State.CloseRequested = false;
  close();
}

// --- Pictures ---------------------------------------------------------------

std::string TfMain::AskOpenFileName() {
  if (OpenDialogHook) return OpenDialogHook();
  return FileNameBytes(QFileDialog::getOpenFileName(this, QString(), QString(), kOpenFilter));
}

std::string TfMain::AskSaveFileName(const TFileDialogRequest& request) {
  if (SaveDialogHook) return SaveDialogHook();
  return AskFileName(this, request);
}

// Save dialogs start in the shown picture's folder.
TFileDialogRequest TfMain::SaveRequest(const std::string& title, const std::string& suggestedName,
                                       const std::string& filter, const std::string& defaultSuffix) const {
  TFileDialogRequest request;
  request.Title = title;
  request.SuggestedName = suggestedName;
  request.Filter = filter;
  request.DefaultSuffix = defaultSuffix;
  if (!FSession->PicturePath().empty())
    request.Folder = FileNameBytes(QFileInfo(FileNameText(FSession->PicturePath())).absolutePath());
  return request;
}

void TfMain::Open1Click() {
  if (!MayDropWork(false)) return;
  const std::string path = AskOpenFileName();
  if (path.empty()) return;
  try {
    OpenPicture(path);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TfMain::OpenPicture(const std::string& path) {
  // Load and halve aside, so that a failure leaves the shown picture as it was
  TBitmap loaded;
  int32_t width = 0, height = 0;
  LoadHalvedPictureFile(path, loaded, width, height);
  // A run on the picture shown so far must not reach the new one
  CancelRun();

  // Into Image1's own bitmap, whose canvas settings carry over; the session
  // keeps it unmarked for the detection runs
  Image1->Picture().Assign(loaded.Image());
  FSession->OpenPicture(FileNameBytes(QFileInfo(FileNameText(path)).absoluteFilePath()), width, height, loaded);
  Image1->Repaint();
  setWindowTitle(QFileInfo(FileNameText(path)).absoluteFilePath());
  State.BallTableShown = false;
  State.Detected = false;
  State.DetectionNote.clear();
  FScaleReport = {};
  if (FTools) FTools->ClearBallGrid();
  DropTool();
  StartNewMeasurement();
}

// The polygons of the previous picture, and their area, belong to it alone.
void TfMain::StartNewMeasurement() {
  FMeasurementUnsaved = false;
  FLatestRow.Forget();
  FPolygonMarking.ForgetPolygon();
  FSession->Triangles().Clear();
  State.AreaLabelsShown = false;
  State.AreaShown = false;
  RegionCommands->RegionsChanged();
  updateActions();
}

// "SaveAccu" and "SaveEdge": the name as typed, PNG, BMP, TIFF or JPEG by its
// extension, BMP without one.
void TfMain::SavePicture(const TPictureView& view, const std::string& title) {
  const std::string path = AskSavePath(SaveRequest(title, "", kPictureFilter, ""), TFileContent::Picture,
                                       [](const std::string& typed) { return typed; });
  if (path.empty()) return;
  try {
    SavePictureByExtension(view.Picture(), path, "BMP");
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TfMain::SaveAccu1Click() { SavePicture(*Image2, "Bild der Seite „Accu“ speichern"); }
void TfMain::SaveEdge1Click() { SavePicture(*Image3, "Kantenbild der Seite „Edge“ speichern"); }

// "Bild speichern" and "SaveVote": the picture as shown, marks included, as
// PNG or BMP by the name's extension.
void TfMain::SaveShownPicture(const TPictureView& view, const std::string& nameSuffix, const std::string& title) {
  // Offered: the picture's name with nameSuffix, "bild-markiert.png" for bild.bmp.
  const std::string base =
      FSession->PicturePath().empty()
          ? std::string("Bild")
          : FileNameBytes(QFileInfo(FileNameText(FSession->PicturePath())).completeBaseName());
  const std::string path = AskSavePath(SaveRequest(title, base + "-" + nameSuffix + ".png", kSavedPictureFilter, "png"),
                                       TFileContent::Picture, PictureSaveName);
  if (path.empty()) return;
  try {
    SavePictureByExtension(view.Picture(), path);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TfMain::Save1Click() { SaveShownPicture(*Image1, "markiert", "Bild mit Markierungen speichern"); }
void TfMain::SaveVote1Click() { SaveShownPicture(*Image4, "votes", "Diagramme der Seite „Votes“ speichern"); }

// --- Results ------------------------------------------------------------------

void TfMain::AddResult(const TPerspectiveRun& perspective) {
  const std::string when =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
  std::optional<TResultPerspective> corrected;
  const TPerspective& model = perspective.Model;
  if (model.Valid())
    corrected = TResultPerspective{perspective.Total, model.Plane.TiltDegrees(), model.Plane.AxisDistance(),
                                   perspective.Uncertainty};
  std::vector<TRegionResult> regions = FSession->Regions(&perspective);
  // Each region's own, from models fitted once for all of them.
  if (model.Valid()) {
    const std::vector<double> uncertainties =
        CorrectedUncertainties(model, FSession->Triangles(), FanRanges(FSession->Triangles()));
    for (size_t k = 0; k < regions.size() && k < uncertainties.size(); ++k)
      if (regions[k].Corrected) regions[k].Uncertainty = uncertainties[k];
  }
  const bool first = FResults.empty();
  std::optional<TResultLineScale> line;
  if (const auto& scale = FSession->LineScale()) line = TResultLineScale{scale->Length, scale->Pixels()};
  // A measurement without regions has nothing to show in the table.
  std::vector<TResultRow> rows;
  if (FSession->Triangles().Count() > 0)
    rows = MakeResultRows(FSession->PicturePath(), when, FSession->Balls(), FSession->Triangles(), regions,
                          FSettings.Unit, corrected, line);
  FLatestRow.Put(FResults, std::move(rows), FSession->PicturePath(), FSession->Triangles().FanPolygons());
  FResultsUnsaved = true;
  StoreResults();
  Results->Refresh();
  RegionCommands->AreaComputed(perspective);
  // The table appears with its first rows, a few rows high so the picture
  // keeps most of the window; after that the menu shows and hides it.
  if (first && !FResults.empty()) {
    Results->show();
    resizeDocks({Results}, {120}, Qt::Vertical);
  }
  updateActions();
}

void TfMain::RenameResult(size_t region) {
  const std::vector<std::vector<TPoint>> polygons = FSession->Triangles().FanPolygons();
  if (region >= polygons.size() || region >= FSession->RegionNames().size()) return;
  if (!FLatestRow.Rename(FResults, static_cast<int32_t>(region) + 1, polygons[region], FSession->PicturePath(),
                         FSession->RegionNames()[region]))
    return;
  FResultsUnsaved = true;
  StoreResults();
  Results->Refresh();
}

void TfMain::mnSaveResultsClick() { SaveResultsAsked(); }

// --- Commands of the palette ------------------------------------------------

void TfMain::ToggleAreaMarking() { FPolygonMarking.ToggleAreaMarking(); }

TTool TfMain::ActiveTool() const {
  if (FPolygonMarking.FMarking) return TTool::Marking;
  return RegionCommands ? RegionCommands->ActiveTool() : TTool::None;
}

void TfMain::SetTool(TTool tool) {
  if (FPolygonMarking.FMarking != (tool == TTool::Marking)) ToggleAreaMarking();
  if (RegionCommands) RegionCommands->ShowTool(tool);
  updateActions();
}

void TfMain::DropTool() {
  const TTool was = ActiveTool();
  if (was == TTool::None) return;
  SetTool(TTool::None);
  statusBar()->showMessage(
      QStringLiteral("Werkzeug „%1“ für das neue Bild ausgeschaltet").arg(QString::fromUtf8(ToolCaption(was))),
      TStatusLine::OutcomeMilliseconds);
}

void TfMain::AreaInputsChanged() {
  const bool computable = FSession->Triangles().Count() > 0 && FSession->HasScale();
  if (State.AreaLabelsShown && FTools && !State.RunInProgress && computable) {
    FTools->sbAreaCalcClick();
    return;
  }
  if (!computable) {
    State.AreaLabelsShown = false;
    State.AreaShown = false;
    if (FSession->Triangles().Count() == 0) RemoveResultRows();
  }
  updateActions();
}

// A measurement left without regions keeps no rows in the table.
void TfMain::RemoveResultRows() {
  const size_t before = FResults.size();
  FLatestRow.Put(FResults, {}, FSession->PicturePath(), {});
  if (FResults.size() == before) return;
  FResultsUnsaved = true;
  StoreResults();
  Results->Refresh();
}

void TfMain::Image1MouseDown(Qt::MouseButton button, int x, int y) {
  if (State.RunInProgress || !FPrepared) return;
  if (RegionCommands->MouseDown(button, x, y)) return;
  // A polygon that encloses no single area is not closed; it stays open
  // for taking vertices back.
  if (button == Qt::RightButton) {
    const std::string refusal = ClosingRefusal(FPolygonMarking.PolyPoints);
    if (!refusal.empty()) {
      ShowError(refusal);
      return;
    }
    RegionCommands->BeforeRegionCloses();
  }
  if (button == Qt::LeftButton && FPolygonMarking.FMarking) State.AreaShown = false;
  const bool fanBuilt = FPolygonMarking.Image1MouseDown(ToMouseButton(button), x, y, Image1->Picture(),
                                                        FSession->Triangles(), FSession->Balls());
  Image1->Repaint();
  if (!fanBuilt) {
    updateActions();
    return;
  }
  State.AreaShown = false;
  FMeasurementUnsaved = true;
  RegionCommands->RegionsChanged();
  AreaInputsChanged();
}

void TfMain::mnRemoveVertexClick() {
  FPolygonMarking.RemoveLastVertex(Image1->Picture());
  Image1->Repaint();
  updateActions();
}

void TfMain::mnDropPolygonClick() {
  FPolygonMarking.DropPolygon(Image1->Picture());
  Image1->Repaint();
  updateActions();
}

// --- Events that do nothing -------------------------------------------------

void TfMain::Button1Click() {}
void TfMain::Button2Click() {}

void TfMain::keyPressEvent(QKeyEvent* event) { QMainWindow::keyPressEvent(event); }
