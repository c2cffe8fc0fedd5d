// The main window: layout, start-up and closing with the palette position,
// opening and saving pictures of every format, the menu, the picture's mouse
// events, the status bar and Qt's own texts.
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QMenuBar>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <fstream>

#include "UiFixture.h"
#include "ui/WindowPlacement.h"
#include "imaging/PictureFile.h"
#include "platform/QtTranslations.h"
#include "ui/ResultsDock.h"
#include "ui/StatusLine.h"

namespace {

TSyntheticScene SmallScene(int width, int height) {
  TSyntheticScene scene;
  scene.Width = width;
  scene.Height = height;
  scene.Balls = {{width / 3.0, height / 2.0, 20}};
  scene.Seed = 7;
  return scene;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

QByteArray PictureBytes(const TBitmap& picture) {
  const QImage& image = picture.Image();
  return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

}  // namespace

TEST_F(TUiTest, MainWindowLayout) {
  Start();
  EXPECT_EQ(Main->windowTitle(), "Korvella");
  // 235, 227 and at least 719 x 516 (two thirds of a large screen), moved
  // onto a screen too small for them.
  const QRect frame = FirstWindowFrame(QRect(235, 227, 719, 516), AvailableScreenRects());
  EXPECT_EQ(Main->pos(), frame.topLeft());
  EXPECT_EQ(Main->frameGeometry().size(), frame.size());
  EXPECT_GE(frame.width(), std::min(719, QGuiApplication::primaryScreen()->availableGeometry().width()));

  struct Item {
    QAction* action;
    const char* caption;
    QKeySequence shortcut;
    bool enabled = true;
  };
  const std::vector<Item> items = {
      {Main->Open1, "Bild öffnen", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {Main->Path1, "Path", {}},
      {Main->Save1, "Bild speichern", {}},
      {Main->SaveAccu1, "SaveAccu", {}},
      {Main->SaveEdge1, "SaveEdge", {}},
      {Main->SaveVote1, "SaveVote", {}},
      {nullptr, "-", {}},
      {Main->OpenMeasurement1, "Messung öffnen…", {}},
      {Main->SaveMeasurement1, "Messung speichern…", {}, false},  // no measurement yet
      {nullptr, "-", {}},
      {Main->mnTools, "Werkzeugpalette", {}},
      {nullptr, "-", {}},
      {Main->Close1, "Close", QKeySequence(Qt::CTRL | Qt::Key_Q)},
  };
  EXPECT_EQ(Main->File->title(), "File");
  const QList<QAction*> actions = Main->File->actions();
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i].caption);
    if (!items[i].action) {
      EXPECT_TRUE(actions[i]->isSeparator());
      continue;
    }
    EXPECT_EQ(actions[i], items[i].action);
    EXPECT_EQ(actions[i]->text(), QString::fromUtf8(items[i].caption));
    EXPECT_EQ(actions[i]->shortcut(), items[i].shortcut);
    EXPECT_EQ(actions[i]->isEnabled(), items[i].enabled);
  }
  EXPECT_TRUE(Main->mnTools->isCheckable());

  const QStringList pages = {"Image", "Accu", "Edge", "Votes", "Report"};
  ASSERT_EQ(Main->PageControl1->count(), pages.size());
  for (int i = 0; i < pages.size(); ++i) EXPECT_EQ(Main->PageControl1->tabText(i), pages[i]);
  EXPECT_EQ(Main->PageControl1->currentIndex(), 0);
  EXPECT_EQ(Main->ScrollBox1->widget(), Main->Image1);
  EXPECT_EQ(Main->ScrollBox2->widget(), Main->Image2);
  EXPECT_EQ(Main->ScrollBox3->widget(), Main->Image3);
  EXPECT_EQ(Main->Image1->cursor().shape(), Qt::DragMoveCursor);

  EXPECT_EQ(Main->Image4->geometry(), QRect(0, 0, 500, 415));
  EXPECT_EQ(Main->Memo1->geometry(), QRect(512, 8, 185, 361));
  EXPECT_EQ(Main->Button1->geometry(), QRect(512, 384, 75, 25));
  EXPECT_EQ(Main->Button2->geometry(), QRect(624, 384, 75, 25));
  EXPECT_EQ(Main->Button1->text(), "Button1");
  EXPECT_EQ(Main->Button2->text(), "Button2");
  // The report lines under a heading that names their numbers.
  EXPECT_EQ(Main->Memo2->parentWidget(), Main->PageControl1->widget(4));
  const auto* heading = Main->PageControl1->widget(4)->findChild<QLabel*>("ReportHeading");
  ASSERT_TRUE(heading);
  EXPECT_TRUE(heading->text().contains("Bildbreite | Bildhöhe")) << heading->text().toStdString();

  EXPECT_TRUE(Main->Image1->Picture().Empty());
  EXPECT_EQ(Main->Session().OrigWidth(), 0);
  EXPECT_EQ(Main->Session().OrigHeight(), 0);
}

// The stored place while it leaves the main window's menu and page tabs
// free; at the first start, or where it would cover them, beside the window.
TEST_F(TUiTest, StartShowsPaletteAtStoredPositionOrBesideTheWindow) {
  const std::string window = "[MainWindow]\nLeft=200\nTop=40\nWidth=400\nHeight=400\n";
  struct Case {
    const char* what;
    std::string settings;  // empty: no settings file
    bool beside;
    QPoint position;       // when not beside
  };
  const Case cases[] = {
      {"no settings file", "", false, {}},
      {"first start", window, true, {}},
      {"stored clear of the window", "[Tools]\nLeft=10\nTop=50\n" + window, false, {10, 50}},
      {"stored over the menu", "[Tools]\nLeft=300\nTop=20\n" + window, true, {}},
      {"only the unit stored", "[General]\nUnit=cm\n" + window, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(QString::fromStdString(IniFilePath()));
    if (!c.settings.empty()) WriteText(IniFilePath(), c.settings);
    Start();
    EXPECT_TRUE(Tools->isVisible());
    EXPECT_TRUE(Main->FToolsVisible);
    EXPECT_TRUE(Main->mnTools->isChecked());
    const QRect palette = Tools->frameGeometry(), main = Main->frameGeometry();
    if (c.beside) {
      EXPECT_EQ(palette.top(), main.top());
      EXPECT_TRUE(palette.left() == main.right() + 1 || palette.right() + 1 == main.left())
          << palette.x() << "," << palette.y();
    } else if (!c.settings.empty()) {
      EXPECT_EQ(Tools->pos(), c.position);
    }
    // Nothing of the menu or the page tabs is covered where there is room.
    const QRect tabs(Main->PageControl1->tabBar()->mapToGlobal(QPoint(0, 0)), Main->PageControl1->tabBar()->size());
    const QRect menu(Main->menuBar()->mapToGlobal(QPoint(0, 0)), Main->menuBar()->size());
    if (!c.settings.empty()) {
      EXPECT_FALSE(palette.intersects(tabs));
      EXPECT_FALSE(palette.intersects(menu));
    }
    EXPECT_EQ(Main->Session().Triangles().Count(), 0);
    Stop();
  }
}

TEST_F(TUiTest, ClosingStoresPalettePositionForNextStart) {
  WriteText(IniFilePath(), "[MainWindow]\nLeft=300\nTop=40\nWidth=400\nHeight=400\n");
  Start();
  Tools->move(123, 77);
  Main->Close1->trigger();
  EXPECT_FALSE(Main->isVisible());
  EXPECT_EQ(ReadIniInteger("Tools", "Left", -1), 123);
  EXPECT_EQ(ReadIniInteger("Tools", "Top", -1), 77);
  Stop();

  Start();
  EXPECT_EQ(Tools->pos(), QPoint(123, 77));
  // A hidden palette's position is stored as well.
  Tools->move(31, 32);
  Main->mnTools->trigger();
  ASSERT_FALSE(Tools->isVisible());
  Main->close();
  EXPECT_EQ(ReadIniInteger("Tools", "Left", -1), 31);
  EXPECT_EQ(ReadIniInteger("Tools", "Top", -1), 32);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TUiTest, UnwritableSettingsAreReportedAndTheWindowClosesAnyway) {
  SetProgramFilePath(Folder + "/missing/korvella");
  Start();
  Main->Close1->trigger();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "In " + IniFilePath() + " kann nicht geschrieben werden");
  EXPECT_FALSE(Main->isVisible());
}

// The palette's visibility, the menu's check mark and the flag agree; a shown
// palette stands where it was put.
#define ExpectPalette(shown)                                  \
  do {                                                        \
    EXPECT_EQ(Tools->isVisible(), shown);                     \
    EXPECT_EQ(Main->mnTools->isChecked(), shown);             \
    EXPECT_EQ(Main->FToolsVisible, shown);                    \
    if (shown) {                                              \
      EXPECT_EQ(Tools->pos(), QPoint(60, 70));                \
    }                                                         \
  } while (false)

TEST_F(TUiTest, PaletteShownAndHiddenByMenuAndItsCloseButton) {
  Start();
  Tools->move(60, 70);
  Main->mnTools->trigger();
  ExpectPalette(false);

  Main->mnTools->trigger();
  ExpectPalette(true);

  Tools->close();
  ExpectPalette(false);

  Main->mnTools->trigger();
  ExpectPalette(true);
}

TEST_F(TUiTest, OpenHalvesThePictureAndHidesTheBallTable) {
  Start();
  const std::string path = WriteScene("scene.bmp", SmallScene(1000, 800));
  Main->State.BallTableShown = true;
  Main->updateActions();
  ASSERT_TRUE(Tools->sgBalls->isVisible());

  Open(path);
  EXPECT_TRUE(Errors.empty());
  const TBitmap& picture = Main->Image1->Picture();
  EXPECT_EQ(picture.Width(), 500);
  EXPECT_EQ(picture.Height(), 400);
  EXPECT_EQ(picture.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(Main->Image1->size(), QSize(500, 400));
  EXPECT_EQ(Main->Session().OrigWidth(), 1000);
  EXPECT_EQ(Main->Session().OrigHeight(), 800);
  EXPECT_EQ(Main->windowTitle(), QFileInfo(QString::fromStdString(path)).absoluteFilePath());
  EXPECT_FALSE(Tools->sgBalls->isVisible());

  // The shown picture is the halved file, block by block.
  TBitmap expected;
  LoadBitmapFile(path, expected);
  HalveBitmap(expected);
  EXPECT_EQ(PictureBytes(picture), PictureBytes(expected));
}

TEST_F(TUiTest, OpenThatFailsOrIsCancelledChangesNothing) {
  Start();
  const std::string good = WriteScene("good.bmp", SmallScene(300, 200));
  Open(good);
  const QByteArray before = PictureBytes(Main->Image1->Picture());
  const QString caption = Main->windowTitle();
  Main->State.BallTableShown = true;
  Main->updateActions();

  WriteText(Folder + "/text.bmp", "This is not a bitmap at all.");
  std::string truncated = ReadText(good);
  truncated.resize(truncated.size() / 2);
  WriteText(Folder + "/truncated.bmp", truncated);
  struct Case {
    std::string path;
    bool reported;
    std::string message;
  };
  const Case cases[] = {
      {"", false, ""},
      {Folder + "/text.bmp", true, "Bitmap ist ungültig"},
      {Folder + "/truncated.bmp", true, "Bitmap ist ungültig"},
      {Folder + "/missing.bmp", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Errors.clear();
    Open(c.path);
    ASSERT_EQ(Errors.size(), c.reported ? 1u : 0u);
    if (!c.message.empty()) {
      EXPECT_EQ(Errors[0], c.message);
    }
    EXPECT_EQ(PictureBytes(Main->Image1->Picture()), before);
    EXPECT_EQ(Main->Session().OrigWidth(), 300);
    EXPECT_EQ(Main->Session().OrigHeight(), 200);
    EXPECT_EQ(Main->windowTitle(), caption);
    EXPECT_TRUE(Tools->sgBalls->isVisible());
  }
}

TEST_F(TUiTest, OpensBitmapsOfOtherDepthsAs24Bits) {
  Start();
  // 4 x 2 pictures of two uniform 2 x 2 blocks: halving keeps their colours.
  QImage mono(4, 2, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  QImage indexed(4, 2, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
  for (QImage* image : {&mono, &indexed})
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) image->setPixel(x, y, x < 2 ? 0 : 1);
  QImage argb(4, 2, QImage::Format_ARGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) argb.setPixel(x, y, x < 2 ? qRgb(1, 2, 3) : qRgb(250, 0, 7));

  struct Case {
    const char* name;
    const QImage* image;
  };
  for (const Case& c : {Case{"mono.bmp", &mono}, Case{"indexed.bmp", &indexed},
                        Case{"argb.bmp", &argb}}) {
    SCOPED_TRACE(c.name);
    const std::string path = Folder + "/" + c.name;
    ASSERT_TRUE(c.image->save(QString::fromStdString(path), "BMP"));
    Open(path);
    EXPECT_TRUE(Errors.empty());
    const TBitmap& picture = Main->Image1->Picture();
    ASSERT_EQ(picture.Width(), 2);
    ASSERT_EQ(picture.Height(), 1);
    EXPECT_EQ(picture.PixelFormat(), TPixelFormat::pf24bit);
    for (int x = 0; x < 2; ++x) {
      const QRgb stored = c.image->pixel(2 * x, 0);
      EXPECT_EQ(picture.Canvas().GetPixel(x, 0),
                (TColor{static_cast<uint8_t>(qRed(stored)), static_cast<uint8_t>(qGreen(stored)),
                        static_cast<uint8_t>(qBlue(stored))}));
    }
  }
}

TEST_F(TUiTest, SaveAccuAndEdgeWriteTheFormatOfTheName) {
  Start();
  RenderScene(SmallScene(40, 30), Main->Image2->Picture());
  RenderScene(SmallScene(50, 20), Main->Image3->Picture());
  struct Case {
    QAction* action;
    TPictureView* view;
    std::string name, magic;
  };
  const Case cases[] = {
      {Main->SaveAccu1, Main->Image2, "accu.png", "\x89PNG"},
      {Main->SaveEdge1, Main->Image3, "edge", "BM"},
      {Main->SaveEdge1, Main->Image3, "edge.TIF", "II*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Folder + "/" + c.name;
    WriteText(path, "an older file that is replaced");
    Questions.clear();
    Main->SaveDialogHook = [path] { return path; };
    c.action->trigger();
    EXPECT_EQ(Questions.size(), 1u);  // replace it?
    EXPECT_EQ(ReadText(path).substr(0, c.magic.size()), c.magic);
    const QImage saved = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_BGR888);
    EXPECT_EQ(saved, c.view->Picture().Image());
  }
  EXPECT_TRUE(Errors.empty());
  // A name with another extension: said so, nothing written.
  Main->SaveDialogHook = [this] { return Folder + "/accu.gif"; };
  Main->SaveAccu1->trigger();
  EXPECT_EQ(Errors.size(), 1u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Folder + "/accu.gif")));
  Errors.clear();

  // Cancelled: nothing written. Unwritable: the error, nothing written.
  Main->SaveDialogHook = [] { return std::string(); };
  Main->SaveAccu1->trigger();
  EXPECT_TRUE(Errors.empty());
  const std::string unwritable = Folder + "/missing/accu.bmp";
  Main->SaveDialogHook = [unwritable] { return unwritable; };
  Main->SaveEdge1->trigger();
  EXPECT_EQ(Errors.size(), 1u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(unwritable)));
}

TEST_F(TUiTest, MenuItemsWithoutActionAndEmptyEventsChangeNothing) {
  Start();
  Open(WriteScene("scene.bmp", SmallScene(200, 100)));
  const QByteArray before = PictureBytes(Main->Image1->Picture());
  const QString caption = Main->windowTitle();
  Main->Path1->trigger();
  QTest::mouseClick(Main->Button1, Qt::LeftButton);
  QTest::mouseClick(Main->Button2, Qt::LeftButton);
  QTest::keyClick(Main.get(), Qt::Key_A);
  EXPECT_EQ(PictureBytes(Main->Image1->Picture()), before);
  EXPECT_EQ(Main->windowTitle(), caption);
  EXPECT_TRUE(Main->isVisible());
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TUiTest, PictureClicksMarkThePolygonInPicturePixels) {
  Start();
  Open(WriteScene("scene.bmp", SmallScene(200, 160)));
  // Marking off: a left click adds nothing.
  ClickPicture(Qt::LeftButton, 10, 10);
  EXPECT_TRUE(Main->FPolygonMarking.PolyPoints.empty());

  Main->ToggleAreaMarking();
  const std::vector<TPoint> square = {{20, 20}, {60, 20}, {60, 60}, {20, 60}};
  for (const TPoint& p : square) ClickPicture(Qt::LeftButton, p.X, p.Y);
  EXPECT_EQ(Main->FPolygonMarking.PolyPoints, square);
  // The frame of a vertex covers its pixel and the three above and left of it.
  EXPECT_EQ(Main->Image1->Picture().Canvas().GetPixel(60, 60), clBlue);
  EXPECT_EQ(Main->Image1->Picture().Canvas().GetPixel(59, 59), clBlue);

  ClickPicture(Qt::MiddleButton, 30, 30);
  EXPECT_EQ(Main->FPolygonMarking.PolyPoints.size(), 4u);
  EXPECT_EQ(Main->Session().Triangles().Count(), 0);

  ClickPicture(Qt::RightButton, 5, 5);
  EXPECT_EQ(Main->Session().Triangles().Count(), 4);
  EXPECT_EQ(Main->Session().RegionCount(), 1u);  // closed: the area can be computed once there is a scale
  EXPECT_EQ(Main->Image1->Picture().Canvas().GetPixel(39, 40), clRed);  // beside the fan centre
}

// "Bild speichern" and "SaveVote": the dialog starts in the picture's folder,
// offers a name, asks before replacing; the name's extension picks the format
// and a name without one becomes PNG.
TEST_F(TUiTest, SavePictureAndVoteChartByTheNamesExtension) {
  Start();
  QDir().mkpath(QString::fromStdString(Folder + "/pics"));
  Open(WriteScene("pics/scene.bmp", SmallScene(200, 100)));
  Main->ToggleAreaMarking();
  ClickPicture(Qt::LeftButton, 40, 30);  // a mark, saved with the picture
  RenderScene(SmallScene(500, 415), Main->Image4->Picture());

  struct Case {
    QAction* action;
    TPictureView* view;
    std::string typed, saved, offered;
    QByteArray magic;
  };
  const Case cases[] = {
      {Main->Save1, Main->Image1, "out", "out.png", "scene-markiert.png", "\x89PNG"},
      {Main->Save1, Main->Image1, "out.bmp", "out.bmp", "scene-markiert.png", "BM"},
      {Main->SaveVote1, Main->Image4, "chart", "chart.png", "scene-votes.png", "\x89PNG"},
      {Main->SaveVote1, Main->Image4, "chart.BMP", "chart.BMP", "scene-votes.png", "BM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Dialogs.clear();
    DialogAnswer = Folder + "/" + c.typed;
    c.action->trigger();
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].Folder,
              QFileInfo(QString::fromStdString(Folder + "/pics")).absoluteFilePath().toStdString());
    EXPECT_EQ(Dialogs[0].SuggestedName, c.offered);
    EXPECT_TRUE(Dialogs[0].ConfirmReplace);
    EXPECT_EQ(Dialogs[0].DefaultSuffix, "png");
    const QString saved = QString::fromStdString(Folder + "/" + c.saved);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith(c.magic));
    EXPECT_EQ(QImage(saved).convertToFormat(QImage::Format_BGR888), c.view->Picture().Image());
  }
  EXPECT_EQ(Main->Image1->Picture().Canvas().GetPixel(40, 30), clBlue);
  EXPECT_TRUE(Errors.empty());

  // Cancelled: nothing written; another extension: said so, nothing written.
  DialogAnswer.clear();
  Main->Save1->trigger();
  EXPECT_TRUE(Errors.empty());
  DialogAnswer = Folder + "/out.gif";
  Main->Save1->trigger();
  EXPECT_EQ(Errors.size(), 1u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(DialogAnswer)));

  // "SaveAccu" asks before replacing too, from the same folder.
  Dialogs.clear();
  DialogAnswer.clear();
  Main->SaveAccu1->trigger();
  ASSERT_EQ(Dialogs.size(), 1u);
  EXPECT_TRUE(Dialogs[0].ConfirmReplace);
  EXPECT_EQ(Dialogs[0].Folder,
            QFileInfo(QString::fromStdString(Folder + "/pics")).absoluteFilePath().toStdString());
}

// The menus after "File": taking vertices back and the results table.
TEST_F(TUiTest, EditAndResultsMenus) {
  Start();
  struct Item {
    QMenu* menu;
    QAction* action;
    const char* caption;
    QList<QKeySequence> shortcuts;
  };
  const Item items[] = {
      {Main->mnEdit, Main->mnRemoveVertex, "Letzten Eckpunkt entfernen",
       {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Z)}},
      {Main->mnEdit, Main->mnDropPolygon, "Polygon verwerfen", {QKeySequence(Qt::Key_Escape)}},
      {Main->mnResults, Main->mnShowResults, "Ergebnistabelle", {}},
      {Main->mnResults, Main->mnCopyResults, "Ergebnisse kopieren", {}},
      {Main->mnResults, Main->mnSaveResults, "Ergebnisse speichern…", {}},
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.caption);
    EXPECT_TRUE(item.menu->actions().contains(item.action));
    EXPECT_EQ(item.action->text(), QString::fromUtf8(item.caption));
    EXPECT_EQ(item.action->shortcuts(), item.shortcuts);
  }
  EXPECT_EQ(Main->mnEdit->title(), "Bearbeiten");
  EXPECT_EQ(Main->mnResults->title(), "Ergebnisse");
  // Nothing to take back, copy or save yet; the table is hidden until its first row.
  for (QAction* action :
       {Main->mnRemoveVertex, Main->mnDropPolygon, Main->mnCopyResults, Main->mnSaveResults})
    EXPECT_FALSE(action->isEnabled());
  EXPECT_FALSE(Main->Results->isVisible());
  Main->mnShowResults->trigger();
  EXPECT_TRUE(Main->Results->isVisible());
}

TEST_F(TUiTest, OpensPhotosOfEveryReadableFormat) {
  Start();
  TBitmap scene;
  RenderScene(SmallScene(120, 80), scene);
  for (const char* format : {"png", "jpg", "tif", "webp"}) {
    SCOPED_TRACE(format);
    const std::string path = Folder + "/scene." + format;
    ASSERT_TRUE(scene.Image().save(QString::fromStdString(path), format, 100));
    Open(path);
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0]);
    EXPECT_EQ(Main->Image1->Picture().Width(), 60);
    EXPECT_EQ(Main->Image1->Picture().Height(), 40);
    EXPECT_EQ(Main->Image1->Picture().PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Main->Session().OrigWidth(), 120);
    EXPECT_EQ(Main->windowTitle(), QFileInfo(QString::fromStdString(path)).absoluteFilePath());
    Errors.clear();
  }
  // A picture format it cannot read names the format; the picture stays.
  WriteText(Folder + "/anim.gif", std::string("GIF89a\x01\0\x01\0\0\0\0;", 13));
  Open(Folder + "/anim.gif");
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("GIF"), std::string::npos) << Errors[0];
  EXPECT_EQ(Main->Image1->Picture().Width(), 60);
}

TEST_F(TUiTest, OpenDialogOffersThePictureFormatsFirst) {
  Start();
  QStringList filters;
  QTimer::singleShot(0, [&filters] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    filters = dialog->nameFilters();
    dialog->reject();
  });
  Main->OpenDialogHook = nullptr;
  Main->Open1->trigger();
  ASSERT_FALSE(filters.isEmpty());
  EXPECT_EQ(filters[0], "Bilder (*.bmp *.png *.jpg *.jpeg *.tif *.tiff *.webp)");
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TUiTest, StatusBarNamesTheNextStep) {
  Start();
  auto hint = [this] { return Main->StatusLine->Hint->text().toStdString(); };
  EXPECT_EQ(hint(), "Bild öffnen (Strg+O)");

  TSyntheticScene balls;
  balls.Width = 800;
  balls.Height = 600;
  balls.Seed = 3;
  balls.Balls = {{200, 200, 30}, {560, 220, 30}, {380, 430, 24}};
  Open(WriteScene("balls.bmp", balls));
  EXPECT_EQ(hint(), "Referenzkugelerkennung ausführen");

  QTest::mouseClick(Tools->sbRefBall, Qt::LeftButton);
  WaitForRun();
  ASSERT_TRUE(Errors.empty());
  EXPECT_EQ(hint(), "3 Referenzkugeln akzeptiert – Flächenmarkierung einschalten");

  QTest::mouseClick(Tools->sbAreaSelect, Qt::LeftButton);
  EXPECT_EQ(hint(), "Eckpunkte mit Linksklick setzen, Rechtsklick schließt das Polygon");
  for (const TPoint& p : std::vector<TPoint>{{150, 100}, {250, 100}, {250, 200}})
    ClickPicture(Qt::LeftButton, p.X, p.Y);
  EXPECT_EQ(hint(), "Eckpunkte mit Linksklick setzen, Rechtsklick schließt das Polygon");
  ClickPicture(Qt::RightButton, 1, 1);
  EXPECT_EQ(hint(), "Durchmesser prüfen, dann Flächenermittlung");
  QTest::mouseClick(Tools->sbAreaCalc, Qt::LeftButton);
  EXPECT_EQ(hint(),
            "Fläche ermittelt – weiteres Polygon: Flächenmarkierung aus- und einschalten");
  // Marking switched off and on again starts a new polygon; the area stays shown.
  QTest::mouseClick(Tools->sbAreaSelect, Qt::LeftButton);
  EXPECT_EQ(hint(), "Fläche ermittelt – weiteres Polygon: Flächenmarkierung einschalten");
  QTest::mouseClick(Tools->sbAreaSelect, Qt::LeftButton);
  EXPECT_EQ(hint(), "Eckpunkte mit Linksklick setzen, Rechtsklick schließt das Polygon");
  QTest::mouseClick(Tools->sbAreaSelect, Qt::LeftButton);

  // A new picture starts over; a run that accepts nothing says so plainly.
  Open(WriteScene("plain.bmp", SmallScene(200, 160)));
  EXPECT_EQ(hint(), "Referenzkugelerkennung ausführen");
  TSyntheticScene plain = SmallScene(200, 160);
  plain.Balls.clear();
  Open(WriteScene("plain.bmp", plain));
  QTest::mouseClick(Tools->sbRefBall, Qt::LeftButton);
  WaitForRun();
  EXPECT_EQ(hint().rfind("Keine Referenzkugel gefunden (gesucht: Durchmesser 20–1000 px). ", 0), 0u) << hint();
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TUiTest, MainWindowFrameIsRememberedInItsOwnSection) {
  Start();
  Main->move(200, 30);
  Main->resize(500, 420);
  Tools->move(5, 6);
  const QRect frame = Main->frameGeometry();  // the outer frame, as at first start
  Main->close();
  EXPECT_TRUE(Errors.empty());
  const std::string settings = ReadText(IniFilePath());
  EXPECT_NE(settings.find("[Tools]\nLeft=5\nTop=6\n"), std::string::npos) << settings;
  const std::string section = "[MainWindow]\nLeft=200\nTop=30\nWidth=" + std::to_string(frame.width()) +
                              "\nHeight=" + std::to_string(frame.height()) + "\nMaximized=0\n";
  EXPECT_NE(settings.find(section), std::string::npos) << settings;
  Stop();

  Start();
  EXPECT_EQ(Main->frameGeometry(), frame);
  EXPECT_EQ(Tools->pos(), QPoint(5, 6));

  // Maximized: the flag is stored and the frame from before is kept for later.
  Main->showMaximized();
  QCoreApplication::processEvents();
  Main->close();
  const std::string maximized = ReadText(IniFilePath());
  EXPECT_NE(maximized.find("Width=" + std::to_string(frame.width()) + "\n"), std::string::npos) << maximized;
  EXPECT_NE(maximized.find("Maximized=1\n"), std::string::npos) << maximized;
  Stop();
  Start();
  EXPECT_TRUE(Main->isMaximized());
}

TEST_F(TUiTest, StoredPositionsOffEveryScreenAreBroughtBack) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  WriteText(IniFilePath(), "[Tools]\nLeft=-3000\nTop=" + std::to_string(screen.bottom() + 500) +
                               "\n[MainWindow]\nLeft=" + std::to_string(screen.right() + 2000) +
                               "\nTop=-40\nWidth=300\nHeight=250\nMaximized=0\n");
  Start();
  EXPECT_TRUE(screen.contains(Tools->frameGeometry())) << Tools->x() << "," << Tools->y();
  EXPECT_EQ(Tools->pos(), QPoint(screen.left(), screen.bottom() + 1 - Tools->frameGeometry().height()));
  EXPECT_TRUE(screen.contains(Main->frameGeometry())) << Main->x() << "," << Main->y();
  EXPECT_EQ(Main->frameGeometry().size(), QSize(300, 250));
  // A stored frame too small to be a window is not used.
  Stop();
  WriteText(IniFilePath(), "[MainWindow]\nLeft=10\nTop=10\nWidth=0\nHeight=5\n");
  Start();
  EXPECT_EQ(Main->pos(), FirstWindowFrame(QRect(235, 227, 719, 516), AvailableScreenRects()).topLeft());
}

TEST_F(TUiTest, QtTextsSpeakGermanInAGermanLocale) {
  auto cancelText = [] {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text().remove('&');
  };
  EXPECT_FALSE(InstallQtTranslations(QLocale(QLocale::English, QLocale::UnitedStates)));
  EXPECT_EQ(cancelText(), "Cancel");
  {
    const auto translations = InstallQtTranslations(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(translations);
    EXPECT_EQ(cancelText(), "Abbrechen");
  }
  EXPECT_EQ(cancelText(), "Cancel");
}
