#include "ui/Tools.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <exception>

#include "camera/TrueAreaRun.h"
#include "ui/ErrorBox.h"
#include "ui/FormStyle.h"
#include "ui/GridBallTable.h"
#include "ui/WindowObserver.h"
#include "ui/fMain.h"

namespace {
constexpr int kClientWidth = 170, kClientHeight = 466;
constexpr int kButtonLeft = 8, kButtonWidth = 145, kButtonHeight = 22;
constexpr int kProgressHeight = 17;
}  // namespace

TfTools::TfTools(TfMain& main)
    : QWidget(&main, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FMain(main) {
  setWindowTitle(QStringLiteral("Werkzeugpalette"));
  setFont(FormFont());
  setFixedSize(kClientWidth, kClientHeight);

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
  Label3 = new QLabel(this);
  Label3->setWordWrap(true);
  Label3->setGeometry(8, 290, kButtonWidth + 8, kClientHeight - kProgressHeight - 294);
  Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  pb1 = new QProgressBar(this);
  pb1->setGeometry(0, kClientHeight - kProgressHeight, kClientWidth, kProgressHeight);
  pb1->setRange(0, 100);
  pb1->setValue(0);
  pb1->setTextVisible(false);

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
  sgBalls->setColumnWidth(0, 47);
  sgBalls->setColumnWidth(1, 74);
  sgBalls->setShowGrid(true);
  sgBalls->setSelectionMode(QAbstractItemView::ContiguousSelection);
  sgBalls->setEditTriggers(QAbstractItemView::AllEditTriggers);
  FBallTable = std::make_unique<TGridBallTable>(*sgBalls);
}

void TfTools::InitBallGrid() {
  FBallTable->SetCell(0, 0, "Kugelnr.");
  FBallTable->SetCell(1, 0, "Durchmesser");
}

void TfTools::FillBallGrid() {
  const TRefBalls* balls = FMain.Session().Balls();
  if (!balls) return;
  FMain.Session().FillBallTable(*FBallTable, FMain.RefreshSettings().BallDiameter);
  FBallTable->DescribeBalls(*balls);
}

void TfTools::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  InitBallGrid();
}

void TfTools::closeEvent(QCloseEvent* event) {
  if (FMain.FToolsVisible) FMain.ToggleTools();
  event->accept();
}

// --- Commands ---------------------------------------------------------------

void TfTools::sbRefBallClick() { DetectBalls(); }

bool TfTools::DetectBalls() {
  std::string error;
  bool cancelled = false;
  FMain.BeginRun();
  try {
    FMain.DetectRefBalls();
  } catch (const ERunCancelled&) {
    cancelled = true;
  } catch (const std::exception& e) {
    error = e.what();
  }

  // Always, whether the run completed or not: the ball list from whatever
  // object table the window holds now
  try {
    FMain.Session().TakeDetection();
    FillBallGrid();
  } catch (const std::exception& e) {
    if (error.empty()) error = e.what();
  }
  sbRefBall->setChecked(false);
  FMain.State.BallTableShown = true;
  FMain.EndRun();

  if (!error.empty() && !cancelled) ShowError(error);
  FMain.CloseIfRequested();
  return error.empty() && !cancelled;
}

void TfTools::sbAreaSelectClick() {
  FMain.State.AreaCalcEnabled = false;
  FMain.ToggleAreaMarking();
  FMain.updateActions();
}

void TfTools::sbTestClick() {
  try {
    FMain.ShowPolygon();
    sbTest->setChecked(false);
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void TfTools::sbCalcClick() {
  try {
    FMain.CountBlackPixels();
    sbCalc->setChecked(false);
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

// The corrected total beside the area command's, from the same balls and fans;
// the figures shown, for the results table, when there is a corrected total.
std::optional<TResultPerspective> TfTools::ShowPerspective(const TSettings& settings) {
  const TPerspectiveRun run = FMain.Session().Perspective(settings.FocalLength35);
  Label3->setText(QString::fromStdString(PerspectiveLine(run, settings.Unit)));
  if (!run.Model.Valid()) return std::nullopt;
  return TResultPerspective{run.Total, run.Model.Plane.TiltDegrees(), run.Model.Plane.AxisDistance()};
}

void TfTools::sbAreaCalcClick() {
  std::string error;
  try {
    const TSettings& settings = FMain.RefreshSettings();
    const std::string total = FMain.Session().ComputeArea(*FBallTable, settings.Unit, FMain.Image1->Picture());
    Label2->setText(QString::fromStdString(total));
    Label2->adjustSize();
    const std::optional<TResultPerspective> perspective = ShowPerspective(settings);
    FMain.State.AreaLabelsShown = true;
    FMain.AddResult(perspective);
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Lines drawn before a failure stay in the picture and are shown with it.
  FMain.Image1->Repaint();
  FMain.updateActions();
  if (!error.empty()) ShowError(error);
}
