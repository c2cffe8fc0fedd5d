#include "ui/Tools.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <exception>

#include "session/MeasurementSession.h"
#include "session/TableDiameters.h"
#include "ui/AreaHeadline.h"
#include "ui/ErrorBox.h"
#include "ui/FanViewMenu.h"
#include "ui/FormStyle.h"
#include "ui/GridBallTable.h"
#include "ui/BackgroundRun.h"
#include "measurementfile/MeasurementFile.h"
#include "ui/fMain.h"

namespace {
constexpr int kClientWidth = 170, kClientHeight = 466;
constexpr int kButtonLeft = 8, kButtonWidth = 145, kButtonHeight = 22;
constexpr int kProgressHeight = 17;
}  // namespace

TfTools::TfTools(TfMain& main)
    : QWidget(&main, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FMain(main),
      FLaidOutHeight(kClientHeight) {
  setWindowTitle(QStringLiteral("Werkzeugpalette"));
  setFont(FormFont());
  // Taller for a longer ball table; its width is the captions'.
  setMinimumSize(kClientWidth, kClientHeight);
  setMaximumWidth(kClientWidth);
  resize(kClientWidth, kClientHeight);

  sbRefBall = ToggleButton("Referenzkugelerkennung", 16);
  sbAreaSelect = ToggleButton("Flächenmarkierung", 40);
  sbTest = ToggleButton("Test", 64);
  sbCalc = ToggleButton("Rechnen", 88);
  connect(sbRefBall, &QToolButton::clicked, this, &TfTools::sbRefBallClick);
  connect(sbAreaSelect, &QToolButton::clicked, this, &TfTools::sbAreaSelectClick);
  connect(sbTest, &QToolButton::clicked, this, &TfTools::sbTestClick);
  connect(sbCalc, &QToolButton::clicked, this, &TfTools::sbCalcClick);

  CreateBallGrid();

  sbAreaCalc = new QPushButton(QStringLiteral("Flächenermittlung"), this);
  sbAreaCalc->setGeometry(kButtonLeft, 224, kButtonWidth, kButtonHeight);
  connect(sbAreaCalc, &QPushButton::clicked, this, &TfTools::sbAreaCalcClick);

  Label1 = new QLabel(QStringLiteral("Gesamtfläche des Polygons"), this);
  Label1->move(8, 256);
  Label1->adjustSize();
  Label2 = new QLabel(QStringLiteral("0.00"), this);
  Label2->move(8, 272);
  Label2->adjustSize();
  // The result can be selected and copied.
  Label2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  const TTrueAreaLabels trueArea =
      CreateTrueAreaLabels(*this, *Label2, 8, 292, kButtonWidth + 8, kClientHeight - kProgressHeight - 4);
  LabelTrue = trueArea.Heading;
  LabelTrueArea = trueArea.Value;
  Label3 = trueArea.Details;

  pb1 = new QProgressBar(this);
  pb1->setGeometry(0, kClientHeight - kProgressHeight, kClientWidth, kProgressHeight);
  pb1->setRange(0, 100);
  pb1->setValue(0);
  pb1->setTextVisible(false);

  CreateShortcuts();
  sbTest->setToolTip(QStringLiteral("Test: die gesetzten Eckpunkte auf der Seite „Votes“ auflisten und das "
                                    "Polygon rot ins Bild zeichnen (nur bei eingeschalteter Flächenmarkierung)"));
  sbCalc->setToolTip(QStringLiteral("Rechnen: die schwarzen Pixel des Bildes zählen und die Zahl ins Bild "
                                    "schreiben (nur bei eingeschalteter Flächenmarkierung)"));
  FMain.AttachTools(this);
}

TfTools::~TfTools() { FMain.AttachTools(nullptr); }

QToolButton* TfTools::ToggleButton(const char* caption, int top) {
  auto* button = new QToolButton(this);
  button->setText(QString::fromUtf8(caption));
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setCheckable(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
  return button;
}

void TfTools::CreateBallGrid() {
  sgBalls = new QTableWidget(1, 2, this);
  sgBalls->setGeometry(kButtonLeft, 120, kButtonWidth, 97);
  sgBalls->verticalHeader()->hide();
  sgBalls->verticalHeader()->setMinimumSectionSize(1);
  sgBalls->verticalHeader()->setDefaultSectionSize(18);
  sgBalls->horizontalHeader()->setMinimumSectionSize(1);
  sgBalls->horizontalHeader()->setFixedHeight(18);
  sgBalls->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Headings as plain fixed cells: left-aligned, never highlighted.
  sgBalls->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  sgBalls->horizontalHeader()->setHighlightSections(false);
  // The face's condensed cut: in the plain one "Durchmesser" is cut in its
  // 74 pixels.
  QFont headings = sgBalls->horizontalHeader()->font();
  headings.setStretch(QFont::Condensed);
  sgBalls->horizontalHeader()->setFont(headings);
  sgBalls->setColumnWidth(0, 47);
  sgBalls->setColumnWidth(1, 74);
  sgBalls->setShowGrid(true);
  sgBalls->setSelectionMode(QAbstractItemView::ContiguousSelection);
  sgBalls->setEditTriggers(QAbstractItemView::AllEditTriggers);
  FBallTable = std::make_unique<TGridBallTable>(*sgBalls);
  connect(sgBalls, &QTableWidget::cellChanged, this, &TfTools::CellTyped);
  // A diameter typed brings the figures shown up to date, once its cell's editor has closed.
  connect(this, &TfTools::diameterTyped, &FMain, &TfMain::AreaInputsChanged, Qt::QueuedConnection);
}

// Grid row k is ball k; the text becomes the session's number here.
void TfTools::CellTyped(int gridRow, int column) {
  if (column != 1) return;
  TakeTableDiameter(*FBallTable, gridRow, FMain.Session());
  emit diameterTyped();
}

// The three commands a measurement needs, from the keyboard in either window;
// a disabled button ignores its key as it ignores a click.
void TfTools::CreateShortcuts() {
  const struct {
    QAbstractButton* Button;
    QKeySequence Key;
    const char* Tip;
  } commands[] = {
      {sbRefBall, QKeySequence(Qt::CTRL | Qt::Key_K), "Referenzkugeln im Bild finden"},
      {sbAreaSelect, QKeySequence(Qt::CTRL | Qt::Key_M),
       "Polygon markieren: Linksklick setzt Eckpunkte, Rechtsklick schließt das Polygon"},
      {sbAreaCalc, QKeySequence(Qt::CTRL | Qt::Key_E), "Fläche der geschlossenen Polygone ermitteln"},
  };
  for (const auto& c : commands) {
    auto* action = new QAction(c.Button);
    action->setShortcut(c.Key);
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, c.Button, &QAbstractButton::click);
    addAction(action);
    FMain.addAction(action);
    c.Button->setToolTip(QString::fromUtf8(c.Tip) + QStringLiteral(" (") +
                         c.Key.toString(QKeySequence::NativeText) + QStringLiteral(")"));
  }
}

void TfTools::InitBallGrid() {
  FBallTable->SetCell(0, 0, "Kugelnr.");
  FBallTable->SetCell(1, 0, "Durchmesser");
}

void TfTools::FillBallGrid() {
  const TRefBalls* balls = FMain.Session().Balls();
  if (!balls) return;
  const QSignalBlocker filling(sgBalls);
  FMain.Session().FillBallTable(*FBallTable);
  FBallTable->DescribeBalls(*balls);
  // A new list starts at its first row, whatever was scrolled to before.
  sgBalls->scrollToTop();
}

void TfTools::ShowSavedDiameters(const TMeasurement& measurement, const std::string& fileName) {
  const QSignalBlocker filling(sgBalls);
  RestoreDiameters(measurement, *FMain.Session().Balls(), *FBallTable, fileName);
}

void TfTools::ClearBallGrid() {
  const QSignalBlocker filling(sgBalls);
  sgBalls->clearContents();
  FBallTable->SetRowCount(2);
  sgBalls->scrollToTop();
}

void TfTools::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  InitBallGrid();
}

// The height gained goes to the ball table; what lies below it moves down.
void TfTools::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int gained = height() - FLaidOutHeight;
  FLaidOutHeight = height();
  if (gained == 0) return;
  sgBalls->resize(sgBalls->width(), sgBalls->height() + gained);
  const std::initializer_list<QWidget*> below = {sbAreaCalc, Label1, Label2, LabelTrue, LabelTrueArea, Label3, pb1};
  for (QWidget* control : below) control->move(control->x(), control->y() + gained);
}

void TfTools::closeEvent(QCloseEvent* event) {
  if (FMain.FToolsVisible) FMain.ToggleTools();
  event->accept();
}

// --- Commands ---------------------------------------------------------------

// The commands end after the click has returned; a palette closed for good
// meanwhile hears nothing of them.
void TfTools::sbRefBallClick() {
  FMain.DetectRefBalls([tools = QPointer<TfTools>(this)](const TRunOutcome& run) {
    if (tools) tools->BallsDetected(run);
  });
}

void TfTools::BallsDetected(const TRunOutcome& run) {
  // Always, whether the run completed or failed: the ball list from whatever
  // object table the window holds now. A cancelled run leaves everything to
  // the picture opened meanwhile, or to the closing window.
  std::string error = run.Error;
  if (!run.Cancelled) {
    try {
      FMain.State.DetectionNote = TakeDetection();
    } catch (const std::exception& e) {
      if (error.empty()) error = e.what();
    }
    FMain.State.BallTableShown = true;
    FMain.State.Detected = true;
  }
  sbRefBall->setChecked(false);
  // The outcome is said with what it changed in the table, before the
  // figures shown are brought up to the new balls.
  if (!run.Cancelled && error.empty()) FMain.ShowDetectionOutcome();
  if (run.Cancelled)
    FMain.updateActions();
  else
    FMain.AreaInputsChanged();
  if (!error.empty()) ShowError(error);
}

// The new ball list into the table; a run on the same picture keeps each
// ball's typed diameter where it finds that ball again. Returns what changed.
std::string TfTools::TakeDetection() {
  const std::vector<std::string> typed = FBallTable->Column(1);
  const std::unique_ptr<TRefBalls> before = FMain.Session().TakeDetection(FMain.RefreshSettings().BallDiameter);
  FillBallGrid();
  if (!before) return {};
  const QSignalBlocker carrying(sgBalls);
  const TBallRowChanges changes = CarryDiameters(*before, typed, *FMain.Session().Balls(), *FBallTable);
  TakeTableDiameters(*FBallTable, FMain.Session());
  return BallRowChangesText(changes);
}

void TfTools::sbAreaSelectClick() { FMain.SetTool(sbAreaSelect->isChecked() ? TTool::Marking : TTool::None); }

// The button is raised once its command has ended, also when it was
// cancelled, but not when it failed.
void TfTools::RaiseWhenDone(const TRunOutcome& run, QToolButton* button) {
  if (run.Error.empty())
    button->setChecked(false);
  else
    ShowError(run.Error);
}

void TfTools::sbTestClick() {
  FMain.ShowPolygon([tools = QPointer<TfTools>(this)](const TRunOutcome& run) {
    if (tools) tools->RaiseWhenDone(run, tools->sbTest);
  });
}

void TfTools::sbCalcClick() {
  FMain.CountBlackPixels([tools = QPointer<TfTools>(this)](const TRunOutcome& run) {
    if (tools) tools->RaiseWhenDone(run, tools->sbCalc);
  });
}

// The corrected total beside the area command's, from the same balls and
// fans; a picture scaled by a line has none, and says which scale it used.
TPerspectiveRun TfTools::ShowPerspective(const TSettings& settings) {
  const TPerspectiveRun run = FMain.Session().Perspective(settings.FocalLength35);
  if (const auto& line = FMain.Session().LineScale())
    ShowLineScale({LabelTrue, LabelTrueArea, Label3}, *line, settings.Unit);
  else
    ShowTrueArea({LabelTrue, LabelTrueArea, Label3}, run, settings.Unit);
  return run;
}

void TfTools::sbAreaCalcClick() {
  std::string error;
  try {
    const TSettings& settings = FMain.RefreshSettings();
    TBitmap& picture = FMain.Image1->Picture();
    const TLinesHidden lines(picture.Canvas(), !FMain.FanView->BallLines());
    const double total = FMain.Session().ComputeArea(picture);
    Label2->setText(QString::fromStdString(AreaLabel(total, settings.Unit)));
    Label2->adjustSize();
    const TPerspectiveRun perspective = ShowPerspective(settings);
    FMain.State.AreaLabelsShown = true;
    FMain.State.AreaShown = true;
    FMain.State.DetectionNote.clear();
    FMain.AddResult(perspective);
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Lines drawn before a failure stay in the picture and are shown with it.
  FMain.Image1->Repaint();
  FMain.updateActions();
  if (!error.empty()) ShowError(error);
}
