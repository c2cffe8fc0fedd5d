// korvella-cli run as a program on generated pictures: arguments, refusals,
// the detection report against an in-process run, saved pages, and areas.
#include <fcntl.h>
#include <locale.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "cli/BatchRun.h"
#include "cli/Options.h"
#include "cli/OrderedRun.h"
#include "cli/OverlayNames.h"
#include "detection/DetectRefBalls.h"
#include "detection/Statistic.h"
#include "imaging/PictureFile.h"
#include "platform/NumberText.h"
#include "platform/RunObserver.h"
#include "regions/RegionShape.h"
#include "tools/photocheck/ExifJpeg.h"
#include "tools/synthetic/CameraPhoto.h"
#include "tools/synthetic/LeafSheet.h"
#include "tools/synthetic/SyntheticPicture.h"

// The run's milliseconds differ from run to run; everything else must not.
std::string WithoutDuration(const std::string& text);
std::string FileText(const QString& path);
const QString& SecondPicture();

namespace {

// ---------------------------------------------------------------- running it

QString CliPath() {
  if (const char* path = std::getenv("KORVELLA_CLI")) return QString::fromLocal8Bit(path);
  return QCoreApplication::applicationDirPath() + "/../korvella-cli";
}

struct TCliResult {
  int Exit = -1;
  std::string Out, Err;
};

// Without a display and without a platform chosen: the program must manage.
QProcessEnvironment HeadlessEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  return env;
}

TCliResult RunCli(const QStringList& args, const QString& program = CliPath(),
                  const QString& locale = QString(), const QString& folder = QString(),
                  const QByteArray& input = QByteArray()) {
  QProcess process;
  QProcessEnvironment env = HeadlessEnvironment();
  if (!locale.isEmpty()) env.insert("LC_ALL", locale);
  process.setProcessEnvironment(env);
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(program, args);
  process.write(input);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(120000)) << "korvella-cli did not finish";
  TCliResult r;
  r.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  r.Out = process.readAllStandardOutput().toStdString();
  r.Err = process.readAllStandardError().toStdString();
  return r;
}

QString Temp(const std::string& name) { return QString::fromStdString(TestTempDir() + "/" + name); }

int LineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// ---------------------------------------------------------------- pictures

// Balls and region given in pixels of the halved picture; the file is drawn
// at twice the size, ball centres on 2x + 0.5 so that they land on x.
QString WritePicture(const std::string& name, int32_t halfW, int32_t halfH,
                     const std::vector<TSyntheticBall>& balls, const std::vector<TPoint>& region) {
  TSyntheticScene scene;
  scene.Width = 2 * halfW;
  scene.Height = 2 * halfH;
  scene.Seed = 21;
  for (const TSyntheticBall& b : balls) scene.Balls.push_back({2 * b.X + 0.5, 2 * b.Y + 0.5, 2 * b.Radius});
  for (const TPoint& p : region) scene.Region.push_back({2 * p.X, 2 * p.Y});
  TBitmap bitmap;
  RenderScene(scene, bitmap);
  const QString path = Temp(name);
  bitmap.SaveToFile(path.toStdString());
  return path;
}

const std::vector<TSyntheticBall> kBalls = {{80, 70, 15}, {320, 70, 15}, {200, 240, 15}};
const std::vector<TPoint> kLeaf = LeafPolygon(200, 150, 100, 45, 10);

const QString& BallsPicture() {
  static const QString path = WritePicture("balls.bmp", 400, 300, kBalls, kLeaf);
  return path;
}

QString PolygonArg(const std::vector<TPoint>& polygon) {
  QStringList words;
  for (const TPoint& p : polygon) words << QString("%1,%2").arg(p.X).arg(p.Y);
  return words.join(' ');
}

// The same picture run in this process, as the window would run it.
struct TInProcessRun {
  TBitmap Picture, Accu, Edge, Vote, Chart2;
  CTImage EdgeImage, MagImage;
  tLabelObjcts Objects;
  TDetectionDetails Details;
  int32_t OrigWidth = 0, OrigHeight = 0;
};

class TChartKeeper : public TSilentObserver {
 public:
  explicit TChartKeeper(TBitmap& chart) : FChart(chart) {}
  void ChartReady(int index, const TBitmap& chart) override {
    if (index == 2) FChart.Assign(chart.Image().copy());
  }

 private:
  TBitmap& FChart;
};

void RunInProcess(const QString& path, TInProcessRun& run) {
  LoadBitmapFile(path.toStdString(), run.Picture);
  run.OrigWidth = run.Picture.Width();
  run.OrigHeight = run.Picture.Height();
  HalveBitmap(run.Picture);
  TDetectionTargets targets{run.Picture, run.Accu, run.Edge, run.Vote, 500, 415,
                            run.OrigWidth, run.OrigHeight, run.EdgeImage, run.MagImage};
  TChartKeeper keeper(run.Chart2);
  DetectRefBalls(targets, run.Objects, keeper, &run.Details);
}

void ExpectSamePicture(const QString& file, const TBitmap& expected) {
  SCOPED_TRACE(file.toStdString());
  if (!file.endsWith(".bmp")) {
    // PNG and TIFF by their names, read by Qt
    EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_BGR888), expected.Image().convertToFormat(QImage::Format_BGR888));
    return;
  }
  TBitmap saved;
  ASSERT_NO_THROW(LoadBitmapFile(file.toStdString(), saved));
  ASSERT_EQ(saved.Width(), expected.Width());
  ASSERT_EQ(saved.Height(), expected.Height());
  TBitmap converted;
  converted.Assign(expected.Image().convertToFormat(QImage::Format_BGR888));
  for (int y = 0; y < saved.Height(); ++y)
    ASSERT_EQ(std::memcmp(saved.ScanLine(y), converted.ScanLine(y), 3 * saved.Width()), 0) << "row " << y;
}

void ExpectObjectFields(const QJsonObject& json, const tLabelObs& o) {
  EXPECT_EQ(json["X"].toInt(), o.X);
  EXPECT_EQ(json["Y"].toInt(), o.Y);
  EXPECT_EQ(json["Count"].toInt(), o.Count);
  EXPECT_EQ(json["BorderCount"].toInt(), o.BorderCount);
  // 17 significant digits read back to the very same double.
  EXPECT_EQ(json["RMin"].toDouble(), o.RMin);
  EXPECT_EQ(json["RMax"].toDouble(), o.RMax);
}

}  // namespace

// ---------------------------------------------------------------- arguments

TEST(CliArguments, WrongArgumentsShowUsageWithCodeTwo) {
  const QString picture = BallsPicture();
  const QStringList cases[] = {
      {},
      {"measure", picture},
      {"detect"},
      {"detect", picture, "--colour"},
      {"detect", picture, picture, "--save-accu", Temp("a.bmp")},
      {"detect", QString::fromStdString(TestTempDir()), "--save-chart", "1", Temp("a.bmp")},
      {"detect", picture, "--jobs", "0"},
      {"detect", picture, "--batch", "--save-edge", Temp("a.bmp")},
      {"detect", picture, "--jobs", "two"},
      {"detect", picture, "--save-accu"},
      {"detect", picture, "--save-chart", "two", Temp("c.bmp")},
      {"detect", picture, "--save-chart", "-1", Temp("c.bmp")},
      {"detect", picture, "--save-chart", "1"},
      {"detect", picture, "--append"},
      {"area", picture},
      {"area", picture, "--polygon"},
      {"area", "--polygon", "1,1 5,1 5,5"},
      {"area", picture, "--polygon", "1,1 5,1 5,5", "--save-accu", Temp("a.bmp")},
      {"area", picture, "--measurement", Temp("m.json")},
      {"area", "--measurement", Temp("m.json"), "--polygon", "1,1 5,1 5,5"},
      {"area", "--measurement", Temp("m.json"), "--json", "--csv", Temp("a.csv")},
      {"area", picture, "--polygon", "1,1 5,1 5,5", "--name", "a", "--name", "b"},
      {"area", "--measurement", Temp("m.json"), "--name", "a"},
      {"area", "--measurement"},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const TCliResult r = RunCli(args);
    EXPECT_EQ(r.Exit, 2);
    EXPECT_NE(r.Err.find("Aufruf:"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.rfind("korvella-cli: ", 0), 0u) << r.Err;
    EXPECT_TRUE(r.Out.empty()) << r.Out;
  }
  EXPECT_FALSE(QFile::exists(Temp("a.bmp")));
  const TCliResult help = RunCli({"--help"});
  EXPECT_EQ(help.Exit, 0);
  EXPECT_NE(help.Out.find("korvella-cli detect PICTURE "), std::string::npos);
  EXPECT_NE(help.Out.find("PICTURE is a BMP, PNG, JPEG, TIFF or WebP file"), std::string::npos);
  EXPECT_TRUE(help.Err.empty());
}

// Every malformed option value is wrong usage (2), said in German with the
// value, before any picture is opened; a decimal comma gets the point shown.
TEST(CliArguments, MalformedOptionValuesGiveCodeTwoWithTheReason) {
  const QString square = "100,100 150,100 150,150 100,150";
  struct Case {
    QStringList args;
    std::string message;
  };
  const Case cases[] = {
      {{"area", "--polygon", "10,20 30 40,50"}, "ungültige Ecke '30'"},
      {{"area", "--polygon", "10,20 a,b 40,50"}, "ungültige Ecke 'a,b'"},
      {{"area", "--polygon", "1.5,1 5,1 5,5"}, "ungültige Ecke '1.5,1'"},
      {{"area", "--polygon", "10,20 30,40"}, "mindestens 3 Ecken, angegeben 2"},
      {{"area", "--polygon", ""}, "mindestens 3 Ecken, angegeben 0"},
      {{"area", "--polygon", square, "--diameter", "zwölf"}, "'zwölf' ist kein gültiger Gleitkommawert"},
      {{"area", "--polygon", square, "--diameter", "12,5"},
       "'12,5' ist kein gültiger Gleitkommawert (Zahlen mit Dezimalpunkt schreiben: '12.5' statt '12,5')"},
      {{"area", "--polygon", square, "--diameter", "x"}, "'x' ist kein gültiger Gleitkommawert"},
      {{"area", "--polygon", square, "--diameters", "1=12,x=3"}, "ungültige Angabe 'x=3'"},
      {{"area", "--polygon", square, "--diameters", "0=3"}, "ungültige Angabe '0=3'"},
      {{"area", "--polygon", square, "--diameters", "1=6,5,2=7"}, "'6.5' statt '6,5'"},
      {{"area", "--polygon", square, "--diameters", "1=abc"}, "'abc' ist kein gültiger Gleitkommawert"},
      // Diameters that measure nothing, the absolute value, or no finite area.
      {{"area", "--polygon", square, "--diameter", "0"}, "Der Durchmesser '0' ist ungültig"},
      {{"area", "--polygon", square, "--diameter", "-20"}, "Der Durchmesser '-20' ist ungültig"},
      {{"area", "--polygon", square, "--diameter", "nan"}, "'nan' ist kein gültiger Gleitkommawert"},
      {{"area", "--polygon", square, "--diameters", "1=12,2=-0"}, "Der Durchmesser '-0' ist ungültig"},
      {{"area", "--polygon", square, "--focal-35mm", "30,5"}, "'30.5' statt '30,5'"},
      {{"area", "--polygon", square, "--model", "foo"}, "--model ist text oder perspective, nicht 'foo'"},
      {{"area", "--polygon", square, "--scale", "10,10=5"}, "--scale braucht zwei Enden und die Länge"},
      {{"area", "--polygon", square, "--scale", "10,10 50,10"}, "--scale braucht zwei Enden und die Länge"},
      {{"area", "--polygon", square, "--scale", "10,10 50,10=0"}, "die Länge '0' ist keine Zahl größer als 0"},
      {{"area", "--polygon", square, "--scale", "10,10 50,10=2,5"}, "'2.5' statt '2,5'"},
      {{"area", "--polygon", square, "--scale", "10,10 10,10=5"}, "Anfang und Ende der Strecke sind derselbe Punkt"},
      {{"area", "--polygon", square, "--scale", "10,10 50,10=5", "--diameter", "12"}, "--diameter geht nicht mit --scale"},
      {{"area", "--polygon", square, "--scale", "10,10 50,10=5", "--model", "perspective"},
       "--model geht nicht mit --scale"},
      {{"detect", "--jobs", "x"}, "--jobs braucht eine Anzahl Bilder"},
      {{"detect", "--reduction", "2,5"}, "'2.5' statt '2,5'"},
      {{"regions", "--min-area", "1,5"}, "'1.5' statt '1,5'"},
      {{"regions", "--diameter", "0"}, "Der Durchmesser '0' ist ungültig"},
      {{"regions", "--jobs", "0"}, "--jobs braucht eine Anzahl Bilder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QStringList args = c.args;
    args.insert(1, BallsPicture());
    const TCliResult r = RunCli(args);
    EXPECT_EQ(r.Exit, 2);
    EXPECT_EQ(r.Err.rfind("korvella-cli: ", 0), 0u) << r.Err;
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Out.empty()) << r.Out;
  }
}

// --scale: a line of 200 px over 50 mm scales the picture, the balls
// undetected; text, CSV and JSON say so.
TEST(CliArea, LineScaleInsteadOfTheBalls) {
  const QStringList args = {"area", BallsPicture(), "--polygon", "100,100 150,100 150,150 100,150", "--scale",
                            "100,20 300,20=50", "--line", "10,200 50,200", "--unit", "mm"};
  const TCliResult text = RunCli(args);
  ASSERT_EQ(text.Exit, 0) << text.Err;
  EXPECT_EQ(text.Out.rfind("156.2500 qmm\n", 0), 0u) << text.Out;  // 50 x 50 px at a quarter mm each
  EXPECT_NE(text.Out.find("line 1: 10.0000 mm (line scale)\n"), std::string::npos) << text.Out;
  EXPECT_NE(text.Out.find("scale: line 100,20 300,20 = 50 mm (200.0 px), no balls\n"), std::string::npos) << text.Out;
  const TCliResult csv = RunCli(QStringList(args) << "--csv" << "-");
  EXPECT_EQ(csv.Out, "file,region,name,area,perimeter,unit,scale,scale_length,scale_pixels,error\n" +
                         BallsPicture().toStdString() + ",1,,156.25,50,mm,line,50,200,\n");
  const TCliResult json = RunCli(QStringList(args) << "--json");
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).object();
  EXPECT_EQ(o["total"].toDouble(), 156.25);
  EXPECT_TRUE(o["balls"].toArray().isEmpty());
  EXPECT_EQ(QJsonDocument(o["scale"].toObject()).toJson(QJsonDocument::Compact),
            R"({"from":[100,20],"length":50,"pixels":200,"source":"line","to":[300,20]})");
  EXPECT_TRUE(o["lines"].toArray()[0].toObject()["ball"].isNull());
  EXPECT_NE(RunCli({"--help"}).Out.find("--scale \"X,Y X,Y=LENGTH\""), std::string::npos);
}

// An option of one value given twice takes the last; --version answers
// alone; after "--" a name that looks like an option is a name.
TEST(CliArguments, ConventionsScriptsRelyOn) {
  const TCliResult twice = RunCli({"area", BallsPicture(), "--polygon", "1,1 5,1 5,5", "--polygon",
                                   "100,100 150,100 150,150 100,150", "--unit", "cm", "--unit", "m"});
  EXPECT_EQ(twice.Exit, 0) << twice.Err;
  EXPECT_NE(twice.Out.find(" qm\n"), std::string::npos) << twice.Out;
  EXPECT_EQ(RunCli({"detect", BallsPicture(), "--jobs", "1", "--jobs", "2", "--batch"}).Exit, 0);
  for (const QStringList& args : {QStringList{"--version"}, QStringList{"detect", "--version"}}) {
    const TCliResult version = RunCli(args);
    EXPECT_EQ(version.Exit, 0);
    EXPECT_TRUE(QRegularExpression("^korvella-cli \\d+\\.\\d+(\\+\\w+(\\.dirty)?)?\n$")
                    .match(QString::fromStdString(version.Out)).hasMatch())
        << version.Out;
  }
  const QString dashName = Temp("-h");
  ASSERT_TRUE(QFile::copy(BallsPicture(), dashName));
  const TCliResult dashed = RunCli({"detect", "--reduction", "2", "--", "-h"}, CliPath(), QString(), Temp(""));
  EXPECT_EQ(dashed.Exit, 0) << dashed.Err;
  EXPECT_EQ(LineCount(dashed.Out), 6) << dashed.Out;
}

// The window program answers --help and --version on standard output
// without a display and without opening a window.
TEST(CliArguments, WindowProgramAnswersHelpAndVersion) {
  const QString window = QString::fromLocal8Bit(std::getenv("KORVELLA_BINARY_DIR")) + "/korvella";
  if (!QFileInfo::exists(window)) GTEST_SKIP() << "korvella is not built";
  const TCliResult help = RunCli({"--help"}, window);
  EXPECT_EQ(help.Exit, 0);
  EXPECT_EQ(help.Out.rfind("Aufruf: korvella [BILD]\n", 0), 0u) << help.Out;
  EXPECT_TRUE(help.Err.empty()) << help.Err;
  const TCliResult version = RunCli({"--version"}, window);
  EXPECT_EQ(version.Exit, 0);
  EXPECT_TRUE(QRegularExpression("^korvella \\d+\\.\\d+(\\+\\w+(\\.dirty)?)?\n$")
                  .match(QString::fromStdString(version.Out)).hasMatch())
      << version.Out;
}

// cmake --install into a fresh prefix: both programs, the desktop entry, the
// icon and the manual pages; the installed command line runs.
TEST(CliArguments, InstallsIntoAPrefixAndRuns) {
  const char* cmake = std::getenv("KORVELLA_CMAKE");
  const char* build = std::getenv("KORVELLA_BINARY_DIR");
  if (!cmake || !build) GTEST_SKIP() << "run by ctest, which names cmake and the build folder";
  const QString prefix = Temp("prefix");
  QProcess install;
  install.start(cmake, {"--install", build, "--prefix", prefix});
  ASSERT_TRUE(install.waitForFinished(120000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
  for (const char* file : {"bin/korvella-cli", "share/applications/korvella.desktop",
                           "share/icons/hicolor/scalable/apps/korvella.svg", "share/man/man1/korvella.1",
                           "share/man/man1/korvella-cli.1"})
    EXPECT_TRUE(QFileInfo::exists(prefix + "/" + file)) << file;
  if (QFileInfo::exists(QString(build) + "/korvella")) EXPECT_TRUE(QFileInfo::exists(prefix + "/bin/korvella"));
  const QString installed = prefix + "/bin/korvella-cli";
  EXPECT_EQ(RunCli({"--version"}, installed).Out, RunCli({"--version"}).Out);
  const TCliResult r = RunCli({"detect", BallsPicture(), "--reduction", "2"}, installed);
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(WithoutDuration(r.Out), WithoutDuration(RunCli({"detect", BallsPicture(), "--reduction", "2"}).Out));
}

TEST(CliArguments, BadPictureGivesOneLineNamingFileAndReason) {
  QFile text(Temp("notes.bmp"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("These are notes, not a picture.\n");
  text.close();
  QFile whole(BallsPicture());
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  QFile cut(Temp("cut.bmp"));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(whole.read(whole.size() / 2));
  cut.close();
  QDir().mkpath(Temp("folder.bmp"));
  struct Case {
    QString file;
    std::string reason;
    bool detect = true;
  };
  const Case cases[] = {{Temp("missing.bmp"), "nicht gefunden"},
                        {Temp("notes.bmp"), "Bitmap ist ungültig"},
                        {Temp("cut.bmp"), "Bitmap ist ungültig"},
                        {Temp("folder.bmp"), "Bitmap ist ungültig", false}};  // detect runs a folder's pictures
  const QString saved = Temp("never.bmp");
  const QString chart = Temp("never-chart.bmp");
  for (const Case& c : cases) {
    for (const QStringList& args :
         {QStringList{"detect", c.file, "--json", "--save-accu", saved, "--save-chart", "1", chart},
          QStringList{"area", c.file, "--polygon", "1,1 9,1 9,9"}}) {
      if (args[0] == "detect" && !c.detect) continue;
      SCOPED_TRACE(args.join(' ').toStdString());
      const TCliResult r = RunCli(args);
      EXPECT_EQ(r.Exit, 1);
      EXPECT_EQ(LineCount(r.Err), 1) << r.Err;
      EXPECT_NE(r.Err.find(c.file.toStdString()), std::string::npos) << r.Err;
      EXPECT_NE(r.Err.find(c.reason), std::string::npos) << r.Err;
      EXPECT_TRUE(r.Out.empty());
      EXPECT_FALSE(QFile::exists(saved));
      EXPECT_FALSE(QFile::exists(chart));
    }
  }
}

TEST(CliArguments, PhotoFormatsReportAsTheBitmapDoes) {
  const QImage picture(BallsPicture(), "BMP");
  ASSERT_FALSE(picture.isNull());
  // The report without its timing: every matched object.
  auto objects = [](const std::string& out) { return out.substr(out.find('\n')); };
  const TCliResult bmp = RunCli({"detect", BallsPicture()});
  ASSERT_EQ(bmp.Exit, 0) << bmp.Err;
  for (const char* format : {"png", "tiff"}) {
    SCOPED_TRACE(format);
    const QString path = Temp(std::string("balls.") + format);
    ASSERT_TRUE(picture.save(path, format));
    const TCliResult r = RunCli({"detect", path});
    ASSERT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(objects(r.Out), objects(bmp.Out));
    EXPECT_EQ(r.Out.substr(0, 11), "800 | 600 |");
  }
  // A damaged photo: one line naming the file, the format and the reader's reason.
  QFile whole(Temp("balls.png"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  QFile cut(Temp("cut.png"));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(whole.read(whole.size() / 3));
  cut.close();
  const TCliResult r = RunCli({"detect", Temp("cut.png")});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(LineCount(r.Err), 1) << r.Err;
  EXPECT_NE(r.Err.find(Temp("cut.png").toStdString() + ": Das PNG-Bild kann nicht gelesen werden: "),
            std::string::npos)
      << r.Err;
}

// On a machine without Qt's extra image readers a TIFF cannot be read, and
// the message says why: the program copied beside a qt.conf whose plugins
// folder has every reader but TIFF's.
TEST(CliArguments, MissingImageReaderIsNamed) {
  const QString folder = Temp("without-tiff");
  const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath));
  ASSERT_TRUE(QDir().mkpath(folder + "/plugins/imageformats"));
  ASSERT_TRUE(QFile::link(plugins.filePath("platforms"), folder + "/plugins/platforms"));
  for (const QString& reader : QDir(plugins.filePath("imageformats")).entryList(QDir::Files))
    if (!reader.contains("tiff")) {
      ASSERT_TRUE(QFile::link(plugins.filePath("imageformats/" + reader), folder + "/plugins/imageformats/" + reader));
    }
  QFile conf(folder + "/qt.conf");
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  conf.write("[Paths]\nPlugins = " + (folder + "/plugins").toUtf8() + "\n");
  conf.close();
  const QString program = folder + "/korvella-cli";
  ASSERT_TRUE(QFile::copy(CliPath(), program));

  const QString tiff = Temp("scene.tif");
  ASSERT_TRUE(QImage(BallsPicture(), "BMP").save(tiff, "tiff"));
  const TCliResult r = RunCli({"detect", tiff}, program);
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(LineCount(r.Err), 1) << r.Err;
  EXPECT_NE(r.Err.find("Das TIFF-Bild kann nicht gelesen werden: das Qt-Modul für TIFF-Bilder ist nicht "
                       "installiert (Paket qt6-image-formats-plugins)"),
            std::string::npos)
      << r.Err;
  // The bitmap needs no reader of Qt's.
  EXPECT_EQ(RunCli({"detect", BallsPicture()}, program).Exit, 0);
}

// ---------------------------------------------------------------- detect

TEST(CliDetect, TextReportListsMatchedObjects) {
  const TCliResult r = RunCli({"detect", BallsPicture()});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_TRUE(r.Err.empty()) << r.Err;
  const QStringList lines = QString::fromStdString(r.Out).split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(QRegularExpression("^800 \\| 600 \\| \\d+$").match(lines[0]).hasMatch()) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("index"));
  // Entry 0 (the background's partner) and one row per ball, each accepted
  // with a diameter near the drawn 30 pixels.
  ASSERT_EQ(lines.size(), 2 + 1 + static_cast<int>(kBalls.size()));
  EXPECT_TRUE(lines[2].trimmed().startsWith("0 ")) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].endsWith(" no"));
  for (int i = 3; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].toStdString());
    const QStringList f = lines[i].split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(f.size(), 6);
    EXPECT_EQ(f[0].toInt(), i - 2);
    EXPECT_NEAR(f[2].toDouble(), 30, 1.5);
    EXPECT_EQ(f[5], "yes");
  }
}

TEST(CliDetect, JsonCarriesEveryFieldOfTheRunExactly) {
  TInProcessRun expected;
  RunInProcess(BallsPicture(), expected);
  const TCliResult r = RunCli({"detect", BallsPicture(), "--json"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(LineCount(r.Out), 1);
  QJsonParseError error;
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();

  EXPECT_EQ(json["orig_width"].toInt(), 800);
  EXPECT_EQ(json["orig_height"].toInt(), 600);
  EXPECT_EQ(json["width"].toInt(), 400);
  EXPECT_EQ(json["height"].toInt(), 300);
  EXPECT_GE(json["duration_ms"].toInteger(-1), 0);
  EXPECT_EQ(json["report"].toString().toStdString(),
            "800 | 600 | " + std::to_string(json["duration_ms"].toInteger()));

  const QJsonArray centres = json["centres"].toArray();
  ASSERT_EQ(centres.size(), static_cast<qsizetype>(expected.Details.Centres.size()));
  for (qsizetype k = 0; k < centres.size(); ++k) {
    SCOPED_TRACE("centre " + std::to_string(k));
    EXPECT_EQ(centres[k]["label"].toInt(), k);
    ExpectObjectFields(centres[k].toObject(), expected.Details.Centres[k]);
  }

  const QJsonArray matched = json["matched"].toArray();
  ASSERT_EQ(matched.size(), static_cast<qsizetype>(expected.Objects.size()));
  int accepted = 0;
  for (qsizetype i = 0; i < matched.size(); ++i) {
    SCOPED_TRACE("matched " + std::to_string(i));
    const QJsonObject m = matched[i].toObject();
    const std::span<const int32_t> votes = expected.Details.RadiusVotes[i];
    EXPECT_EQ(m["index"].toInt(), i);
    ExpectObjectFields(m, expected.Objects[i]);
    EXPECT_EQ(m["IsBall"].toBool(), expected.Objects[i].IsBall);
    EXPECT_EQ(m["HistWidth"].toInt(), HistWidth(votes));
    EXPECT_EQ(m["HistMax"].toInt(), HistMax(3, 16, votes));
    EXPECT_EQ(m["title"].toString().toStdString(), expected.Details.ChartTitles[i]);
    const QJsonObject bins = m["votes"].toObject();
    qsizetype nonZero = 0;
    for (size_t bin = 0; bin < votes.size(); ++bin) {
      if (votes[bin] == 0) continue;
      ++nonZero;
      EXPECT_EQ(bins[QString::number(bin)].toInt(), votes[bin]) << "bin " << bin;
    }
    EXPECT_EQ(bins.size(), nonZero);
    accepted += m["IsBall"].toBool();
  }
  EXPECT_EQ(accepted, static_cast<int>(kBalls.size()));
}

TEST(CliDetect, SavesThePagesAndTheChartAskedFor) {
  TInProcessRun expected;
  RunInProcess(BallsPicture(), expected);
  const TCliResult r = RunCli({"detect", BallsPicture(), "--save-accu", Temp("accu.bmp"), "--save-edge",
                               Temp("edge.png"), "--save-marked", Temp("marked.bmp"), "--save-chart", "2",
                               Temp("chart2.bmp")});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  ExpectSamePicture(Temp("accu.bmp"), expected.Accu);
  ExpectSamePicture(Temp("edge.png"), expected.Edge);
  ExpectSamePicture(Temp("marked.bmp"), expected.Picture);
  ExpectSamePicture(Temp("chart2.bmp"), expected.Chart2);

  // Each asked for alone: the command draws only that one, the same.
  const std::pair<const char*, const TBitmap*> alone[] = {
      {"--save-accu", &expected.Accu}, {"--save-edge", &expected.Edge}, {"--save-marked", &expected.Picture}};
  for (const auto& [option, picture] : alone) {
    SCOPED_TRACE(option);
    const QString file = Temp(std::string(option + 2) + "-alone.bmp");
    ASSERT_EQ(RunCli({"detect", BallsPicture(), option, file}).Exit, 0);
    ExpectSamePicture(file, *picture);
  }
  ASSERT_EQ(RunCli({"detect", BallsPicture(), "--save-chart", "2", Temp("chart-alone.bmp")}).Exit, 0);
  ExpectSamePicture(Temp("chart-alone.bmp"), expected.Chart2);

  // A chart the run did not draw, or a file that cannot be created: exit 1
  // with the reason, and the other pictures not written.
  const std::string lastChart = std::to_string(expected.Objects.size() - 1);
  struct Case {
    QStringList args;
    std::string message;
  };
  const Case cases[] = {
      {{"--save-chart", QString::number(expected.Objects.size()), Temp("chartN.bmp")},
       "Es gibt kein Diagramm " + std::to_string(expected.Objects.size()) + ": die Erkennung zeichnete die Diagramme 0 bis " + lastChart},
      {{"--save-chart", "1", Temp("no such folder/chart.bmp")}, Temp("no such folder/chart.bmp").toStdString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const TCliResult bad = RunCli(QStringList{"detect", BallsPicture(), "--save-accu", Temp("accu2.bmp")} + c.args);
    EXPECT_EQ(bad.Exit, 1);
    EXPECT_EQ(LineCount(bad.Err), 1);
    EXPECT_NE(bad.Err.find(c.message), std::string::npos) << bad.Err;
    EXPECT_TRUE(bad.Out.empty());
    EXPECT_FALSE(QFile::exists(Temp("chartN.bmp")));
  }
}

// ---------------------------------------------------------------- area

// The leaf drawn between three balls of 30 px (halved) measured with their
// real diameter 12 mm: 2.5 px per mm. The pixel diameter the detection
// measures (RMin + RMax) is within 1.5 px of 30, so the scale, and with it
// the area, is within (31.5 / 30)^2 - 1 = 10.25 % of the drawn truth.
TEST(CliArea, LeafAreaWithinTheAccuracyOfThePixelDiameters) {
  const TCliResult r = RunCli({"area", BallsPicture(), "--polygon", PolygonArg(kLeaf), "--diameter", "12"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  const QStringList lines = QString::fromStdString(r.Out).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1 + static_cast<int>(kLeaf.size()));
  const QRegularExpressionMatch label = QRegularExpression("^(\\d+)[.,](\\d{4}) qmm$").match(lines[0]);
  ASSERT_TRUE(label.hasMatch()) << lines[0].toStdString();
  const double total = (label.captured(1) + "." + label.captured(2)).toDouble();
  const double truth = PolygonArea(kLeaf) / (2.5 * 2.5);
  EXPECT_NEAR(total, truth, 0.1025 * truth);
  for (int t = 1; t < lines.size(); ++t)
    EXPECT_TRUE(QRegularExpression("^triangle \\d+: centroid \\d+,\\d+  ball [1-3]  area [0-9.,]+$")
                    .match(lines[t])
                    .hasMatch())
        << lines[t].toStdString();

  // The same in JSON, with the diameters of the table and the unit given.
  const TCliResult j = RunCli({"area", BallsPicture(), "--polygon", PolygonArg(kLeaf), "--diameter", "12",
                               "--diameters", "2=24", "--unit", "cm", "--json"});
  ASSERT_EQ(j.Exit, 0) << j.Err;
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(j.Out)).object();
  EXPECT_EQ(json["unit"].toString(), "cm");
  EXPECT_TRUE(json["label"].toString().endsWith(" qcm")) << json["label"].toString().toStdString();
  const QJsonArray balls = json["balls"].toArray();
  ASSERT_EQ(balls.size(), 3);
  double sum = 0;
  for (const QJsonValue& b : balls) {
    EXPECT_TRUE(b["IsBall"].toBool());
    EXPECT_NEAR(b["PixelDiameter"].toDouble(), 30, 1.5);
    EXPECT_EQ(b["RealDiameter"].toDouble(), b["row"].toInt() == 2 ? 24 : 12);
  }
  const QJsonArray triangles = json["triangles"].toArray();
  ASSERT_EQ(triangles.size(), static_cast<qsizetype>(kLeaf.size()));
  for (const QJsonValue& t : triangles) {
    const int32_t ball = t["BallIndex"].toInt();
    ASSERT_GE(ball, 0);
    ASSERT_LT(ball, 3);
    // Every triangle is scaled by its own ball: area = pixel area x scale.
    const QJsonArray p1 = t["P1"].toArray(), p2 = t["P2"].toArray(), p3 = t["P3"].toArray();
    const double pixels = std::abs((p2[0].toDouble() - p1[0].toDouble()) * (p3[1].toDouble() - p1[1].toDouble()) -
                                   (p2[1].toDouble() - p1[1].toDouble()) * (p3[0].toDouble() - p1[0].toDouble())) / 2;
    EXPECT_NEAR(t["Area"].toDouble(), pixels * balls[ball]["Scale"].toDouble(), 1e-9 * (1 + pixels));
    sum += t["Area"].toDouble();
  }
  EXPECT_NEAR(json["total"].toDouble(), sum, 1e-9 * sum);
  EXPECT_GT(json["total"].toDouble(), total);  // one ball four times the area per pixel
}

TEST(CliArea, InputItCannotUseGivesCodeOne) {
  const QString noBalls = WritePicture("no-balls.bmp", 200, 150, {}, kLeaf);
  const QString square = "100,100 150,100 150,150 100,150";
  struct Case {
    QStringList args;
    std::string message;
  };
  const Case cases[] = {
      {{"--polygon", square, "--diameters", "9=12"}, "Zeile 9 der Kugeltabelle gibt es nicht"},
      // A diameter so large that the area is no finite number.
      {{"--polygon", square, "--diameter", "1e200"}, "Die Gesamtfläche ist keine endliche Zahl"},
      // Vertices off the halved picture (400 x 300), up to the 32-bit limits.
      {{"--polygon", "10,10 400,10 10,20"}, "Der Eckpunkt 400,10 liegt außerhalb des halbierten Bildes (400 x 300 Pixel"},
      {{"--polygon", "10,10 20,10 10,300"}, "Der Eckpunkt 10,300 liegt außerhalb"},
      {{"--polygon", "-1,10 20,10 10,20"}, "Der Eckpunkt -1,10 liegt außerhalb"},
      {{"--polygon", "2147483647,2147483647 -2147483648,0 10,20"}, "Der Eckpunkt 2147483647,2147483647 liegt außerhalb"},
      // A bow tie encloses no single area.
      {{"--polygon", "150,100 250,200 250,100 150,200"},
       "Das Polygon überschneidet sich selbst; seine Fläche ist nicht eindeutig. Markieren Sie es neu."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const TCliResult r = RunCli(QStringList{"area", BallsPicture()} + c.args);
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(LineCount(r.Err), 1) << r.Err;
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Out.empty());
  }
  const TCliResult r = RunCli({"area", noBalls, "--polygon", "100,100 150,100 150,140 100,140"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find(noBalls.toStdString() + ": Keine Referenzkugel akzeptiert"), std::string::npos) << r.Err;
}

// The window's settings file beside the program gives the default diameter
// and the unit.
TEST(CliArea, UsesTheWindowSettingsBesideTheProgram) {
  const QString folder = Temp("installed");
  QDir().mkpath(folder);
  const QString program = folder + "/korvella-cli";
  ASSERT_TRUE(QFile::copy(CliPath(), program));
  QFile ini(folder + "/korvella.ini");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[General]\nBallDiameter=24\nUnit=cm\n");
  ini.close();
  const QStringList args = {"area", BallsPicture(), "--polygon", PolygonArg(kLeaf), "--json"};
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(RunCli(args, program).Out)).object();
  EXPECT_TRUE(json["label"].toString().endsWith(" qcm"));
  for (const QJsonValue& b : json["balls"].toArray()) EXPECT_EQ(b["RealDiameter"].toDouble(), 24);
  // Without the file: 5 and mm.
  const QJsonObject plain = QJsonDocument::fromJson(QByteArray::fromStdString(RunCli(args).Out)).object();
  EXPECT_TRUE(plain["label"].toString().endsWith(" qmm"));
  for (const QJsonValue& b : plain["balls"].toArray()) EXPECT_EQ(b["RealDiameter"].toDouble(), 5);
  // A setting that is no valid diameter is refused like a typed one.
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write("[General]\nBallDiameter=0\n");
  ini.close();
  const TCliResult zero = RunCli(args, program);
  EXPECT_EQ(zero.Exit, 1);
  EXPECT_TRUE(zero.Out.empty());
  EXPECT_NE(zero.Err.find("Der Durchmesser '0' in Zeile 1 der Kugeltabelle ist ungültig"), std::string::npos)
      << zero.Err;
  // The window's file keeps the locale's notation, while the output has a point.
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write("[General]\nBallDiameter=6,5\n");
  ini.close();
  const TCliResult german = RunCli(args, program, "de_DE.UTF-8");
  ASSERT_EQ(german.Exit, 0) << german.Err;
  const QJsonObject comma = QJsonDocument::fromJson(QByteArray::fromStdString(german.Out)).object();
  for (const QJsonValue& b : comma["balls"].toArray()) EXPECT_EQ(b["RealDiameter"].toDouble(), 6.5);
  EXPECT_TRUE(comma["label"].toString().contains('.')) << comma["label"].toString().toStdString();
}

// An L-shaped outline whose vertex mean lies in its notch: fan triangles
// outside the outline cancel, and the total is the enclosed 1300 px² times the
// scale of the one ball every triangle takes (unsigned triangles would give
// 2.7 times as much).
TEST(CliArea, ConcaveOutlineGivesItsEnclosedArea) {
  const QString shape = "20,110 100,110 100,170 90,170 90,120 20,120";
  for (const QString& polygon : {shape, QString("20,120 90,120 90,170 100,170 100,110 20,110")}) {
    SCOPED_TRACE(polygon.toStdString());
    const TCliResult r = RunCli({"area", BallsPicture(), "--polygon", polygon, "--json"});
    ASSERT_EQ(r.Exit, 0) << r.Err;
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).object();
    const QJsonArray triangles = json["triangles"].toArray();
    ASSERT_EQ(triangles.size(), 6);
    const QJsonArray first = triangles[0]["P1"].toArray();
    EXPECT_EQ(first[0].toInt(), 70);
    EXPECT_EQ(first[1].toInt(), 133);
    for (const QJsonValue& t : triangles) ASSERT_EQ(t["BallIndex"].toInt(), 0);
    const double scale = json["balls"].toArray()[0].toObject()["Scale"].toDouble();
    EXPECT_NEAR(json["total"].toDouble(), 1300 * scale, 1e-12 * 1300 * scale);
    EXPECT_EQ(json["label"].toString().toStdString(), FormatFloat("#0.0000", json["total"].toDouble()) + " qmm");
  }
}

// Numbers are read and written with a decimal point whatever the locale: a
// script gets the same bytes on a German desktop and on a cluster with
// LANG=C. The diameters reach the ball table as typed.
TEST(CliArea, SameBytesInEveryLocale) {
  const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  if (german) freelocale(german);
  if (!german)
    GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (bash scripts/install-deps.sh test generates it)";
  const QString square = "150,100 250,100 250,200 150,200";
  const QStringList cases[] = {
      {"area", BallsPicture(), "--polygon", square, "--diameters", "1=12.5,2=24", "--json"},
      {"area", BallsPicture(), "--polygon", square, "--diameter", "7.3", "--unit", "cm"},
      {"area", BallsPicture(), "--polygon", square, "--model", "perspective", "--focal-35mm", "30.5", "--json"},
      {"detect", BallsPicture(), "--reduction", "2"},
      {"regions", BallsPicture(), "--min-area", "0.5", "--diameter", "12.5", "--json"},
      {"area", BallsPicture(), "--polygon", square, "--diameter", "12,5"},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const TCliResult plain = RunCli(args, CliPath(), "C");
    const TCliResult german = RunCli(args, CliPath(), "de_DE.UTF-8");
    EXPECT_EQ(german.Exit, plain.Exit);
    EXPECT_EQ(WithoutDuration(german.Out), WithoutDuration(plain.Out));
    EXPECT_EQ(german.Err, plain.Err);
  }
  const TCliResult r = RunCli(cases[0], CliPath(), "de_DE.UTF-8");
  ASSERT_EQ(r.Exit, 0) << r.Err;
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).object();
  const QJsonArray balls = json["balls"].toArray();
  ASSERT_EQ(balls.size(), 3);
  EXPECT_EQ(balls[0]["RealDiameter"].toDouble(), 12.5);
  EXPECT_EQ(balls[1]["RealDiameter"].toDouble(), 24);
  EXPECT_EQ(balls[2]["RealDiameter"].toDouble(), 5);  // the setting's default
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{4} qmm$").match(json["label"].toString()).hasMatch())
      << json["label"].toString().toStdString();
}

// The leaf photo at 20° tilt, 8 balls, rendered and written as a bitmap
// file, with the leaf's outline as it would be clicked.
struct TTiltedLeaf {
  TCameraPhoto Photo = LeafPhoto(20, 8);
  QString Picture;
  std::vector<TPoint> Outline = ClickedOutline(Photo);
  TBitmap Bitmap;
  explicit TTiltedLeaf(const std::string& name) : Picture(Temp(name)) {
    RenderCameraPhoto(Photo, Bitmap);
    Bitmap.SaveToFile(Picture.toStdString());
  }
};

// --model perspective: the real area on the photographed surface first, then
// everything the text model prints; --model text changes nothing.
TEST(CliArea, PerspectiveModelPrintsTheCorrectedTotalFirst) {
  const TTiltedLeaf leaf("tilted.bmp");
  const TBitmap& bitmap = leaf.Bitmap;
  const TCameraPhoto& photo = leaf.Photo;
  const QString& picture = leaf.Picture;
  const std::vector<TPoint>& outline = leaf.Outline;
  const double truth = TrueClickedArea(photo, outline);
  const QStringList area = {"area", picture, "--polygon", PolygonArg(outline), "--diameter", "10"};

  const TCliResult text = RunCli(area);
  ASSERT_EQ(text.Exit, 0) << text.Err;
  EXPECT_EQ(RunCli(area + QStringList{"--model", "text"}).Out, text.Out);
  const TCliResult corrected = RunCli(area + QStringList{"--model", "perspective", "--focal-35mm", "30"});
  ASSERT_EQ(corrected.Exit, 0) << corrected.Err;
  const size_t firstEnd = corrected.Out.find('\n');
  const std::string first = corrected.Out.substr(0, firstEnd);
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{4} qmm$").match(QString::fromStdString(first)).hasMatch()) << first;
  EXPECT_NEAR(std::stod(first), truth, 0.02 * truth);
  EXPECT_EQ(corrected.Out.substr(firstEnd + 1), text.Out);

  const TCliResult json =
      RunCli(area + QStringList{"--model", "perspective", "--focal-35mm", "30", "--json"});
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).object();
  EXPECT_EQ(o["model"].toString(), "perspective");
  EXPECT_EQ(o["focal_source"].toString(), "command line");
  EXPECT_NEAR(o["focal_length_px"].toDouble(), 2000, 1e-9);
  EXPECT_EQ(o["corrected_label"].toString().toStdString(), first);
  EXPECT_NEAR(o["tilt"].toDouble(), 20, 1);
  EXPECT_NEAR(o["distance"].toDouble(), 330, 3.3);
  const QJsonArray heights = o["ball_heights"].toArray();
  EXPECT_EQ(heights.size(), 8);
  for (const QJsonValue& h : heights) {
    EXPECT_LT(std::abs(h["distance_from_plane"].toDouble()), 3);
    EXPECT_TRUE(h["used"].toBool());
  }

  // Without a focal length the balls give one, which is noted; a wrong model or focal: usage
  const TCliResult none = RunCli(area + QStringList{"--model", "perspective"});
  ASSERT_EQ(none.Exit, 0) << none.Err;
  EXPECT_NE(none.Err.find("aus den Kugeln geschätzt"), std::string::npos) << none.Err;
  EXPECT_NEAR(std::stod(none.Out), truth, 0.03 * truth);
  for (const QStringList& wrong : {QStringList{"--model", "tilted"}, QStringList{"--focal-35mm", "wide"},
                                   QStringList{"--focal-35mm", "-30"}})
    EXPECT_EQ(RunCli(area + wrong).Exit, 2) << wrong.join(' ').toStdString();

  // Without the command line's value the settings' serves
  const QString folder = Temp("camera");
  QDir().mkpath(folder);
  const QString program = folder + "/korvella-cli";
  ASSERT_TRUE(QFile::copy(CliPath(), program));
  QFile ini(folder + "/korvella.ini");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Camera]\nFocalLength35mm=30\n");
  ini.close();
  const TCliResult set = RunCli(area + QStringList{"--model", "perspective"}, program);
  ASSERT_EQ(set.Exit, 0) << set.Err;
  EXPECT_EQ(set.Out, corrected.Out);

  // A camera's JPEG names its focal length itself
  const QString jpeg = Temp("tilted.jpg");
  ASSERT_TRUE(WriteExifJpeg(jpeg.toStdString(), bitmap.Image(),
                            {{EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, EXIF_FORMAT_SHORT, 30}}));
  QStringList fromExif = area;
  fromExif[1] = jpeg;
  const TCliResult exif = RunCli(fromExif + QStringList{"--model", "perspective", "--json"});
  ASSERT_EQ(exif.Exit, 0) << exif.Err;
  const QJsonObject e = QJsonDocument::fromJson(QByteArray::fromStdString(exif.Out)).object();
  EXPECT_EQ(e["focal_source"].toString(), "exif");
  EXPECT_NEAR(e["focal_length_px"].toDouble(), 2000, 1e-9);
  EXPECT_NEAR(e["corrected_total"].toDouble(), truth, 0.02 * truth);
}

// ---------------------------------------------------------------- bytes and streams

namespace {

enum class TStdout { ToFile, ToDevFull, Closed };

// Runs the program with arguments as raw bytes (names need not be UTF-8);
// standard output goes to a file, to /dev/full or nowhere.
TCliResult RunCliBytes(const std::string& program, const std::vector<std::string>& args, TStdout out) {
  const std::string outFile = TestTempDir() + "/stdout.txt", errFile = TestTempDir() + "/stderr.txt";
  const pid_t child = fork();
  if (child == 0) {
    if (out == TStdout::Closed) {
      close(1);
    } else {
      const int fd = open(out == TStdout::ToFile ? outFile.c_str() : "/dev/full", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      close(fd);
    }
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    close(err);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    unsetenv("DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  TCliResult r;
  r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto read = [](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  };
  r.Out = out == TStdout::ToFile ? read(outFile) : std::string();
  r.Err = read(errFile);
  return r;
}

std::string CliBytes() { return QFile::encodeName(CliPath()).toStdString(); }

}  // namespace

// A picture and a saved page named in Latin-1 are the files of exactly those
// bytes.
TEST(CliBytes, NamesThatAreNotUtf8) {
  const std::string picture = TestTempDir() + "/bild_\xe4.bmp", marked = TestTempDir() + "/markiert_\xe4.bmp";
  ASSERT_EQ(std::rename(BallsPicture().toStdString().c_str(), picture.c_str()), 0);
  const TCliResult r = RunCliBytes(CliBytes(), {"detect", picture, "--save-marked", marked}, TStdout::ToFile);
  ASSERT_EQ(std::rename(picture.c_str(), BallsPicture().toStdString().c_str()), 0);
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(LineCount(r.Out), 6) << r.Out;  // the report line, the heading, four objects
  struct stat info {};
  EXPECT_EQ(stat(marked.c_str(), &info), 0) << "saved under the name given";
}

// A name that is not UTF-8 comes back as the very same bytes from the JSON
// line (read as Python's surrogateescape reads it) and reads the same in the
// CSV table; the table's cells never start a spreadsheet formula.
TEST(CliBytes, NamesRoundTripThroughJsonAndCsv) {
  const std::string picture = TestTempDir() + "/runde_\xe4\xff.bmp", table = TestTempDir() + "/runde.csv";
  ASSERT_TRUE(QFile::copy(BallsPicture(), QFile::decodeName(QByteArray::fromStdString(TestTempDir())) + "/runde"));
  ASSERT_EQ(std::rename((TestTempDir() + "/runde").c_str(), picture.c_str()), 0);
  const TCliResult r =
      RunCliBytes(CliBytes(), {"detect", "--batch", "--json", "--reduction", "2", "--csv", table, picture}, TStdout::ToFile);
  ASSERT_EQ(r.Exit, 0) << r.Err;
  // Qt's reader puts U+FFFD for a lone surrogate; decode "file" as Python does.
  const size_t start = r.Out.find("{\"file\":\"") + 9;
  std::string bytes;
  for (size_t i = start; i < r.Out.size() && r.Out[i] != '"'; ++i) {
    if (r.Out[i] != '\\') {
      bytes += r.Out[i];
    } else if (r.Out[++i] != 'u') {
      bytes += r.Out[i];
    } else {
      const char16_t unit = static_cast<char16_t>(std::stoi(r.Out.substr(i + 1, 4), nullptr, 16));
      bytes += unit >= 0xDC80 && unit <= 0xDCFF ? std::string(1, static_cast<char>(unit - 0xDC00))
                                                : QString(QChar(unit)).toStdString();
      i += 4;
    }
  }
  EXPECT_EQ(bytes, picture);
  EXPECT_NE(r.Out.find("runde_\\udce4\\udcff.bmp"), std::string::npos) << r.Out;
  EXPECT_NE(FileText(QFile::decodeName(QByteArray::fromStdString(table))).find("runde_\\udce4\\udcff.bmp,0,"),
            std::string::npos);

  const QString folder = Temp("cells");
  QDir().mkpath(folder);
  struct Case {
    QString name;
    std::string cell;
  };
  const Case cases[] = {{"=SUM(1,2).bmp", "\"'=SUM(1,2).bmp\""}, {"@x.bmp", "'@x.bmp"}, {"+x.bmp", "'+x.bmp"},
                        {"-x.bmp", "'-x.bmp"}, {"plain.bmp", "plain.bmp"}};
  QStringList names;
  for (const Case& c : cases) {
    ASSERT_TRUE(QFile::copy(SecondPicture(), folder + "/" + c.name));
    names << c.name;
  }
  const TCliResult cells = RunCli(QStringList{"detect", "--reduction", "2", "--csv", "cells.csv", "--"} + names,
                                  CliPath(), QString(), folder);
  ASSERT_EQ(cells.Exit, 0) << cells.Err;
  const std::string csv = FileText(folder + "/cells.csv");
  for (const Case& c : cases) EXPECT_NE(csv.find("\n" + c.cell + ",0,"), std::string::npos) << c.cell << "\n" << csv;
}

// The settings beside a program in a folder named in Latin-1 are its own.
TEST(CliBytes, ProgramFolderThatIsNotUtf8) {
  const std::string folder = TestTempDir() + "/programm_\xe4";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string program = folder + "/korvella-cli";
  ASSERT_TRUE(QFile::copy(CliPath(), QFile::decodeName(QByteArray::fromStdString(TestTempDir())) + "/cli-copy"));
  ASSERT_EQ(std::rename((TestTempDir() + "/cli-copy").c_str(), program.c_str()), 0);
  std::ofstream(folder + "/korvella.ini") << "[General]\nUnit=cm\n";
  const TCliResult r = RunCliBytes(program, {"area", BallsPicture().toStdString(), "--polygon", PolygonArg(kLeaf).toStdString()},
                                   TStdout::ToFile);
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_NE(r.Out.find(" qcm\n"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Err, "");
}

// Output that cannot be written is an error, not a success.
TEST(CliBytes, LostOutputIsAnError) {
  for (const TStdout out : {TStdout::ToDevFull, TStdout::Closed}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"detect", BallsPicture().toStdString()}, std::vector<std::string>{"--help"}}) {
      const TCliResult r = RunCliBytes(CliBytes(), args, out);
      EXPECT_EQ(r.Exit, 1) << args[0];
      EXPECT_NE(r.Err.find("korvella-cli: Die Ausgabe kann nicht geschrieben werden"), std::string::npos) << r.Err;
    }
  }
}
// ---------------------------------------------------------------- outputs kept

QString SourceFile(const QString& relative) {
  return QString::fromLocal8Bit(std::getenv("KORVELLA_SOURCE_DIR")) + "/" + relative;
}

std::string FileText(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll().toStdString();
}

std::string WithoutDuration(const std::string& text) {
  static const QRegularExpression json("\"duration_ms\":\\d+,\"report\":\"(\\d+ \\| \\d+) \\| \\d+\"");
  static const QRegularExpression line("^(\\d+ \\| \\d+) \\| \\d+$", QRegularExpression::MultilineOption);
  QString t = QString::fromStdString(text);
  t.replace(json, "\"duration_ms\":0,\"report\":\"\\1 | 0\"");
  t.replace(line, "\\1 | 0");
  return t.toStdString();
}

// Texts the single-picture commands wrote before they took JSON and arguments
// from libraries, byte for byte.
TEST(CliOutputs, SinglePictureOutputsStayByteForByte) {
  const QString square = "100,100 150,100 150,150 100,150";
  struct Case {
    QStringList args;
    const char* expected;
  };
  const Case cases[] = {
      {{"detect", SourceFile("samples/single-ball.bmp"), "--json", "--reduction", "2"},
       "tests/data/single-ball.detect.json"},
      {{"detect", SourceFile("samples/single-ball.bmp"), "--reduction", "2"}, "tests/data/single-ball.detect.txt"},
      // The automatic search adds the scales; the text report names them only
      // when another scale than the halved picture's found a ball.
      {{"detect", SourceFile("samples/single-ball.bmp"), "--json"}, "tests/data/single-ball.detect.auto.json"},
      {{"detect", SourceFile("samples/single-ball.bmp")}, "tests/data/single-ball.detect.txt"},
      {{"area", SourceFile("samples/balls.bmp"), "--polygon", square, "--json"}, "tests/data/balls.area.json"},
      {{"area", SourceFile("samples/balls.bmp"), "--polygon", square, "--diameter", "7.3"},
       "tests/data/balls.area.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const TCliResult r = RunCli(c.args, CliPath(), "C");
    ASSERT_EQ(r.Exit, 0) << r.Err;
    // JSON objects only gain fields, after the ones they had.
    std::string expected = FileText(SourceFile(c.expected));
    if (c.args.contains("--json")) {
      const bool area = c.args[0] == "area";
      expected.resize(expected.size() - 2);
      if (area) expected += ",\"file\":\"" + c.args[1].toStdString() + "\"";
      expected += std::string(",\"format\":\"korvella-") + (area ? "area" : "detect") + "\",\"version\":1}\n";
    }
    EXPECT_EQ(WithoutDuration(r.Out), expected);
    EXPECT_TRUE(r.Err.empty()) << r.Err;
  }
}

// The halved picture alone, as before, and the automatic search keeping its
// entries: on every sample the automatic search only appends.
TEST(CliDetect, ReductionTwoIsTheHalvedRunAloneAndAutomaticOnlyAppends) {
  for (const char* name : {"samples/balls.bmp", "samples/leaf.bmp", "samples/single-ball.bmp"}) {
    SCOPED_TRACE(name);
    const TCliResult halved = RunCli({"detect", SourceFile(name), "--json", "--reduction", "2"});
    const TCliResult automatic = RunCli({"detect", SourceFile(name), "--json"});
    ASSERT_EQ(halved.Exit, 0) << halved.Err;
    ASSERT_EQ(automatic.Exit, 0) << automatic.Err;
    EXPECT_EQ(halved.Out.find("reduction"), std::string::npos);
    const QJsonObject h = QJsonDocument::fromJson(QByteArray::fromStdString(halved.Out)).object();
    const QJsonObject a = QJsonDocument::fromJson(QByteArray::fromStdString(automatic.Out)).object();
    EXPECT_EQ(a["centres"], h["centres"]);
    const QJsonArray hm = h["matched"].toArray(), am = a["matched"].toArray();
    ASSERT_GE(am.size(), hm.size());
    for (qsizetype i = 0; i < hm.size(); ++i) {
      QJsonObject entry = am[i].toObject();
      EXPECT_EQ(entry.take("reduction").toInt(), 2);
      EXPECT_EQ(entry, hm[i].toObject());
    }
    EXPECT_EQ(a["reductions"].toArray().first().toInt(), 2);
  }
}

TEST(CliDetect, SaysWhyNoBallIsFoundAndChecksTheReduction) {
  const QString plain = Temp("plain.bmp");
  TBitmap picture;
  RenderScene(BallSizesScene(300, 200, {}, 5), picture);
  picture.SaveToFile(plain.toStdString());
  const TCliResult r = RunCli({"detect", plain});
  EXPECT_EQ(r.Exit, 0);
  EXPECT_EQ(r.Err, "Keine Referenzkugel gefunden (gesucht: Durchmesser 20–1000 px). Liegt die Kugel ganz im Bild und "
                   "hebt sie sich hell von ihrer Umgebung ab?\n");
  const TCliResult halved = RunCli({"detect", plain, "--reduction", "2"});
  EXPECT_TRUE(halved.Err.empty()) << halved.Err;
  for (const char* wrong : {"0.5", "x", "", "2px", "nan"}) {
    SCOPED_TRACE(wrong);
    EXPECT_EQ(RunCli({"detect", plain, "--reduction", wrong}).Exit, 2);
  }
}

TEST(CliOutputs, HelpListsEveryCommandAndOptionWithExamples) {
  const TCliResult help = RunCli({"detect", "--help"});
  EXPECT_EQ(help.Exit, 0);
  EXPECT_TRUE(help.Err.empty());
  for (const char* word : {"korvella-cli detect PICTURE ", "korvella-cli area PICTURE ", "FOLDER", "--json",
                           "--csv", "--jobs", "--save-accu", "--save-edge", "--save-marked", "--save-chart",
                           "--polygon", "--diameter ", "--diameters", "--unit", "--measurement", "Examples:", "Exit codes:"})
    EXPECT_NE(help.Out.find(word), std::string::npos) << word;
  const size_t examples = help.Out.find("Examples:");
  for (const char* command : {"korvella-cli detect ", "korvella-cli area "})
    EXPECT_NE(help.Out.find(command, examples), std::string::npos) << command;
}

// ---------------------------------------------------------------- batch

QString WriteNotes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("These are notes, not a picture.\n");
  return path;
}

const QString& SecondPicture() {
  static const QString path = WritePicture("two-balls.bmp", 300, 200, {{60, 60, 12}, {230, 140, 18}}, {});
  return path;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (const QString& l : QString::fromStdString(text).split('\n', Qt::SkipEmptyParts)) lines.push_back(l.toStdString());
  return lines;
}

std::string FileField(const QString& path) { return "{\"file\":" + QJsonDocument(QJsonArray{path}).toJson(QJsonDocument::Compact).mid(1).chopped(1).toStdString(); }

// Pictures that take different times, a failing one in the middle: every
// line comes in the order given and carries exactly the single-picture text.
TEST(CliBatch, JsonLinesInInputOrderWithAFailingPictureInTheMiddle) {
  const QString notes = WriteNotes(Temp("batch-notes.bmp"));
  const QStringList pictures = {BallsPicture(), SecondPicture(), notes, SecondPicture(), BallsPicture()};
  std::vector<std::string> single;
  for (const QString& p : {BallsPicture(), SecondPicture()})
    single.push_back(WithoutDuration(RunCli({"detect", p, "--json"}).Out));
  for (const char* jobs : {"2", "1"}) {
    SCOPED_TRACE(jobs);
    const TCliResult r = RunCli(QStringList{"detect"} + pictures + QStringList{"--json", "--jobs", jobs});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_TRUE(r.Err.empty()) << r.Err;  // a pipe receives no progress
    const std::vector<std::string> lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 5u) << r.Out;
    const int expected[] = {0, 1, -1, 1, 0};
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(lines[i].substr(0, 80));
      const std::string head = FileField(pictures[static_cast<int>(i)]);
      ASSERT_EQ(lines[i].rfind(head, 0), 0u);
      if (expected[i] < 0) {
        const QJsonObject error = QJsonDocument::fromJson(QByteArray::fromStdString(lines[i])).object();
        EXPECT_EQ(error.keys().size(), 4);
        EXPECT_EQ(error["format"].toString(), "korvella-error");
        EXPECT_EQ(error["version"].toInt(), 1);
        EXPECT_TRUE(error["error"].toString().contains("Bitmap ist ungültig"));
        continue;
      }
      EXPECT_EQ("{" + WithoutDuration(lines[i].substr(head.size() + 1)) + "\n", single[expected[i]]);
    }
  }
  // --batch: one picture reported as one of many, for scripts that split lists.
  const TCliResult one = RunCli({"detect", BallsPicture(), "--json", "--batch"});
  EXPECT_EQ(one.Exit, 0);
  const std::string head = FileField(BallsPicture());
  ASSERT_EQ(one.Out.rfind(head, 0), 0u) << one.Out;
  EXPECT_EQ("{" + WithoutDuration(one.Out.substr(head.size() + 1)), single[0]);
}

TEST(CliBatch, FoldersStandForTheirPictureFilesSortedByName) {
  const QString folder = Temp("tray");
  QDir().mkpath(folder + "/c.bmp");  // a folder is no picture
  QFile::copy(SecondPicture(), folder + "/b.bmp");
  QFile::copy(BallsPicture(), folder + "/a.BMP");
  WriteNotes(folder + "/notes.txt");
  const QString empty = Temp("empty-tray");
  QDir().mkpath(empty);

  const TCliResult json = RunCli({"detect", folder, empty, "--json"});
  EXPECT_EQ(json.Exit, 1);
  const std::vector<std::string> lines = Lines(json.Out);
  ASSERT_EQ(lines.size(), 3u) << json.Out;
  EXPECT_EQ(lines[0].rfind(FileField(folder + "/a.BMP"), 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(FileField(folder + "/b.bmp"), 0), 0u) << lines[1];
  EXPECT_NE(lines[2].find("\"error\":\"" + empty.toStdString() + ": Der Ordner enthält keine Bilddateien (BMP, PNG, JPEG, TIFF, WebP)"),
            std::string::npos)
      << lines[2];

  // Text reports under a heading per picture; the failure on standard error.
  const TCliResult text = RunCli({"detect", empty, folder, "--jobs", "2"});
  EXPECT_EQ(text.Exit, 1);
  EXPECT_EQ(LineCount(text.Err), 1) << text.Err;
  EXPECT_EQ(text.Out.rfind("==> " + (folder + "/a.BMP").toStdString() + " <==\n", 0), 0u) << text.Out;
  const std::string second = "\n\n==> " + (folder + "/b.bmp").toStdString() + " <==\n";
  EXPECT_NE(text.Out.find(second), std::string::npos) << text.Out;
  EXPECT_EQ(WithoutDuration(text.Out.substr(text.Out.find(second) + second.size())),
            WithoutDuration(RunCli({"detect", SecondPicture()}).Out));

  // A folder that holds pictures only, all fine: exit 0.
  EXPECT_EQ(RunCli({"detect", folder, "--jobs", "1"}).Exit, 0);
}

// Names from standard input (one a line, or NUL-separated), subfolders with
// --recursive; an empty list is success without output, a folder of
// subfolders alone names what it looked for and how to go deeper.
TEST(CliBatch, PicturesFromAListAndFromSubfolders) {
  const QString tray = Temp("listed");
  QDir().mkpath(tray + "/day 1/early");
  ASSERT_TRUE(QFile::copy(BallsPicture(), tray + "/day 1/b.bmp"));
  ASSERT_TRUE(QFile::copy(SecondPicture(), tray + "/day 1/early/a.bmp"));
  const std::string first = (tray + "/day 1/b.bmp").toStdString(), second = (tray + "/day 1/early/a.bmp").toStdString();
  struct Case {
    QStringList args;
    QByteArray input;
    std::vector<std::string> files;  // the "file" of each line, in order
  };
  const Case cases[] = {
      {{"--files-from", "-"}, QByteArray::fromStdString(first + "\n\n" + second + "\n"), {first, second}},
      {{"--files-from", "-", "-0"}, QByteArray::fromStdString(second + '\0' + first + '\0'), {second, first}},
      {{tray, "--recursive"}, {}, {first, second}},
      {{"--files-from", "-"}, {}, {}},
      {{"--batch"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const TCliResult r = RunCli(QStringList{"detect", "--json", "--reduction", "2"} + c.args, CliPath(), QString(),
                                QString(), c.input);
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_TRUE(r.Err.empty()) << r.Err;
    const std::vector<std::string> lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), c.files.size()) << r.Out;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(lines[i]))["file"].toString().toStdString(),
                c.files[i]);
  }
  const TCliResult flat = RunCli({"detect", "--json", tray});
  EXPECT_EQ(flat.Exit, 1);
  EXPECT_NE(flat.Out.find("Der Ordner enthält keine Bilddateien (BMP, PNG, JPEG, TIFF, WebP); seine Unterordner "
                          "liest erst --recursive"),
            std::string::npos)
      << flat.Out;
  const TCliResult missing = RunCli({"detect", "--files-from", Temp("no-such-list.txt")});
  EXPECT_EQ(missing.Exit, 1);
  EXPECT_NE(missing.Err.find("Die Namensliste kann nicht gelesen werden"), std::string::npos) << missing.Err;
  EXPECT_EQ(RunCli({"detect"}).Exit, 2);
  EXPECT_EQ(RunCli({"detect", BallsPicture(), "-0"}).Exit, 2);
}

TEST(CliBatch, CsvRowPerMatchedObjectOfEveryPicture) {
  TInProcessRun expected;
  RunInProcess(BallsPicture(), expected);
  const QString csv = Temp("objects.csv");
  const QString odd = Temp("name, with \"quotes\".bmp");
  QFile::remove(odd);
  ASSERT_TRUE(QFile::copy(BallsPicture(), odd));
  const TCliResult r = RunCli({"detect", BallsPicture(), Temp("missing.bmp"), odd, "--csv", csv});
  EXPECT_EQ(r.Exit, 1);
  const std::vector<std::string> rows = Lines(FileText(csv));
  ASSERT_EQ(rows.size(), 1 + 2 * expected.Objects.size() + 1);
  EXPECT_EQ(rows[0], "file,index,X,Y,diameter,HistWidth,HistMax,accepted,error");
  // The missing picture's row comes in its place, its reason in the last column.
  const std::string missing = rows[1 + expected.Objects.size()];
  EXPECT_EQ(missing.rfind(Temp("missing.bmp").toStdString() + ",,,,,,,,", 0), 0u) << missing;
  EXPECT_GT(missing.size(), Temp("missing.bmp").size() + 9) << missing;
  const std::string quoted = "\"" + QString(odd).replace("\"", "\"\"").toStdString() + "\"";
  for (size_t i = 0; i < expected.Objects.size(); ++i) {
    const tLabelObs& o = expected.Objects[i];
    const std::span<const int32_t> votes = expected.Details.RadiusVotes[i];
    char diameter[40];
    std::snprintf(diameter, sizeof diameter, "%.17g", o.RMin + o.RMax);
    const std::string fields = "," + std::to_string(i) + "," + std::to_string(o.X) + "," + std::to_string(o.Y) + "," +
                               diameter + "," + std::to_string(HistWidth(votes)) + "," +
                               std::to_string(HistMax(3, 16, votes)) + "," + (o.IsBall ? "yes" : "no") + ",";
    EXPECT_EQ(rows[1 + i], BallsPicture().toStdString() + fields);
    EXPECT_EQ(rows[2 + expected.Objects.size() + i], quoted + fields);
  }
  // A table that cannot be written stops before any picture runs.
  const TCliResult bad = RunCli({"detect", BallsPicture(), "--json", "--csv", Temp("no such folder/t.csv")});
  EXPECT_EQ(bad.Exit, 1);
  EXPECT_TRUE(bad.Out.empty());
  EXPECT_NE(bad.Err.find("no such folder/t.csv: Die Tabelle kann nicht geschrieben werden"), std::string::npos) << bad.Err;
}

// ---------------------------------------------------------------- measurement files

std::string MeasurementJson(const std::string& picture, const std::string& diameters, const std::string& polygons) {
  return "{\"format\":\"korvella-measurement\",\"version\":1,\"picture\":\"" + picture +
         "\",\"unit\":\"cm\",\"total\":0,\"diameters\":" + diameters + ",\"polygons\":" + polygons + "}";
}

QString WriteText(const std::string& name, const std::string& text) {
  QFile file(Temp(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromStdString(text));
  return file.fileName();
}

// A saved measurement recomputed with --model perspective carries the same
// corrected total as the single-picture command; without a focal length the
// balls give one, for every file.
TEST(CliMeasurement, PerspectiveModelAddsTheCorrectedTotal) {
  const TTiltedLeaf leaf("tilted-saved.bmp");
  const TBitmap& bitmap = leaf.Bitmap;
  const QString& picture = leaf.Picture;
  const std::vector<TPoint>& outline = leaf.Outline;
  const TCliResult direct = RunCli({"area", picture, "--polygon", PolygonArg(outline), "--diameter", "10",
                                    "--model", "perspective", "--focal-35mm", "30", "--json"});
  ASSERT_EQ(direct.Exit, 0) << direct.Err;
  const QJsonObject one = QJsonDocument::fromJson(QByteArray::fromStdString(direct.Out)).object();

  std::string diameters, polygon;
  for (int i = 0; i < one["balls"].toArray().size(); ++i) diameters += (i ? ",10" : "10");
  for (const TPoint& p : outline)
    polygon += (polygon.empty() ? "[" : ",[") + std::to_string(p.X) + "," + std::to_string(p.Y) + "]";
  const QString saved =
      WriteText("tilted-saved.json", MeasurementJson("tilted-saved.bmp", "[" + diameters + "]", "[[" + polygon + "]]"));

  const TCliResult r = RunCli({"area", "--measurement", saved, "--model", "perspective", "--focal-35mm", "30", "--json"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  const QJsonObject recomputed = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).object();
  EXPECT_EQ(recomputed["model"].toString(), "perspective");
  EXPECT_EQ(recomputed["corrected_total"].toDouble(), one["corrected_total"].toDouble());
  EXPECT_EQ(recomputed["tilt"].toDouble(), one["tilt"].toDouble());
  EXPECT_EQ(recomputed["total"].toDouble(), one["total"].toDouble());

  const TCliResult csv = RunCli({"area", "--measurement", saved, "--model", "perspective", "--focal-35mm", "30",
                                 "--csv", Temp("corrected.csv")});
  ASSERT_EQ(csv.Exit, 0) << csv.Err;
  QFile table(Temp("corrected.csv"));
  ASSERT_TRUE(table.open(QIODevice::ReadOnly));
  EXPECT_TRUE(table.readLine().startsWith("file,picture,total,unit,corrected_total,tilt,distance"));

  const TCliResult none = RunCli({"area", "--measurement", saved, saved, "--model", "perspective", "--json"});
  EXPECT_EQ(none.Exit, 0) << none.Err;
  EXPECT_EQ(Lines(none.Out).size(), 2u) << none.Out;
  for (const std::string& line : Lines(none.Out))
    EXPECT_NE(line.find("\"focal_source\":\"balls\""), std::string::npos) << line;

  // The focal length comes from the EXIF data of the measurement's picture,
  // not from the measurement file
  const QString jpeg = Temp("tilted-saved.jpg");
  ASSERT_TRUE(WriteExifJpeg(jpeg.toStdString(), bitmap.Image(),
                            {{EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, EXIF_FORMAT_SHORT, 30}}));
  const TCliResult fromJpeg = RunCli({"area", jpeg, "--polygon", PolygonArg(outline), "--diameter", "10", "--model",
                                      "perspective", "--json"});
  ASSERT_EQ(fromJpeg.Exit, 0) << fromJpeg.Err;
  const QJsonObject exif = QJsonDocument::fromJson(QByteArray::fromStdString(fromJpeg.Out)).object();
  std::string jpegDiameters;
  for (int i = 0; i < exif["balls"].toArray().size(); ++i) jpegDiameters += (i ? ",10" : "10");
  const QString savedJpeg =
      WriteText("tilted-jpeg.json", MeasurementJson("tilted-saved.jpg", "[" + jpegDiameters + "]", "[[" + polygon + "]]"));
  const TCliResult viaFile = RunCli({"area", "--measurement", savedJpeg, "--model", "perspective", "--json"});
  ASSERT_EQ(viaFile.Exit, 0) << viaFile.Out << viaFile.Err;
  const QJsonObject reopened = QJsonDocument::fromJson(QByteArray::fromStdString(viaFile.Out)).object();
  EXPECT_EQ(reopened["focal_source"].toString(), "exif");
  EXPECT_EQ(reopened["corrected_total"].toDouble(), exif["corrected_total"].toDouble());
}

// Files in order, each recomputed like the window's area with the file's
// diameters and unit; a damaged one reported in its place.
TEST(CliMeasurement, RecomputesEveryFileInOrderAndReportsDamagedOnes) {
  const std::string picture = QFileInfo(BallsPicture()).fileName().toStdString();  // beside the files
  const std::string polygon = "[[[100,100],[150,100],[150,150],[100,150]]]";
  const QString twelve = WriteText("twelve.json", MeasurementJson(picture, "[12,12,12]", polygon));
  const QString damaged = WriteText("damaged.json", MeasurementJson(picture, "[12,12,12]", "[[[100,100],[150]]]"));
  const QString misfit = WriteText("misfit.json", MeasurementJson(picture, "[12]", polygon));
  const QString outside = WriteText("outside.json", MeasurementJson(picture, "[12,12,12]", "[[[1,1],[5,1],[400,5]]]"));
  const TCliResult direct = RunCli({"area", BallsPicture(), "--polygon", "100,100 150,100 150,150 100,150",
                                    "--diameter", "12", "--unit", "cm", "--json"});
  ASSERT_EQ(direct.Exit, 0) << direct.Err;
  const QJsonObject expected = QJsonDocument::fromJson(QByteArray::fromStdString(direct.Out)).object();

  const TCliResult r = RunCli({"area", "--measurement", twelve, damaged, misfit, outside, twelve, "--json"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_TRUE(r.Err.empty()) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 5u) << r.Out;
  for (const size_t i : {0u, 4u}) {
    const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(lines[i])).object();
    EXPECT_EQ(line["file"].toString(), twelve);
    EXPECT_EQ(line["total"].toDouble(), expected["total"].toDouble());
    EXPECT_EQ(line["label"].toString(), expected["label"].toString());
  }
  EXPECT_NE(lines[1].find(damaged.toStdString() + ", Stelle /polygons/0/1: Eckpunkt [X, Y] erwartet"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find(misfit.toStdString() + ": die Messung hat 1 Kugelzeilen"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find(outside.toStdString() + ", Stelle /polygons/0/2: der Eckpunkt 400,5 liegt nicht auf dem Bild"),
            std::string::npos)
      << lines[3];

  // Text lines and the table.
  // Every error line names its file, whatever the reason says; a file nested
  // without end is one more damaged file, not the end of the batch.
  const QString crossed =
      WriteText("crossed.json", MeasurementJson(picture, "[12,12,12]", "[[[100,100],[150,150],[150,100],[100,150]]]"));
  const QString deep = WriteText(
      "deep.json", "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
  const TCliResult text =
      RunCli({"area", "--measurement", twelve, damaged, crossed, deep, "--csv", Temp("areas.csv")});
  EXPECT_EQ(text.Exit, 1);
  EXPECT_EQ(text.Out, twelve.toStdString() + ": " + expected["label"].toString().toStdString() + "\n");
  const std::vector<std::string> errors = Lines(text.Err);
  ASSERT_EQ(errors.size(), 3u) << text.Err;
  for (size_t i = 0; i < errors.size(); ++i)
    EXPECT_EQ(errors[i].rfind("korvella-cli: " + QStringList{damaged, crossed, deep}[static_cast<int>(i)].toStdString(), 0), 0u)
        << errors[i];
  const std::vector<std::string> rows = Lines(FileText(Temp("areas.csv")));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "file,picture,total,unit,error");
  EXPECT_EQ(rows[1].rfind(twelve.toStdString() + "," + BallsPicture().toStdString() + ",", 0), 0u) << rows[1];
  EXPECT_TRUE(rows[1].ends_with(",")) << rows[1];
  for (size_t i = 2; i < rows.size(); ++i)
    EXPECT_EQ(rows[i].rfind(QStringList{damaged, crossed, deep}[static_cast<int>(i) - 2].toStdString() + ",,,,", 0), 0u)
        << rows[i];
}

// A file as versions before the scale search wrote it: one row per entry of
// the halved picture's run. It replays with those balls, as --reduction 2
// measures; a file with the whole search's rows keeps its balls too.
TEST(CliMeasurement, FileOfTheHalvedRunAloneReplaysWithItsBalls) {
  std::vector<TSyntheticBall> balls = kBalls;
  balls.push_back({520, 230, 60});  // only a coarser scale accepts it
  WritePicture("mixed.bmp", 640, 360, balls, {});
  const QString polygon = "440,120 600,120 600,170 440,170";
  const std::string vertices = "[[[440,120],[600,120],[600,170],[440,170]]]";
  struct Case {
    const char* reduction;
    const char* file;
  };
  for (const Case& c : {Case{"2", "halved-run.json"}, Case{"auto", "all-scales.json"}}) {
    SCOPED_TRACE(c.reduction);
    const TCliResult direct = RunCli({"area", Temp("mixed.bmp"), "--polygon", polygon, "--diameter", "12", "--unit",
                                      "cm", "--json", "--reduction", c.reduction});
    ASSERT_EQ(direct.Exit, 0) << direct.Err;
    const QJsonObject expected = QJsonDocument::fromJson(QByteArray::fromStdString(direct.Out)).object();
    const QJsonArray rows = expected["balls"].toArray();
    int accepted = 0;
    std::string diameters;
    for (const QJsonValue& row : rows) {
      accepted += row.toObject()["IsBall"].toBool();
      diameters += diameters.empty() ? "[12" : ",12";
    }
    EXPECT_EQ(accepted, std::string(c.reduction) == "2" ? 3 : 4);
    const QString saved = WriteText(c.file, MeasurementJson("mixed.bmp", diameters + "]", vertices));
    const TCliResult r = RunCli({"area", "--measurement", saved, "--json"});
    ASSERT_EQ(r.Exit, 0) << r.Err;
    const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).object();
    EXPECT_EQ(line["total"].toDouble(), expected["total"].toDouble());
    EXPECT_EQ(line["label"].toString(), expected["label"].toString());
  }
  EXPECT_EQ(RunCli({"area", Temp("mixed.bmp"), "--polygon", polygon, "--reduction", "0"}).Exit, 2);
}

// ------------------------------------------------------ the ordered runner

namespace {

// A thread start that fails, as at the process's thread limit, once `room`
// threads were started.
TThreadStart StartAtMost(size_t room) {
  auto started = std::make_shared<size_t>(0);
  return [started, room](std::function<void()> body) {
    if ((*started)++ >= room) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  };
}

}  // namespace

TEST(RunInOrder, DeliversInOrderWithWhateverThreadsCouldStart) {
  for (const size_t room : {size_t{0}, size_t{1}, size_t{3}, size_t{100}}) {
    SCOPED_TRACE(room);
    std::vector<size_t> delivered;
    std::atomic<size_t> workers{0};
    RunInOrder<size_t>(
        20, 8,
        [&](size_t index, size_t worker) {
          workers = std::max<size_t>(workers, worker + 1);
          std::this_thread::sleep_for(std::chrono::microseconds((index * 7919) % 500));
          return index * 2;
        },
        [&](size_t index, size_t& result) {
          EXPECT_EQ(result, index * 2);
          delivered.push_back(index);
        },
        [](size_t) {}, StartAtMost(room));
    ASSERT_EQ(delivered.size(), 20u);
    for (size_t i = 0; i < delivered.size(); ++i) EXPECT_EQ(delivered[i], i);
    EXPECT_LE(workers.load(), std::max<size_t>(room, 1));
  }
}

TEST(RunInOrder, AFailureStopsTheWorkersJoinsThemAndReachesTheCaller) {
  struct Case {
    const char* what;
    int workFails, deliverFails, waitingFails;
  };
  const Case cases[] = {{"work", 5, -1, -1}, {"deliver", -1, 3, -1}, {"waiting", -1, -1, 0}};
  for (const Case& c : cases)
    for (const size_t room : {size_t{0}, size_t{4}}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(room));
      std::atomic<int> running{0}, started{0};
      size_t delivered = 0;
      try {
        RunInOrder<int>(
            200, 4,
            [&](size_t index, size_t) {
              ++running;
              ++started;
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
              --running;
              if (static_cast<int>(index) == c.workFails) throw std::runtime_error("work");
              return 0;
            },
            [&](size_t index, int&) {
              if (static_cast<int>(index) == c.deliverFails) throw std::runtime_error("deliver");
              ++delivered;
            },
            [&](size_t) {
              if (c.waitingFails == 0) throw std::runtime_error("waiting");
            },
            StartAtMost(room));
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), c.what);
      }
      EXPECT_EQ(running.load(), 0);   // every thread joined, none still working
      EXPECT_LT(started.load(), 200);  // no new piece after the failure
      if (c.workFails >= 0) EXPECT_LE(delivered, static_cast<size_t>(c.workFails));
    }
}

TEST(RunBatch, TableThatCannotBeWrittenEndsTheBatchWithItsName) {
  TCsvFile csv("/dev/full", "file");
  EXPECT_THROW(
      {
        try {
          RunBatch(
              6, 3, true, csv, [](size_t index) { return std::to_string(index); },
              [](size_t index, TPictureRun&) { return TFileOutput{"", std::string(70000, 'a' + index % 26) + "\n", ""}; });
        } catch (const ECliInput& e) {
          EXPECT_EQ(std::string(e.what()), "/dev/full: Die Tabelle kann nicht geschrieben werden");
          throw;
        }
      },
      ECliInput);
}

TEST(CliBatch, FailingTableGivesCodeOneAndItsMessage) {
  if (!QFileInfo::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const TCliResult r = RunCli({"detect", BallsPicture(), SecondPicture(), "--json", "--csv", "/dev/full"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("/dev/full: Die Tabelle kann nicht geschrieben werden"), std::string::npos) << r.Err;
}

// ---------------------------------------------------------------- regions

TEST(CliRegions, FolderOfPicturesGivesEveryRegionInOrderWithErrorsAsLines) {
  const QString folder = Temp("regions-in");
  QDir().mkpath(folder);
  TBitmap sheet;
  RenderLeafSheet(LeafSheet(1000, 750, 3), sheet);
  sheet.SaveToFile((folder + "/sheet.bmp").toStdString());
  QFile::copy(BallsPicture(), folder + "/balls.bmp");
  std::ofstream((folder + "/broken.bmp").toStdString()) << "no picture";
  const QString overlays = Temp("regions-overlays");
  const TCliResult r = RunCli({"regions", folder, "--json", "--jobs", "2", "--diameter", "20", "--csv",
                               Temp("regions.csv"), "--save-overlay", overlays});
  EXPECT_EQ(r.Exit, 1) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 1u + 1u + 6u) << r.Out;
  std::vector<QJsonObject> objects;
  for (const std::string& line : lines) objects.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
  EXPECT_TRUE(objects[0]["file"].toString().endsWith("balls.bmp"));
  EXPECT_TRUE(objects[1].contains("error"));
  for (size_t i = 2; i < objects.size(); ++i) {
    EXPECT_EQ(objects[i]["region"].toInt(), static_cast<int>(i) - 1);
    EXPECT_EQ(objects[i]["regions"].toInt(), 6);
    EXPECT_EQ(objects[i]["class"].toString(), "green");
  }
  // A region's area is what the area command gives for its polygon
  std::vector<TPoint> polygon;
  for (const QJsonValue& p : objects[4]["polygon"].toArray()) polygon.push_back({p[0].toInt(), p[1].toInt()});
  const TCliResult area =
      RunCli({"area", folder + "/sheet.bmp", "--polygon", PolygonArg(polygon), "--diameter", "20", "--json"});
  ASSERT_EQ(area.Exit, 0) << area.Err;
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(area.Out)).object()["total"].toDouble(),
            objects[4]["area"].toDouble());
  // One row per region and one for the broken picture, an overlay per picture that ran
  EXPECT_EQ(Lines(FileText(Temp("regions.csv"))).size(), 1u + 1u + 1u + 6u);
  EXPECT_TRUE(QFileInfo(overlays + "/sheet.regions.png").size() > 0);
  EXPECT_TRUE(QFileInfo(overlays + "/balls.regions.png").size() > 0);
  EXPECT_FALSE(QFileInfo::exists(overlays + "/broken.regions.png"));
}

TEST(CliRegions, OnePictureAsTextAndWrongArgumentsRefused) {
  const TCliResult r = RunCli({"regions", BallsPicture(), "--diameter", "20", "--min-area", "1"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Out.rfind("1 regions (green)\nregion 1: ", 0), 0u) << r.Out;
  const TCliResult none = RunCli({"regions", BallsPicture(), "--diameter", "20", "--min-area", "1e9"});
  EXPECT_EQ(none.Out, "0 regions (green)\n");
  for (const QStringList& args : {QStringList{"--class", "blue"}, QStringList{"--min-area", "-1"},
                                  QStringList{"--jobs", "0"}, QStringList{"--model", "tilted"},
                                  QStringList{"--diameter", "0"}})
    EXPECT_EQ(RunCli(QStringList{"regions", BallsPicture()} + args).Exit, 2) << args.join(' ').toStdString();
}

// Size, shape, holes and colour per region: in JSON beside the figures it
// always had, and in the table after today's columns, which stay first.
TEST(CliRegions, ShapeFiguresInJsonAndAfterTodaysColumns) {
  const QString table = Temp("regions-shape.csv");
  const TCliResult r = RunCli({"regions", BallsPicture(), "--diameter", "20", "--min-area", "1", "--json", "--csv", table});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).object();
  // The drawn leaf's own calipers at the balls' scale (30 px for 20 mm)
  std::vector<cv::Point2d> leaf;
  for (const TPoint& p : kLeaf) leaf.emplace_back(p.X, p.Y);
  const TOutlineShape drawn = OutlineShape(leaf);
  const double scale = 20.0 / 30;
  EXPECT_NEAR(o["length"].toDouble() / (drawn.Length * scale), 1, 0.03) << r.Out;
  EXPECT_NEAR(o["width"].toDouble() / (drawn.Width * scale), 1, 0.03);
  EXPECT_NEAR(o["aspect_ratio"].toDouble(), o["length"].toDouble() / o["width"].toDouble(), 1e-12);
  EXPECT_NEAR(o["solidity"].toDouble(), o["area"].toDouble() / o["convex_area"].toDouble(), 1e-12);
  EXPECT_GT(o["green_index"].toDouble(), 0.1);
  EXPECT_EQ(o["mean_rgb"].toArray().size(), 3);
  EXPECT_EQ(o["holes_percent"].toDouble(), 0);
  const std::vector<std::string> rows = Lines(FileText(table));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].rfind("file,region,class,pixels,centroid_x,centroid_y,area,pixel_area,perimeter,unit,length,width,"
                          "feret_min,convex_area,solidity,circularity,aspect_ratio,holes_area,holes_percent,mean_r,"
                          "mean_g,mean_b,green_index",
                          0),
            0u)
      << rows[0];
  EXPECT_EQ(std::count(rows[0].begin(), rows[0].end(), ','), std::count(rows[1].begin(), rows[1].end(), ','));
  // --lesions: a healthy leaf has none, in JSON and in columns of their own at the end
  const TCliResult lesions = RunCli({"regions", BallsPicture(), "--diameter", "20", "--min-area", "1", "--class", "leaf",
                                     "--lesions", "--json", "--csv", table});
  ASSERT_EQ(lesions.Exit, 0) << lesions.Err;
  const QJsonObject l = QJsonDocument::fromJson(QByteArray::fromStdString(lesions.Out)).object();
  EXPECT_EQ(l["class"].toString(), "leaf");
  EXPECT_EQ(l["lesions"].toInt(-1), 0) << lesions.Out;
  EXPECT_EQ(l["lesions_percent"].toDouble(-1), 0);
  EXPECT_NEAR(l["area"].toDouble() / o["area"].toDouble(), 1, 0.02);
  const std::vector<std::string> lesionRows = Lines(FileText(table));
  ASSERT_EQ(lesionRows.size(), 2u);
  EXPECT_NE(lesionRows[0].find(",green_index,lesions,lesions_area,lesions_percent"), std::string::npos) << lesionRows[0];
  EXPECT_EQ(std::count(lesionRows[0].begin(), lesionRows[0].end(), ','),
            std::count(lesionRows[1].begin(), lesionRows[1].end(), ','));
}

// A picture whose perspective model is refused (balls whose outlines it
// cannot use) still gives every region with its plain figures and the
// reason; it counts as failed, and the batch's other pictures are measured
// on their surface.
TEST(CliRegions, RefusedPerspectiveKeepsThePlainFiguresWithTheReason) {
  const TTiltedLeaf tilted("tilted-leaf.bmp");
  const QStringList plain = {"regions", BallsPicture(), "--diameter", "10", "--json"};
  const QStringList perspective = {"--diameter", "10", "--model", "perspective", "--focal-35mm", "30"};
  const TCliResult text = RunCli(QStringList{"regions", BallsPicture()} + perspective);
  EXPECT_EQ(text.Exit, 1);
  EXPECT_EQ(text.Out.rfind("1 regions (green)\nregion 1: ", 0), 0u) << text.Out;
  EXPECT_NE(text.Err.find("balls.bmp: Perspektivisch korrigiert: "), std::string::npos) << text.Err;

  const QString table = Temp("refused.csv");
  const TCliResult batch =
      RunCli(QStringList{"regions", BallsPicture(), tilted.Picture, "--json", "--csv", table} + perspective);
  EXPECT_EQ(batch.Exit, 1);
  const std::vector<std::string> lines = Lines(batch.Out);
  ASSERT_EQ(lines.size(), 2u) << batch.Out;
  const QJsonObject refused = QJsonDocument::fromJson(QByteArray::fromStdString(lines[0])).object();
  const QJsonObject measured = QJsonDocument::fromJson(QByteArray::fromStdString(lines[1])).object();
  const QJsonObject alone = QJsonDocument::fromJson(QByteArray::fromStdString(RunCli(plain).Out)).object();
  EXPECT_EQ(refused["format"].toString(), "korvella-regions");
  EXPECT_TRUE(refused["error"].toString().contains("Perspektivisch korrigiert")) << lines[0];
  for (const char* field : {"area", "perimeter", "length", "width", "solidity"})
    EXPECT_EQ(refused[field].toDouble(), alone[field].toDouble()) << field;
  for (const char* field : {"corrected_area", "corrected_length", "tilt", "corrected_uncertainty_percent"})
    EXPECT_TRUE(refused[field].isNull()) << field;
  EXPECT_FALSE(measured.contains("error")) << lines[1];
  EXPECT_GT(measured["corrected_area"].toDouble(), 0);
  EXPECT_GT(measured["corrected_length"].toDouble(), measured["corrected_width"].toDouble());
  EXPECT_GT(measured["corrected_uncertainty_percent"].toDouble(), 0);
  // The table: the refused picture's region, its error row, the other's region
  const std::vector<std::string> rows = Lines(FileText(table));
  ASSERT_EQ(rows.size(), 4u) << FileText(table);
  EXPECT_NE(rows[2].find("Perspektivisch korrigiert"), std::string::npos) << rows[2];
}

// Overlays of pictures that share a name get as many of their folders as
// tell them apart; a picture given twice is refused.
TEST(CliRegions, OverlayNamesStayApart) {
  const std::string here = std::filesystem::current_path().filename().string();
  const struct {
    std::vector<std::string> Paths, Names;
  } cases[] = {
      {{"a/one.bmp", "b/two.png"}, {"one", "two"}},
      {{"a/leaf.bmp", "b/leaf.bmp", "c/other.bmp"}, {"a_leaf", "b_leaf", "other"}},
      {{"p/q/leaf.bmp", "r/q/leaf.bmp"}, {"p_q_leaf", "r_q_leaf"}},
      {{"x/leaf.jpg", "x/leaf.png"}, {"leaf.jpg", "leaf.png"}},
      {{"leaf.bmp", "a/leaf.bmp"}, {here + "_leaf", "a_leaf"}},
  };
  for (const auto& c : cases) EXPECT_EQ(OverlayNames(c.Paths), c.Names);
  EXPECT_THROW(OverlayNames({"a/leaf.bmp", "./a/leaf.bmp"}), ECliInput);

  const QString overlays = Temp("same-name-overlays");
  for (const char* folder : {"field-a", "field-b"}) {
    QDir().mkpath(Temp(folder));
    QFile::copy(BallsPicture(), Temp(folder) + "/leaf.bmp");
  }
  const TCliResult r = RunCli({"regions", Temp("field-a") + "/leaf.bmp", Temp("field-b") + "/leaf.bmp", "--diameter",
                               "20", "--save-overlay", overlays});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(QDir(overlays).entryList({"*.regions.png"}, QDir::Files),
            QStringList({"field-a_leaf.regions.png", "field-b_leaf.regions.png"}));
}

// Several --polygon: each a region with its own row, named by --name in
// order; the regions' areas add up to the total bit for bit, and a region's
// area is what its polygon alone gives.
TEST(CliArea, SeveralPolygonsEachReportedWithTheTotal) {
  const QString leaf = PolygonArg(kLeaf), square = "20,110 60,110 60,150 20,150";
  const QStringList args = {"area", BallsPicture(), "--polygon", leaf, "--name", "Blatt", "--polygon", square,
                            "--diameter", "12"};
  const TCliResult j = RunCli(args + QStringList{"--json", "--csv", Temp("regions-area.csv")});
  ASSERT_EQ(j.Exit, 0) << j.Err;
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(j.Out)).object();
  const QJsonArray regions = json["regions"].toArray();
  ASSERT_EQ(regions.size(), 2);
  EXPECT_EQ(regions[0]["name"].toString(), "Blatt");
  EXPECT_TRUE(regions[1]["name"].isNull());
  EXPECT_EQ(regions[0]["area"].toDouble() + regions[1]["area"].toDouble(), json["total"].toDouble());
  EXPECT_EQ(json["triangles"].toArray().size(), static_cast<qsizetype>(kLeaf.size() + 4));
  for (int k = 0; k < 2; ++k) {
    const QString polygon = k == 0 ? leaf : square;
    const TCliResult alone = RunCli({"area", BallsPicture(), "--polygon", polygon, "--diameter", "12", "--json"});
    const double own = QJsonDocument::fromJson(QByteArray::fromStdString(alone.Out)).object()["total"].toDouble();
    EXPECT_NEAR(regions[k]["area"].toDouble(), own, 1e-12 * own);
    EXPECT_GT(regions[k]["perimeter"].toDouble(), 0);
  }
  const std::vector<std::string> rows = Lines(FileText(Temp("regions-area.csv")));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].rfind("file,region,name,area,perimeter,unit", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1].find(BallsPicture().toStdString() + ",1,Blatt,"), 0u) << rows[1];

  // Text: the label and triangles as always, then a line per region
  const TCliResult text = RunCli(args);
  const std::vector<std::string> lines = Lines(text.Out);
  ASSERT_EQ(lines.size(), 1 + kLeaf.size() + 4 + 2);
  EXPECT_EQ(lines[lines.size() - 2].rfind("region 1 Blatt: ", 0), 0u) << lines[lines.size() - 2];
  EXPECT_EQ(lines.back().rfind("region 2: ", 0), 0u) << lines.back();
}

// On a tilted photo each region also gets its area and perimeter on the
// surface, and the regions' corrected areas add up to the corrected total;
// a saved measurement's names come back with its regions.
TEST(CliArea, RegionsOnTheSurfaceAndFromSavedMeasurements) {
  const TTiltedLeaf leaf("tilted-regions.bmp");
  const QString& picture = leaf.Picture;
  const std::vector<TPoint>& outline = leaf.Outline;
  const std::vector<TPoint> patch = {{outline[0].X, outline[0].Y}, {outline[0].X + 30, outline[0].Y},
                                     {outline[0].X + 30, outline[0].Y + 20}};
  const QStringList perspective = {"--diameter", "10", "--model", "perspective", "--focal-35mm", "30", "--json"};
  const TCliResult two = RunCli(QStringList{"area", picture, "--polygon", PolygonArg(outline), "--polygon",
                                            PolygonArg(patch)} + perspective);
  ASSERT_EQ(two.Exit, 0) << two.Err;
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(two.Out)).object();
  const QJsonArray regions = json["regions"].toArray();
  ASSERT_EQ(regions.size(), 2);
  EXPECT_EQ(regions[0]["corrected_area"].toDouble() + regions[1]["corrected_area"].toDouble(),
            json["corrected_total"].toDouble());
  const TCliResult one = RunCli(QStringList{"area", picture, "--polygon", PolygonArg(outline)} + perspective);
  const double alone = QJsonDocument::fromJson(QByteArray::fromStdString(one.Out)).object()["corrected_total"].toDouble();
  EXPECT_EQ(regions[0]["corrected_area"].toDouble(), alone);  // the first share is the running sum itself
  EXPECT_GT(regions[0]["corrected_perimeter"].toDouble(), regions[0]["perimeter"].toDouble() * 0.5);

  std::string diameters, polygons;
  for (int i = 0; i < json["balls"].toArray().size(); ++i) diameters += (i ? ",10" : "10");
  for (const std::vector<TPoint>* polygon : {&outline, &patch}) {
    std::string vertices;
    for (const TPoint& p : *polygon)
      vertices += (vertices.empty() ? "[" : ",[") + std::to_string(p.X) + "," + std::to_string(p.Y) + "]";
    polygons += (polygons.empty() ? "[[" : ",[") + vertices + "]";
  }
  std::string text = MeasurementJson("tilted-regions.bmp", "[" + diameters + "]", polygons + "]");
  text.insert(text.size() - 1, ",\"names\":[\"Blatt\",null]");
  const TCliResult saved = RunCli({"area", "--measurement", WriteText("tilted-regions.json", text), "--json"});
  ASSERT_EQ(saved.Exit, 0) << saved.Err;
  const QJsonArray back = QJsonDocument::fromJson(QByteArray::fromStdString(saved.Out)).object()["regions"].toArray();
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0]["name"].toString(), "Blatt");
  EXPECT_TRUE(back[1]["name"].isNull());
}

// --line: the real length between two points, at the scale of the ball
// nearest its middle; given without a polygon the total is 0.
TEST(CliArea, LinesGiveRealLengths) {
  const TCliResult r = RunCli({"area", BallsPicture(), "--line", "70,100 90,100", "--line", "200,150 200,190",
                               "--diameter", "12", "--json"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).object();
  EXPECT_EQ(json["total"].toDouble(), 0);
  const QJsonArray lines = json["lines"].toArray();
  ASSERT_EQ(lines.size(), 2);
  const QJsonArray balls = json["balls"].toArray();
  for (int k = 0; k < 2; ++k) {
    const int ball = lines[k]["ball"].toInt();
    ASSERT_GE(ball, 1);
    const double pixels = k == 0 ? 20 : 40;
    EXPECT_DOUBLE_EQ(lines[k]["length"].toDouble(), pixels * std::sqrt(balls[ball - 1]["Scale"].toDouble()));
  }
  for (const auto& [k, x, y] : {std::tuple{0, 80, 70}, std::tuple{1, 200, 240}}) {
    const QJsonValue ball = balls[lines[k]["ball"].toInt() - 1];
    EXPECT_EQ(ball["X"].toInt(), x);
    EXPECT_EQ(ball["Y"].toInt(), y);
  }
  EXPECT_EQ(RunCli({"area", BallsPicture(), "--line", "1,1 5,5 9,9"}).Exit, 2);  // malformed: wrong usage
}

// ------------------------------------------------------------ outputs kept safe

namespace {

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every output option of the commands, given the file it writes to.
struct TOutputOption {
  const char* name;
  std::function<QStringList(const QString& input, const QString& output)> args;
  bool picture;  // writes a picture, else a table
};

std::vector<TOutputOption> OutputOptions() {
  return {
      {"detect --csv", [](const QString& in, const QString& out) { return QStringList{"detect", in, "--csv", out}; }, false},
      {"detect --batch --csv",
       [](const QString& in, const QString& out) { return QStringList{"detect", "--batch", in, "--json", "--csv", out}; },
       false},
      {"--save-accu", [](const QString& in, const QString& out) { return QStringList{"detect", in, "--save-accu", out}; }, true},
      {"--save-edge", [](const QString& in, const QString& out) { return QStringList{"detect", in, "--save-edge", out}; }, true},
      {"--save-marked",
       [](const QString& in, const QString& out) { return QStringList{"detect", in, "--save-marked", out}; }, true},
      {"--save-chart",
       [](const QString& in, const QString& out) { return QStringList{"detect", in, "--save-chart", "0", out}; }, true},
      {"regions --csv",
       [](const QString& in, const QString& out) { return QStringList{"regions", in, "--diameter", "20", "--csv", out}; },
       false},
  };
}

// A complete table starts with its heading and ends with a line break; a
// complete picture reads as one.
bool Complete(const QString& path, bool picture) {
  if (picture) return !QImage(path).isNull();
  const QByteArray bytes = FileBytes(path);
  return bytes.startsWith("file,") && bytes.left(bytes.indexOf('\n') + 1).endsWith(",error\n") && bytes.endsWith("\n");
}

// The run with SIGINT as soon as it has begun to write its report.
void RunInterrupted(const QStringList& args) {
  QProcess process;
  process.setProcessEnvironment(HeadlessEnvironment());
  process.start(CliPath(), args);
  ASSERT_TRUE(process.waitForStarted());
  process.waitForReadyRead(200);
  ::kill(static_cast<pid_t>(process.processId()), SIGINT);
  ASSERT_TRUE(process.waitForFinished(60000));
}

}  // namespace

// Each output option onto an input (also through a link), onto another
// picture, onto a new file, and interrupted over an earlier file: the inputs
// keep their bytes, every output is complete or absent, nothing is left beside.
TEST(CliOutputs, NeverDestroyAnInputAndAreCompleteOrAbsent) {
  enum TWhere { OntoInput, OntoLinkToInput, OntoOtherPicture, OntoNewFile, Interrupted };
  for (const TOutputOption& option : OutputOptions())
    for (const TWhere where : {OntoInput, OntoLinkToInput, OntoOtherPicture, OntoNewFile, Interrupted}) {
      SCOPED_TRACE(std::string(option.name) + " case " + std::to_string(where));
      const QString folder = Temp("outputs-" + QString(option.name).replace(' ', '_').toStdString() + "-" +
                                  std::to_string(where));
      QDir(folder).removeRecursively();
      QDir().mkpath(folder);
      const QString input = folder + "/photo.bmp", other = folder + "/other.bmp";
      ASSERT_TRUE(QFile::copy(BallsPicture(), input));
      ASSERT_TRUE(QFile::copy(SecondPicture(), other));
      const QByteArray inputBytes = FileBytes(input), otherBytes = FileBytes(other);
      QString output = folder + (option.picture ? "/out.png" : "/out.csv");
      if (where == OntoInput) output = input;
      if (where == OntoLinkToInput) ASSERT_TRUE(QFile::link(input, output));
      if (where == OntoOtherPicture) output = other;
      QByteArray earlier = "earlier,table\n";
      if (where == Interrupted) {
        if (option.picture) earlier = otherBytes;
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
      }
      const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System);

      if (where == Interrupted) {
        RunInterrupted(option.args(input, output));
        const QByteArray now = FileBytes(output);
        EXPECT_TRUE(now == earlier || Complete(output, option.picture)) << now.left(80).toStdString();
      } else {
        const TCliResult r = RunCli(option.args(input, output));
        const bool refused = where == OntoInput || where == OntoLinkToInput || (where == OntoOtherPicture && !option.picture);
        if (refused) {
          EXPECT_EQ(r.Exit, 2) << r.Err;
          EXPECT_TRUE(r.Out.empty()) << r.Out;
          EXPECT_NE(r.Err.find(output.toStdString()), std::string::npos) << r.Err;
          if (where != OntoOtherPicture) EXPECT_NE(r.Err.find(input.toStdString()), std::string::npos) << r.Err;
        } else {
          EXPECT_EQ(r.Exit, 0) << r.Err;
          EXPECT_TRUE(Complete(output, option.picture));
        }
      }
      EXPECT_EQ(FileBytes(input), inputBytes);
      if (output != other) EXPECT_EQ(FileBytes(other), otherBytes);
      QStringList after = QDir(folder).entryList(QDir::Files | QDir::System);
      after.removeAll(QFileInfo(output).fileName());
      QStringList before = names;
      before.removeAll(QFileInfo(output).fileName());
      EXPECT_EQ(after, before) << "left beside: " << after.join(' ').toStdString();
    }
}

// A measurement file is an input too, and the table of several runs grows with --append.
TEST(CliOutputs, AppendAddsRowsAndRefusesATableOfOtherColumns) {
  const QString measurement = WriteText("append-input.json", MeasurementJson(BallsPicture().toStdString(), "[12,12,12]", "[]"));
  const TCliResult onto = RunCli({"area", "--measurement", measurement, "--csv", measurement});
  EXPECT_EQ(onto.Exit, 2) << onto.Err;
  EXPECT_NE(FileText(measurement).find("korvella-measurement"), std::string::npos);

  const QString table = Temp("append.csv");
  QFile::remove(table);
  for (int run = 0; run < 2; ++run)
    ASSERT_EQ(RunCli({"detect", "--batch", SecondPicture(), Temp("append-missing.bmp"), "--csv", table, "--append"}).Exit, 1);
  const std::vector<std::string> rows = Lines(FileText(table));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], "file,index,X,Y,diameter,HistWidth,HistMax,accepted,error");
  EXPECT_EQ(std::count(rows.begin(), rows.end(), rows[0]), 1);
  EXPECT_EQ((rows.size() - 1) % 2, 0u);
  EXPECT_EQ(rows[rows.size() / 2 + 1], rows[1]);  // the second run's rows after the first's

  const QByteArray before = FileBytes(table);
  const TCliResult other = RunCli({"regions", SecondPicture(), "--diameter", "20", "--csv", table, "--append"});
  EXPECT_EQ(other.Exit, 2) << other.Err;
  EXPECT_NE(other.Err.find(table.toStdString()), std::string::npos) << other.Err;
  EXPECT_EQ(FileBytes(table), before);
}

// --csv -: the table alone on standard output, the report on standard error.
TEST(CliOutputs, TableOnStandardOutputMovesTheReportToStandardError) {
  const TCliResult alone = RunCli({"detect", BallsPicture(), "--json", "--csv", "-"});
  ASSERT_EQ(alone.Exit, 0) << alone.Err;
  EXPECT_EQ(alone.Out.rfind("file,index,X,Y,diameter,HistWidth,HistMax,accepted,error\n" + BallsPicture().toStdString() + ",0,", 0), 0u)
      << alone.Out;
  EXPECT_EQ(alone.Err.rfind("{\"orig_width\":", 0), 0u) << alone.Err;
  const TCliResult batch = RunCli({"detect", BallsPicture(), Temp("stdout-missing.bmp"), "--csv", "-"});
  EXPECT_EQ(batch.Exit, 1);
  EXPECT_NE(batch.Out.find("\n" + Temp("stdout-missing.bmp").toStdString() + ",,,,,,,,"), std::string::npos) << batch.Out;
  EXPECT_NE(batch.Err.find("==> " + BallsPicture().toStdString() + " <=="), std::string::npos) << batch.Err;
}

// --save-* by the name's extension, BMP without one; another extension is refused before the run.
TEST(CliOutputs, SavedPagesTakeTheFormatOfTheirName) {
  TInProcessRun expected;
  RunInProcess(BallsPicture(), expected);
  const struct {
    const char* name;
    QByteArray magic;
  } cases[] = {{"accu.tif", "II*"}, {"accu.PNG", "\x89PNG"}, {"accu", "BM"}, {"accu.jpeg", "\xFF\xD8\xFF"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = Temp(std::string("format-") + c.name);
    ASSERT_EQ(RunCli({"detect", BallsPicture(), "--save-accu", file}).Exit, 0);
    EXPECT_TRUE(FileBytes(file).startsWith(c.magic));
    if (c.magic != "\xFF\xD8\xFF") {
      TBitmap saved;
      saved.Assign(QImage(file).convertToFormat(QImage::Format_BGR888));
      EXPECT_EQ(saved.Image(), expected.Accu.Image().convertToFormat(QImage::Format_BGR888));
    }
  }
  const TCliResult gif = RunCli({"detect", BallsPicture(), "--save-accu", Temp("format.gif")});
  EXPECT_EQ(gif.Exit, 2);
  EXPECT_TRUE(gif.Out.empty());
  EXPECT_FALSE(QFile::exists(Temp("format.gif")));
  // Two pages into one file: the later would replace the earlier.
  const TCliResult twice = RunCli({"detect", BallsPicture(), "--save-accu", Temp("twice.png"), "--save-edge", Temp("twice.png")});
  EXPECT_EQ(twice.Exit, 2);
  EXPECT_NE(twice.Err.find("--save-accu"), std::string::npos) << twice.Err;
  EXPECT_FALSE(QFile::exists(Temp("twice.png")));
}

// ---------------------------------------------------------------- settings and focal lengths

// The same settings file means the same under every locale; a number in it
// that cannot be read stops a command that needs it (exit 1, said once) and
// is noted once where it is not needed. A focal length typed on the command
// line wins over the picture's EXIF data, which wins over the setting; a
// saved measurement's focal length is its picture's.
TEST(CliSettings, SameFileSameNumbersAndTheTypedFocalLengthWins) {
  const QString folder = Temp("settings-cli");
  QDir().mkpath(folder);
  const QString program = folder + "/korvella-cli";
  QFile::remove(program);
  ASSERT_TRUE(QFile::copy(CliPath(), program));
  const TCameraPhoto photo = LeafPhoto(20, 8);
  TBitmap bitmap;
  RenderCameraPhoto(photo, bitmap);
  const QString bmp = Temp("focal.bmp"), jpeg = Temp("focal.jpg");
  bitmap.SaveToFile(bmp.toStdString());
  ASSERT_TRUE(WriteExifJpeg(jpeg.toStdString(), bitmap.Image(), {{EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, EXIF_FORMAT_SHORT, 28}}));
  const QString polygon = PolygonArg(ClickedOutline(photo));

  const std::string letters = "[General]\nBallDiameter=abc\n", badFocal = "[Camera]\nFocalLength35mm=3O\n";
  struct Case {
    const char* name;
    std::string ini;
    QString picture;
    QStringList extra;
    const char* locale;
    int exit;
    double diameter;          // of every accepted ball
    const char* focalSource;  // "": no perspective
    double focal35;
    const char* said;  // on standard error, once
  };
  const Case cases[] = {
      {"comma in C", "[General]\nBallDiameter=6,5\n", bmp, {}, "C", 0, 6.5, "", 0, ""},
      {"point in German", "[General]\nBallDiameter=6.5\n", bmp, {}, "de_DE.UTF-8", 0, 6.5, "", 0, ""},
      {"letters", letters, bmp, {}, "C", 1, 0, "", 0, "\"BallDiameter\" im Abschnitt \"General\" ist keine Zahl (\"abc\")"},
      {"empty", "[General]\nBallDiameter=\n", bmp, {}, "de_DE.UTF-8", 1, 0, "", 0, "ist keine Zahl (\"\")"},
      {"letters, not needed", letters, bmp, {"--diameter", "10"}, "C", 0, 10, "", 0, "ist keine Zahl (\"abc\")"},
      {"focal with comma", "[Camera]\nFocalLength35mm=30,0\n", bmp, {"--model", "perspective"}, "C", 0, 5, "settings", 30,
       ""},
      {"focal unreadable", badFocal, bmp, {"--model", "perspective"}, "C", 1, 0, "", 0, "\"FocalLength35mm\""},
      {"focal unreadable, EXIF gives one", badFocal, jpeg, {"--model", "perspective"}, "C", 0, 5, "exif", 28, ""},
      {"command line over EXIF", "[Camera]\nFocalLength35mm=50\n", jpeg,
       {"--model", "perspective", "--focal-35mm", "30"}, "C", 0, 5, "command line", 30, ""},
      {"EXIF over the setting", "[Camera]\nFocalLength35mm=50\n", jpeg, {"--model", "perspective"}, "C", 0, 5, "exif", 28,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile ini(folder + "/korvella.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QByteArray::fromStdString(c.ini));
    ini.close();
    const TCliResult r =
        RunCli(QStringList{"area", c.picture, "--polygon", polygon, "--json"} + c.extra, program, c.locale);
    ASSERT_EQ(r.Exit, c.exit) << r.Err;
    if (*c.said) {
      const size_t at = r.Err.find(c.said);
      EXPECT_NE(at, std::string::npos) << r.Err;
      EXPECT_EQ(r.Err.find(c.said, at + 1), std::string::npos) << "said once: " << r.Err;
    }
    if (c.exit != 0) {
      EXPECT_TRUE(r.Out.empty()) << r.Out;
      continue;
    }
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).object();
    for (const QJsonValue& ball : o["balls"].toArray())
      if (ball["IsBall"].toBool()) EXPECT_EQ(ball["RealDiameter"].toDouble(), c.diameter);
    EXPECT_EQ(o["focal_source"].toString().toStdString(), std::string(*c.focalSource ? c.focalSource : ""));
    if (*c.focalSource) EXPECT_EQ(o["focal_35mm"].toDouble(), c.focal35);
  }

  // A saved measurement of the JPEG: the EXIF data of its picture, not of the file.
  QFile(folder + "/korvella.ini").remove();
  std::string vertices;
  for (const TPoint& p : ClickedOutline(photo))
    vertices += (vertices.empty() ? "[" : ",[") + std::to_string(p.X) + "," + std::to_string(p.Y) + "]";
  const TCliResult direct = RunCli({"area", jpeg, "--polygon", polygon, "--json", "--diameter", "10"});
  ASSERT_EQ(direct.Exit, 0) << direct.Err;
  std::string diameters;
  for (int i = 0; i < QJsonDocument::fromJson(QByteArray::fromStdString(direct.Out))["balls"].toArray().size(); ++i)
    diameters += i ? ",10" : "10";
  const QString saved = WriteText("focal.json", MeasurementJson("focal.jpg", "[" + diameters + "]", "[[" + vertices + "]]"));
  const TCliResult r = RunCli({"area", "--measurement", saved, "--model", "perspective", "--json"}, program);
  ASSERT_EQ(r.Exit, 0) << r.Err;
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).object();
  EXPECT_EQ(o["focal_source"].toString(), "exif");
  EXPECT_EQ(o["focal_35mm"].toDouble(), 28);
}
