// The results table without widgets: counting polygons and balls, the row's
// texts, the clipboard text and the CSV file in German and other locales.
#include <gtest/gtest.h>

#include <QFile>
#include <fstream>
#include <memory>

#include "TestSupport.h"
#include "measurement/Marking.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "results/ResultsFile.h"
#include "results/ResultsStore.h"

namespace {

// Closes each polygon with a right click, as the window does.
TTriangles Fans(const std::vector<std::vector<TPoint>>& polygons,
                const TRefBalls* balls = nullptr) {
  TBitmap picture;
  picture.SetSize(50, 50);
  TTriangles triangles;
  TPolygonMarking marking;
  for (const std::vector<TPoint>& polygon : polygons) {
    // Marking switched on, or off and on again: a polygon of its own.
    marking.ToggleAreaMarking();
    if (!marking.FMarking) marking.ToggleAreaMarking();
    for (const TPoint& p : polygon)
      marking.Image1MouseDown(TMouseButton::mbLeft, p.X, p.Y, picture, triangles, balls);
    marking.Image1MouseDown(TMouseButton::mbRight, 0, 0, picture, triangles, balls);
  }
  return triangles;
}

// Each given ball at (x, y) with that diameter; a diameter of 0 is a rejected entry.
TRefBalls Balls(const std::vector<std::tuple<int, int, double, double>>& balls) {
  TRefBalls list;
  for (const auto& [x, y, real, pixels] : balls) {
    auto ball = std::make_unique<TRefBall>();
    ball->IsBall = real > 0;
    if (ball->IsBall) {
      ball->X = x;
      ball->Y = y;
      ball->RealDiameter = real;
      ball->PixelDiameter = pixels;
    }
    list.Add(std::move(ball));
  }
  return list;
}

const std::vector<TPoint> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<TPoint> kTriangle = {{20, 20}, {30, 20}, {25, 30}};

// Sets the user's decimal separator for one test and restores it.
class Separator : public ::testing::Test {
 protected:
  void TearDown() override { SetDecimalSeparator(FSaved); }
  char FSaved = DecimalSeparator();
};

TResultRow SampleRow() {
  return {"Wiese, Süd.bmp",
          "2026-12-17 04:30:00",
          625.0 / 441.0,
          "mm",
          2,
          {{1, 5, 42}, {3, 6.5, 40.125}},
          TResultPerspective{12554.27642, 31.37, 329.96, 0.0123}};
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(CountPolygons, CountsEachClosedFanOnce) {
  const struct {
    const char* name;
    std::vector<std::vector<TPoint>> polygons;
    int32_t count;
  } cases[] = {
      {"none", {}, 0},
      {"square", {kSquare}, 1},
      {"square closed twice", {kSquare, kSquare}, 2},
      {"square and triangle", {kSquare, kTriangle, kSquare}, 3},
      {"one vertex", {{{7, 9}}}, 1},
      {"two vertices", {{{7, 9}, {12, 9}}, kTriangle}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(CountPolygons(Fans(c.polygons)), c.count) << c.name;
}

TEST(BallsUsed, AcceptedBallsOfTheTrianglesOnceEachInTableOrder) {
  // The square's triangles go to the ball at (0, 0), the triangle's to (30, 30);
  // the rejected entry and the ball far away are never used.
  const TRefBalls balls =
      Balls({{30, 30, 6.5, 40}, {0, 0, 0, 0}, {-5, -5, 5, 42}, {900, 900, 5, 44}});
  const TTriangles triangles = Fans({kSquare, kTriangle}, &balls);
  EXPECT_EQ(BallsUsed(&balls, triangles), (std::vector<TResultBall>{{1, 6.5, 40}, {3, 5, 42}}));
  EXPECT_TRUE(BallsUsed(nullptr, triangles).empty());

  const TResultRow row =
      MakeResultRow("/photos/leaf.bmp", "2026-12-17 05:00:00", &balls, triangles, "cm");
  EXPECT_EQ(row.Picture, "leaf.bmp");
  EXPECT_EQ(row.When, "2026-12-17 05:00:00");
  EXPECT_EQ(row.LengthUnit, "cm");
  EXPECT_EQ(row.Polygons, 2);
  EXPECT_EQ(row.Area, triangles.TotalArea());
  EXPECT_FALSE(row.Perspective);
  const TResultPerspective corrected{99.5, 12, 300};
  EXPECT_EQ(MakeResultRow("leaf.bmp", "", &balls, triangles, "mm", corrected).Perspective, corrected);
}

TEST_F(Separator, TextsFollowTheRequestedDecimalSeparator) {
  SetDecimalSeparator(',');
  EXPECT_EQ(ResultHeadings(),
            (std::vector<std::string>{"Bild", "Datum/Zeit", "Fläche", "Einheit",
                                      "Fläche perspektivisch", "Neigung (°)", "Abstand",
                                      "Polygone", "Kugeln", "Unsicherheit perspektivisch"}));
  TResultRow uncorrected = SampleRow();
  uncorrected.Perspective.reset();
  for (const char decimal : {',', '.'}) {
    const std::string d(1, decimal);
    EXPECT_EQ(ResultFields(SampleRow(), decimal),
              (std::vector<std::string>{
                  "Wiese, Süd.bmp", "2026-12-17 04:30:00", "1" + d + "4172", "qmm",
                  "12554" + d + "2764", "31" + d + "4", "330" + d + "0", "2",
                  "Kugel 1: 5 mm = 42 px; Kugel 3: 6" + d + "5 mm = 40" + d + "13 px", "± 1" + d + "2 %"}));
    // Without a corrected total the three cells stay empty, not "0".
    const std::vector<std::string> fields = ResultFields(uncorrected, decimal);
    ASSERT_EQ(fields.size(), ResultHeadings().size());
    EXPECT_EQ(std::vector<std::string>(fields.begin() + 4, fields.begin() + 7),
              (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(fields.back(), "");
  }
}

TEST_F(Separator, ClipboardTextIsTabSeparatedWithHeadings) {
  SetDecimalSeparator(',');
  TResultRow tabbed = SampleRow();
  tabbed.Picture = "a\tb.bmp";
  tabbed.Balls.clear();
  tabbed.Perspective.reset();
  EXPECT_EQ(ResultsTabText({SampleRow(), tabbed}),
            "Bild\tDatum/Zeit\tFläche\tEinheit\tFläche perspektivisch\tNeigung (°)\tAbstand\t"
            "Polygone\tKugeln\tUnsicherheit perspektivisch\n"
            "Wiese, Süd.bmp\t2026-12-17 04:30:00\t1,4172\tqmm\t12554,2764\t31,4\t330,0\t2\t"
            "Kugel 1: 5 mm = 42 px; Kugel 3: 6,5 mm = 40,13 px\t± 1,2 %\n"
            "a b.bmp\t2026-12-17 04:30:00\t1,4172\tqmm\t\t\t\t2\t\t\n");
}

TEST_F(Separator, CsvFileInGermanAndOtherLocales) {
  TResultRow quoted = SampleRow();
  quoted.Picture = "sagt \"hallo\".bmp";
  quoted.Balls.resize(1);
  quoted.Perspective.reset();
  const struct {
    char decimal;
    std::string csv;
  } cases[] = {
      {',',
       "Bild;Datum/Zeit;Fläche;Einheit;Fläche perspektivisch;Neigung (°);Abstand;Polygone;Kugeln;"
       "Unsicherheit perspektivisch\r\n"
       "Wiese, Süd.bmp;2026-12-17 04:30:00;1,4172;qmm;12554,2764;31,4;330,0;2;\"Kugel 1: 5 mm = 42 "
       "px; Kugel 3: 6,5 mm = 40,13 px\";± 1,2 %\r\n"
       "\"sagt \"\"hallo\"\".bmp\";2026-12-17 04:30:00;1,4172;qmm;;;;2;Kugel 1: 5 mm = 42 px;\r\n"},
      {'.',
       "Bild,Datum/Zeit,Fläche,Einheit,Fläche perspektivisch,Neigung (°),Abstand,Polygone,Kugeln,"
       "Unsicherheit perspektivisch\r\n"
       "\"Wiese, Süd.bmp\",2026-12-17 04:30:00,1.4172,qmm,12554.2764,31.4,330.0,2,Kugel 1: 5 mm = 42 "
       "px; Kugel 3: 6.5 mm = 40.13 px,± 1.2 %\r\n"
       "\"sagt \"\"hallo\"\".bmp\",2026-12-17 04:30:00,1.4172,qmm,,,,2,Kugel 1: 5 mm = 42 px,\r\n"},
  };
  const std::string path = TestTempDir() + "/results.csv";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decimal);
    SetDecimalSeparator(c.decimal);
    SaveResultsCsv(path, {SampleRow(), quoted});
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF" + c.csv);
  }
}

TEST(SaveResultsCsv, FailureLeavesNoFileAndNoTemporary) {
  const std::string folder = TestTempDir() + "/missing";
  try {
    SaveResultsCsv(folder + "/r.csv", {SampleRow()});
    ADD_FAILURE() << "saved";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.what(), "Datei " + folder + "/r.csv kann nicht erstellt werden");
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder)));
}

// The table kept between sessions reads back to the very same rows; a file
// that is no such table is refused with its name.
TEST(ResultsStore, RowsReadBackExactlyAndDamageIsNamed) {
  TResultRow plain{"a.bmp", "2024-05-01 10:00:00", 0.1 + 0.2, "mm", 2, {{1, 12.5, 30.042704453669266}}, std::nullopt};
  TResultRow corrected = plain;
  corrected.Picture = "bild_ä \"x\".png";
  corrected.Balls.push_back({3, 1e-300, 1.0 / 3});
  corrected.Perspective = TResultPerspective{12554.3, 31.25, 330.0 / 7, 0.012};
  const std::vector<TResultRow> rows = {plain, corrected};
  const std::string path = TestTempDir() + "/store.ergebnisse.json";
  WriteResultsStore(path, rows);
  const std::vector<TResultRow> back = ReadResultsStore(path);
  ASSERT_EQ(back.size(), 2u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(back[i].Picture, rows[i].Picture);
    EXPECT_EQ(back[i].When, rows[i].When);
    EXPECT_EQ(back[i].Area, rows[i].Area);
    EXPECT_EQ(back[i].LengthUnit, rows[i].LengthUnit);
    EXPECT_EQ(back[i].Polygons, rows[i].Polygons);
    EXPECT_EQ(back[i].Balls, rows[i].Balls);
    EXPECT_EQ(back[i].Perspective, rows[i].Perspective);
  }
  EXPECT_TRUE(ReadResultsStore(TestTempDir() + "/no-store.json").empty());
  for (const char* text : {"", "{\"format\":\"korvella-results\",\"version\":2,\"rows\":[]}", "{\"rows\":[{}]}", "[[[[[[[[1]]]]]]]]"}) {
    SCOPED_TRACE(text);
    std::ofstream(path, std::ios::binary) << text;
    EXPECT_THROW(
        try { ReadResultsStore(path); } catch (const EKorvellaError& e) {
          EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
          throw;
        },
        EKorvellaError);
  }
}
