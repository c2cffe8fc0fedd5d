// Measurement files: what is written reads back exactly, a damaged file is
// refused whole with its name and the place, pictures are found from the
// file's folder, and diameters go into the table only when they fit.
#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "measurement/BallTable.h"
#include "measurementfile/MeasurementFile.h"
#include "measurementfile/SessionFile.h"
#include "platform/NumberText.h"

namespace {

TMeasurement Sample() {
  TMeasurement m;
  m.Picture = "tray/photo 1.bmp";
  m.Diameters = {12.5, std::nullopt, 0.1};
  m.Polygons = {{{10, 20}, {30, -4}, {2147483647, -2147483648}}, {{5, 5}, {9, 5}, {5, 9}}};
  m.Unit = "cm";
  m.Total = 1.0 / 3;
  return m;
}

std::string Write(const std::string& name, const std::string& text) {
  const std::string path = TestTempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A table of `rows` balls, all accepted, as the palette fills it.
TRefBalls Balls(int rows) {
  tLabelObjcts objects(static_cast<size_t>(rows) + 1);
  for (tLabelObs& o : objects) o.IsBall = true;
  objects[0].IsBall = false;
  return TRefBalls(objects);
}

}  // namespace

TEST(MeasurementFile, WhatIsWrittenReadsBackExactly) {
  const TMeasurement m = Sample();
  const std::string path = TestTempDir() + "/round.json";
  WriteMeasurementFile(path, m);
  const TMeasurement back = ReadMeasurementFile(path);
  EXPECT_EQ(back.Picture, m.Picture);
  EXPECT_EQ(back.Diameters, m.Diameters);
  EXPECT_EQ(back.Unit, m.Unit);
  EXPECT_EQ(back.Total, m.Total);
  ASSERT_EQ(back.Polygons.size(), m.Polygons.size());
  for (size_t p = 0; p < m.Polygons.size(); ++p) {
    ASSERT_EQ(back.Polygons[p].size(), m.Polygons[p].size());
    for (size_t v = 0; v < m.Polygons[p].size(); ++v) {
      EXPECT_EQ(back.Polygons[p][v].X, m.Polygons[p][v].X);
      EXPECT_EQ(back.Polygons[p][v].Y, m.Polygons[p][v].Y);
    }
  }
  // Written again over the first: replaced whole, nothing left beside it.
  WriteMeasurementFile(path, m);
  EXPECT_EQ(QDir(QString::fromStdString(TestTempDir())).entryList({"round.json*"}, QDir::Files).size(), 1);
  const std::string nowhere = TestTempDir() + "/no such folder/m.json";
  try {
    WriteMeasurementFile(nowhere, m);
    ADD_FAILURE();
  } catch (const EMeasurementFile& e) {
    EXPECT_EQ(std::string(e.what()).rfind("In " + nowhere + " kann nicht geschrieben werden", 0), 0u) << e.what();
  }
}

TEST(MeasurementFile, DamagedFileIsRefusedNamingFileAndPlace) {
  const std::string good = MeasurementText(Sample());
  auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case {
    std::string text, place;
  };
  const Case cases[] = {
      {good.substr(0, good.size() / 2), "Zeile 1, Spalte"},
      {"{\"format\": \"korvella-measurement\",\n \"version\": 1,\n \"picture\": photo.bmp}", "Zeile 3, Spalte 13"},
      {"", "Zeile 1, Spalte 1"},
      {"[1, 2]", "Stelle /: ein JSON-Objekt erwartet"},
      {with("korvella-measurement", "other"), "Stelle /format"},
      {with("\"version\":1", "\"version\":2"), "Stelle /version: Version 2"},
      {with("\"picture\":\"tray/photo 1.bmp\"", "\"picture\":5"), "Stelle /picture: Text erwartet"},
      {with("\"picture\":\"tray/photo 1.bmp\"", "\"picture\":\"\""), "Stelle /picture: der Bildname ist leer"},
      {with("\"unit\":\"cm\",", ""), "der Eintrag \"unit\" fehlt"},
      {with("\"total\":0.33333333333333331", "\"total\":\"a third\""), "Stelle /total: Zahl erwartet"},
      {with("[12.5,null,", "[\"12,5\",null,"), "Stelle /diameters/0: Zahl erwartet"},
      {with("[12.5,null,0.10000000000000001]", "{\"1\":12.5}"), "Stelle /diameters: Liste der Durchmesser"},
      {with("[[10,20],", "[[10,20.5],"), "Stelle /polygons/0/0/1: ganze Zahl erwartet"},
      {with("[[10,20],", "[[10],"), "Stelle /polygons/0/0: Eckpunkt [X, Y] erwartet"},
      {with("[[5,5],[9,5],[5,9]]", "[]"), "Stelle /polygons/1: Liste von Eckpunkten"},
      {with(",[9,5],[5,9]]", "]"), "Stelle /polygons/1: ein Polygon braucht mindestens 3 Eckpunkte, gefunden: 1"},
      {with(",[5,9]]", "]"), "Stelle /polygons/1: ein Polygon braucht mindestens 3 Eckpunkte, gefunden: 2"},
      {good.substr(0, good.find("\"polygons\"")) + "\"polygons\":[]}", "Stelle /polygons: die Liste der Polygone ist leer"},
      {with("tray/photo 1.bmp", "pic.bmp\\u0000.json"), "Stelle /picture: Steuerzeichen im Text \"pic.bmp\\u0000.json\""},
      {with("\"unit\":\"cm\"", "\"unit\":\"cm\\nfake.json: 1.0000 qmm\""), "Stelle /unit: Steuerzeichen"},
      {with("\"unit\":\"cm\"", "\"unit\":\"cm\",\"unit\":\"m\""), "Stelle /unit: der Eintrag \"unit\" steht doppelt"},
      {with("0.33333333333333331", "1e400"), "Zeile 1, Spalte"},
      {with("0.33333333333333331", "1e400"), "die Zahl 1e400 ist zu groß"},
      // Deeper than a vertex, even under a key nobody reads.
      {with("{", "{\"note\":" + std::string(100000, '[') + std::string(100000, ']') + ","), "Stelle /note/0/0/0: zu tief verschachtelt"},
      {with("[[10,20],", "[[10,[20]],"), "Stelle /polygons/0/0/1: zu tief verschachtelt"},
      {with("2147483647", "2147483648"), "Stelle /polygons/0/2/0: ganze Zahl erwartet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = Write("damaged.json", c.text);
    try {
      ReadMeasurementFile(path);
      ADD_FAILURE() << "read without error";
    } catch (const EMeasurementFile& e) {
      EXPECT_EQ(std::string(e.what()).rfind(path, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.place), std::string::npos) << e.what();
    }
  }
  // A file beyond the limit is refused by its size, before it is read.
  const std::string large = Write("large.json", good);
  std::filesystem::resize_file(large, (std::uintmax_t{64} << 20) + 1);
  try {
    ReadMeasurementFile(large);
    ADD_FAILURE() << "read without error";
  } catch (const EMeasurementFile& e) {
    EXPECT_EQ(std::string(e.what()), large + ": zu groß für eine Messungsdatei");
  }
  std::filesystem::remove(large);
  QDir().mkpath(QString::fromStdString(TestTempDir() + "/folder.json"));
  for (const std::string& path : {TestTempDir() + "/missing.json", TestTempDir() + "/folder.json"})
    EXPECT_THROW(ReadMeasurementFile(path), EMeasurementFile) << path;
}

TEST(MeasurementFile, PictureRelativeToTheFileWhenBesideOrBelowIt) {
  struct Case {
    std::string measurement, picture, stored;
  };
  const Case cases[] = {
      {"/data/m.json", "/data/photo.bmp", "photo.bmp"},
      {"/data/m.json", "/data/tray/a/photo.bmp", "tray/a/photo.bmp"},
      {"/data/sub/m.json", "/data/photo.bmp", "/data/photo.bmp"},
      {"/data/m.json", "/other/photo.bmp", "/other/photo.bmp"},
      {"/data/./m.json", "/data/x/../photo.bmp", "photo.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measurement + " " + c.picture);
    EXPECT_EQ(StoredPicturePath(c.measurement, c.picture), c.stored);
    EXPECT_EQ(ResolvedPicturePath(c.measurement, c.stored),
              QDir::cleanPath(QString::fromStdString(c.picture)).toStdString());
  }
}

TEST(MeasurementFile, DiametersGoIntoTheTableOnlyWhenTheBallsFit) {
  TTextTable table;
  const TRefBalls three = Balls(3);
  FillBallGrid(three, table, 5);
  table.SetCell(1, 2, "");
  const auto diameters = TableDiameters(table);
  ASSERT_EQ(diameters.size(), 3u);
  EXPECT_EQ(diameters[0], 5.0);
  EXPECT_FALSE(diameters[1]);

  TMeasurement m = Sample();  // 3 rows: 12.5, none, 0.1
  RestoreDiameters(m, three, table, "m.json");
  EXPECT_EQ(table.Column(1), (std::vector<std::string>{table.Cell(1, 0), FloatToStr(12.5), "", FloatToStr(0.1)}));

  // Four balls now: refused, naming the file, the table as it was.
  const TRefBalls four = Balls(4);
  TTextTable other;
  FillBallGrid(four, other, 5);
  const std::vector<std::string> before = other.Column(1);
  try {
    RestoreDiameters(m, four, other, "m.json");
    ADD_FAILURE();
  } catch (const EMeasurementFile& e) {
    EXPECT_NE(std::string(e.what()).find("m.json: die Messung hat 3 Kugelzeilen"), std::string::npos) << e.what();
  }
  EXPECT_EQ(other.Column(1), before);

  table.SetCell(1, 3, "zwölf");
  EXPECT_THROW(TableDiameters(table), EMeasurementFile);
}

// Region names are an addition: a measurement of unnamed regions is written
// as before, a named one keeps its names, and a file without them opens.
TEST(MeasurementFile, RegionNamesAreKeptAndMayBeMissing) {
  TMeasurement m = Sample();
  EXPECT_EQ(MeasurementText(m).find("names"), std::string::npos);
  m.Names = {"", "Blatt 2"};
  const std::string text = MeasurementText(m);
  EXPECT_NE(text.find("\"names\":[null,\"Blatt 2\"]"), std::string::npos) << text;
  EXPECT_EQ(ParseMeasurement(text, "m.json").Names, m.Names);
  EXPECT_TRUE(ParseMeasurement(MeasurementText(Sample()), "m.json").Names.empty());

  const struct {
    std::string names, place;
  } damaged[] = {
      {"[\"a\"]", "Stelle /names: Liste von 2 Namen"},
      {"\"a\"", "Stelle /names: Liste von 2 Namen"},
      {"[null,7]", "Stelle /names/1: Text erwartet"},
      {"[\"a\\nb\",null]", "Stelle /names/0: Steuerzeichen"},
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.names);
    std::string bad = text;
    bad.replace(bad.find("[null,\"Blatt 2\"]"), std::string("[null,\"Blatt 2\"]").size(), c.names);
    try {
      ParseMeasurement(bad, "m.json");
      ADD_FAILURE() << "read without error";
    } catch (const EMeasurementFile& e) {
      EXPECT_NE(std::string(e.what()).find(c.place), std::string::npos) << e.what();
    }
  }
}

// A file saved before balls of other scales were added lists the halved run's
// rows alone: it replays with those balls. Any other count is refused, the
// session's balls and diameters as they were.
TEST(MeasurementFile, FileOfTheHalvedRunAloneKeepsItsBalls) {
  // Background, two balls of the halved run, then one a coarser scale added.
  tLabelObjcts objects(4);
  for (size_t i = 1; i < objects.size(); ++i) {
    objects[i].X = 40 * static_cast<int32_t>(i);
    objects[i].Y = 50;
    objects[i].RMin = objects[i].RMax = 10;
    objects[i].IsBall = true;
  }
  struct Case {
    std::vector<std::optional<double>> diameters;
    size_t halvedEntries;
    size_t rows;  // balls replayed; 0: refused
  };
  const Case cases[] = {
      {{12.0, 8.0}, 3, 2},        // as saved before: the halved run's rows
      {{12.0, 8.0, 30.0}, 3, 3},  // as saved now
      {{12.0}, 3, 0},
      {{12.0, 8.0}, 0, 0},        // the halved run's entries unknown
      {{12.0, 8.0}, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diameters.size() * 10 + c.halvedEntries);
    TBitmap picture;
    picture.SetSize(200, 100);
    TMeasurementSession session;
    session.OpenPicture("p.bmp", 400, 200, picture);
    session.Objects() = objects;
    session.TakeDetection(5);
    TMeasurement m;
    m.Diameters = c.diameters;
    m.Polygons = {{{30, 40}, {60, 40}, {45, 70}}};
    if (c.rows == 0) {
      EXPECT_THROW(ApplyMeasurement(m, "m.json", session, picture, c.halvedEntries), EMeasurementFile);
      EXPECT_EQ(session.Balls()->Count(), 3);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(session.Diameter(i), 5);
      EXPECT_EQ(session.Triangles().Count(), 0);
      continue;
    }
    // Told when the others go, before the regions are drawn.
    int dropped = 0;
    ApplyMeasurement(m, "m.json", session, picture, c.halvedEntries, [&] {
      EXPECT_EQ(session.Triangles().Count(), 0);
      ++dropped;
    });
    EXPECT_EQ(dropped, c.rows < objects.size() - 1 ? 1 : 0);
    ASSERT_EQ(session.Balls()->Count(), static_cast<int>(c.rows));
    for (size_t i = 0; i < c.rows; ++i) EXPECT_EQ(session.Diameter(static_cast<int>(i)), *c.diameters[i]);
    EXPECT_EQ(session.Triangles().Count(), 3);
  }
}
