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
#include "results/LatestRow.h"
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

// Each region gets a row of its own figures, the total row follows them;
// the regions' areas add up to the total exactly, as the result label shows it.
TEST_F(Separator, OneRowPerRegionThenTheTotal) {
  SetDecimalSeparator(',');
  TRefBalls balls = Balls({{30, 30, 6.5, 40}, {0, 0, 0, 0}, {-5, -5, 5, 42}});
  for (int i = 0; i < balls.Count(); ++i)
    if (balls[i].IsBall) balls[i].Scale = std::pow(balls[i].RealDiameter / balls[i].PixelDiameter, 2);
  TTriangles triangles = Fans({kSquare, kTriangle, {{1, 1}, {4, 1}, {1, 3}}}, &balls);
  for (int t = 0; t < triangles.Count(); ++t) triangles[t].ComputeArea(balls[triangles[t].BallIndex].Scale);
  const std::vector<TRegionResult> regions = RegionResults(triangles, balls, {"", "Blatt; \"zwei\""}, nullptr);
  const TResultPerspective corrected{99.5, 12, 300, 0.01};
  for (const bool line : {false, true}) {
    SCOPED_TRACE(line);
    const std::optional<TResultLineScale> scale = line ? std::optional(TResultLineScale{100, 812.4}) : std::nullopt;
    const std::vector<TResultRow> rows =
        MakeResultRows("/p/leaf.bmp", "2026-12-17 05:00:00", &balls, triangles, regions, "mm", corrected, scale);
    ASSERT_EQ(rows.size(), 4u);
    double sum = 0;
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(rows[k].Region, static_cast<int32_t>(k) + 1);
      EXPECT_EQ(rows[k].Polygons, 1);
      EXPECT_EQ(rows[k].Perimeter, regions[k].Perimeter);
      EXPECT_FALSE(rows[k].Perspective);  // the regions were not corrected
      sum += rows[k].Area;
    }
    EXPECT_EQ(sum, triangles.TotalArea());
    EXPECT_EQ(rows[3].Area, triangles.TotalArea());
    EXPECT_EQ(rows[3].Perspective, corrected);
    EXPECT_EQ(rows[3].Polygons, 3);
    const std::string scaleText = line ? "Strecke 100 mm = 812,4 px" : "Kugeln";
    const auto tail = [&](size_t row) {
      const std::vector<std::string> f = ResultFields(rows[row], ',');
      return std::vector<std::string>(f.begin() + 8, f.end());
    };
    EXPECT_EQ(tail(0), (std::vector<std::string>{"Kugel 3: 5 mm = 42 px", "", "1", "Fläche 1",
                                                 FormatFloat("#0.0000", regions[0].Perimeter), "", scaleText}));
    EXPECT_EQ(tail(1)[0], "Kugel 1: 6,5 mm = 40 px");
    EXPECT_EQ(tail(1)[3], "Blatt; \"zwei\"");
    EXPECT_EQ(tail(3), (std::vector<std::string>{"Kugel 1: 6,5 mm = 40 px; Kugel 3: 5 mm = 42 px", "± 1,0 %", "",
                                                 "Gesamt", "", "", scaleText}));
    EXPECT_EQ(ResultFields(rows[3], ',')[3], FormatFloat("#0.0000", triangles.TotalArea()));
  }
}

// A later area command on the same measurement replaces its rows, whatever
// its regions are now; another picture, a new measurement or rows changed
// since add new ones; a measurement without regions keeps no row. A renamed
// region changes its row only while those rows measure it.
TEST(LatestRow, RepeatReplacesItsRowsAndRenameFollowsTheRegion) {
  const auto group = [](double area, int regions) {
    std::vector<TResultRow> rows;
    for (int k = 1; k <= regions; ++k) rows.push_back({"a.bmp", "t", area, "mm", 1, {}, std::nullopt, k});
    rows.push_back({"a.bmp", "t", area * regions, "mm", regions, {}, std::nullopt});
    return rows;
  };
  const std::vector<std::vector<TPoint>> two = {kSquare, kTriangle};
  const struct {
    const char* name;
    std::string path;
    std::vector<std::vector<TPoint>> polygons;
    bool changedSince, newMeasurement;
    size_t rows;
  } cases[] = {
      {"same polygons", "/a.bmp", two, false, false, 4},
      {"a region taken out", "/a.bmp", {kSquare}, false, false, 3},
      {"every region taken out", "/a.bmp", {}, false, false, 1},
      {"another picture", "/b.bmp", two, false, false, 7},
      {"the same picture opened again", "/a.bmp", two, false, true, 7},
      {"rows deleted since", "/a.bmp", two, true, false, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLatestRow latest;
    std::vector<TResultRow> rows = {{"old.bmp", "t", 1, "mm", 1, {}, std::nullopt}};
    latest.Put(rows, group(2, 2), "/a.bmp", two);
    if (c.changedSince) rows.pop_back();
    if (c.newMeasurement) latest.Forget();
    latest.Put(rows, c.polygons.empty() ? std::vector<TResultRow>{} : group(3, c.polygons.size()), c.path,
               c.polygons);
    EXPECT_EQ(rows.size(), c.rows);
    if (!c.polygons.empty()) EXPECT_EQ(rows.back().Area, 3.0 * c.polygons.size());
    EXPECT_EQ(rows.front().Picture, "old.bmp");
  }
  // Rows of a measurement emptied and measured again are added anew.
  TLatestRow emptied;
  std::vector<TResultRow> kept;
  emptied.Put(kept, group(2, 1), "/a.bmp", {kSquare});
  emptied.Put(kept, {}, "/a.bmp", {});
  EXPECT_TRUE(kept.empty());
  emptied.Put(kept, group(3, 1), "/a.bmp", {kSquare});
  EXPECT_EQ(kept.size(), 2u);

  TLatestRow latest;
  std::vector<TResultRow> rows;
  latest.Put(rows, group(2, 2), "/a.bmp", two);
  EXPECT_FALSE(latest.Rename(rows, 2, kSquare, "/a.bmp", "x"));  // region 2 is the triangle
  EXPECT_FALSE(latest.Rename(rows, 2, kTriangle, "/b.bmp", "x"));
  EXPECT_FALSE(latest.Rename(rows, 3, kTriangle, "/a.bmp", "x"));
  EXPECT_TRUE(latest.Rename(rows, 2, kTriangle, "/a.bmp", "Blatt"));
  EXPECT_EQ(rows[1].Name, "Blatt");
  EXPECT_EQ(rows[0].Name, "");
  // Renamed rows are still the last ones: measured again, they are replaced
  latest.Put(rows, group(4, 2), "/a.bmp", two);
  EXPECT_EQ(rows.size(), 3u);
}

TEST_F(Separator, TextsFollowTheRequestedDecimalSeparator) {
  SetDecimalSeparator(',');
  EXPECT_EQ(ResultHeadings(),
            (std::vector<std::string>{"Bild", "Datum/Zeit", "Wahre Fläche (perspektivisch korrigiert)",
                                      "Fläche (ohne Perspektive)", "Einheit", "Neigung (°)", "Abstand",
                                      "Polygone", "Kugeln", "Unsicherheit perspektivisch", "Nr.", "Name", "Umfang",
                                      "Umfang (perspektivisch korrigiert)", "Maßstab"}));
  TResultRow uncorrected = SampleRow();
  uncorrected.Perspective.reset();
  for (const char decimal : {',', '.'}) {
    const std::string d(1, decimal);
    EXPECT_EQ(ResultFields(SampleRow(), decimal),
              (std::vector<std::string>{
                  "Wiese, Süd.bmp", "2026-12-17 04:30:00", "12554" + d + "2764", "1" + d + "4172", "qmm",
                  "31" + d + "4", "330" + d + "0", "2",
                  "Kugel 1: 5 mm = 42 px; Kugel 3: 6" + d + "5 mm = 40" + d + "13 px", "± 1" + d + "2 %", "",
                  "Gesamt", "", "", "Kugeln"}));
    // Without a corrected total the three cells stay empty, not "0".
    const std::vector<std::string> fields = ResultFields(uncorrected, decimal);
    ASSERT_EQ(fields.size(), ResultHeadings().size());
    EXPECT_EQ((std::vector<std::string>{fields[2], fields[5], fields[6]}), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(fields[9], "");
  }
}

TEST_F(Separator, ClipboardTextIsTabSeparatedWithHeadings) {
  SetDecimalSeparator(',');
  TResultRow tabbed = SampleRow();
  tabbed.Picture = "a\tb.bmp";
  tabbed.Balls.clear();
  tabbed.Perspective.reset();
  EXPECT_EQ(ResultsTabText({SampleRow(), tabbed}),
            "Bild\tDatum/Zeit\tWahre Fläche (perspektivisch korrigiert)\tFläche (ohne Perspektive)\tEinheit\t"
            "Neigung (°)\tAbstand\tPolygone\tKugeln\tUnsicherheit perspektivisch\tNr.\tName\tUmfang\t"
            "Umfang (perspektivisch korrigiert)\tMaßstab\n"
            "Wiese, Süd.bmp\t2026-12-17 04:30:00\t12554,2764\t1,4172\tqmm\t31,4\t330,0\t2\t"
            "Kugel 1: 5 mm = 42 px; Kugel 3: 6,5 mm = 40,13 px\t± 1,2 %\t\tGesamt\t\t\tKugeln\n"
            "a b.bmp\t2026-12-17 04:30:00\t\t1,4172\tqmm\t\t\t2\t\t\t\tGesamt\t\t\tKugeln\n");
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
       "Bild;Datum/Zeit;Wahre Fläche (perspektivisch korrigiert);Fläche (ohne Perspektive);Einheit;"
       "Neigung (°);Abstand;Polygone;Kugeln;Unsicherheit perspektivisch;Nr.;Name;Umfang;"
       "Umfang (perspektivisch korrigiert);Maßstab\r\n"
       "Wiese, Süd.bmp;2026-12-17 04:30:00;12554,2764;1,4172;qmm;31,4;330,0;2;\"Kugel 1: 5 mm = 42 "
       "px; Kugel 3: 6,5 mm = 40,13 px\";± 1,2 %;;Gesamt;;;Kugeln\r\n"
       "\"sagt \"\"hallo\"\".bmp\";2026-12-17 04:30:00;;1,4172;qmm;;;2;Kugel 1: 5 mm = 42 px;;;Gesamt;;;Kugeln\r\n"},
      {'.',
       "Bild,Datum/Zeit,Wahre Fläche (perspektivisch korrigiert),Fläche (ohne Perspektive),Einheit,"
       "Neigung (°),Abstand,Polygone,Kugeln,Unsicherheit perspektivisch,Nr.,Name,Umfang,"
       "Umfang (perspektivisch korrigiert),Maßstab\r\n"
       "\"Wiese, Süd.bmp\",2026-12-17 04:30:00,12554.2764,1.4172,qmm,31.4,330.0,2,Kugel 1: 5 mm = 42 "
       "px; Kugel 3: 6.5 mm = 40.13 px,± 1.2 %,,Gesamt,,,Kugeln\r\n"
       "\"sagt \"\"hallo\"\".bmp\",2026-12-17 04:30:00,,1.4172,qmm,,,2,Kugel 1: 5 mm = 42 px,,,Gesamt,,,Kugeln\r\n"},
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
  TResultRow region = corrected;
  region.Region = 2;
  region.Name = "Blatt \"2\"";
  region.Perimeter = 1.0 / 3;
  region.CorrectedPerimeter = 0.1 + 0.7;
  TResultRow lineScaled = plain;
  lineScaled.LineScale = TResultLineScale{100, 812.4000000001};
  const std::vector<TResultRow> rows = {plain, corrected, region, lineScaled};
  const std::string path = TestTempDir() + "/store.ergebnisse.json";
  WriteResultsStore(path, rows);
  const std::vector<TResultRow> back = ReadResultsStore(path);
  ASSERT_EQ(back.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(back[i].Region, rows[i].Region);
    EXPECT_EQ(back[i].Name, rows[i].Name);
    EXPECT_EQ(back[i].Perimeter, rows[i].Perimeter);
    EXPECT_EQ(back[i].CorrectedPerimeter, rows[i].CorrectedPerimeter);
    EXPECT_EQ(back[i].LineScale, rows[i].LineScale);
    EXPECT_EQ(back[i].Picture, rows[i].Picture);
    EXPECT_EQ(back[i].When, rows[i].When);
    EXPECT_EQ(back[i].Area, rows[i].Area);
    EXPECT_EQ(back[i].LengthUnit, rows[i].LengthUnit);
    EXPECT_EQ(back[i].Polygons, rows[i].Polygons);
    EXPECT_EQ(back[i].Balls, rows[i].Balls);
    EXPECT_EQ(back[i].Perspective, rows[i].Perspective);
  }
  EXPECT_TRUE(ReadResultsStore(TestTempDir() + "/no-store.json").empty());
  // A table stored before regions had rows: each row is a total
  const std::vector<TResultRow> before = ParseResultsStore(
      R"({"format":"korvella-results","version":1,"rows":[{"picture":"a.bmp","when":"w","area":2.5,"unit":"mm",)"
      R"("polygons":2,"balls":[{"number":1,"diameter":5,"pixels":42}]}]})",
      "alt.json");
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].Region, 0);
  EXPECT_FALSE(before[0].Perimeter || before[0].LineScale);
  EXPECT_EQ(ResultFields(before[0], '.')[11], "Gesamt");
  for (const char* text : {"", "{\"format\":\"korvella-results\",\"version\":2,\"rows\":[]}", "{\"rows\":[{}]}", "[[[[[[[[1]]]]]]]]",
                           R"({"format":"korvella-results","version":1,"rows":[{"picture":"a","when":"w","area":1,)"
                           R"("unit":"mm","polygons":1,"balls":[],"region":{"number":0,"name":""}}]})"}) {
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
