// The reference-ball list, its scale factors and the ball table.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>

#include "SettingsFixture.h"
#include "TestSupport.h"
#include "measurement/BallTable.h"
#include "measurement/RefBalls.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "settings/Settings.h"
#include "settings/Utils.h"

namespace {

constexpr double kPi = std::numbers::pi;

tLabelObs Object(int32_t x, int32_t y, double rMin, double rMax, bool isBall) {
  tLabelObs o;
  o.X = x;
  o.Y = y;
  o.RMin = rMin;
  o.RMax = rMax;
  o.IsBall = isBall;
  o.Count = 100;
  return o;
}

// Entries 0..3; only object 2 is a ball. The background entry carries a
// ball flag and object 3 measurements to show that neither leaks through.
tLabelObjcts FourEntries() {
  return {Object(1, 1, 3, 4, true), Object(5, 6, 7, 8, false), Object(30, 40, 20, 22, true),
          Object(50, 60, 9, 10, false)};
}

void ExpectAllZero(const TRefBall& b) {
  EXPECT_FALSE(b.IsBall);
  EXPECT_EQ(b.X, 0);
  EXPECT_EQ(b.Y, 0);
  EXPECT_EQ(b.PixelDiameter, 0);
  EXPECT_EQ(b.RealDiameter, 0);
  EXPECT_EQ(b.PixelArea, 0);
  EXPECT_EQ(b.RealArea, 0);
  EXPECT_EQ(b.Scale, 0);
}

// Settings in a folder of the test's own; decimal point unless set.
class BallList : public OwnSettingsTest {};

}  // namespace

TEST_F(BallList, OneEntryPerLabelRejectedOnesIncluded) {
  const TRefBalls balls(FourEntries());
  ASSERT_EQ(balls.Count(), 3);
  ExpectAllZero(balls[0]);
  ExpectAllZero(balls[2]);
  const TRefBall& b = balls[1];
  EXPECT_TRUE(b.IsBall);
  EXPECT_EQ(b.X, 30);
  EXPECT_EQ(b.Y, 40);
  EXPECT_EQ(b.PixelDiameter, 42);
  EXPECT_EQ(b.PixelArea, 441 * kPi);
  EXPECT_EQ(b.RealDiameter, 0);
  EXPECT_EQ(b.RealArea, 0);
  EXPECT_EQ(b.Scale, 0);
  EXPECT_THROW(balls[3], EListError);
}

TEST_F(BallList, TablesWithoutLabelsGiveAnEmptyList) {
  for (const tLabelObjcts& objects : {tLabelObjcts{}, tLabelObjcts{Object(1, 1, 3, 4, true)}}) {
    const TRefBalls balls(objects);
    EXPECT_EQ(balls.Count(), 0);
    TTextTable table;
    FillBallGrid(balls, table, ReadSettings().BallDiameter);
    EXPECT_EQ(table.RowCount(), 1) << "heading row only";
  }
}

TEST_F(BallList, LoadFromObjectsAppends) {
  TRefBalls balls(FourEntries());
  balls.LoadFromObjects(FourEntries());
  ASSERT_EQ(balls.Count(), 6);
  EXPECT_TRUE(balls[4].IsBall);
  EXPECT_EQ(balls[4].X, 30);
}

TEST_F(BallList, ApplyDiametersSetsScaleOfAcceptedBalls) {
  const struct {
    const char* Text;
    double Diameter;
    double RealArea;
    double Scale;
  } cases[] = {
      {"5", 5, 6.25 * kPi, 25.0 / 1764},
      {"10.5", 10.5, 10.5 * 10.5 / 4 * kPi, 10.5 * 10.5 / 1764},
      {"1e-300", 1e-300, 0, 0},  // tiny but greater than 0: its area underflows
  };
  for (const auto& c : cases) {
    TRefBalls balls(FourEntries());
    balls.ApplyDiameters({"Durchmesser", "ignored", c.Text, "ignored"});
    EXPECT_EQ(balls[1].RealDiameter, c.Diameter) << c.Text;
    EXPECT_DOUBLE_EQ(balls[1].RealArea, c.RealArea) << c.Text;
    EXPECT_DOUBLE_EQ(balls[1].Scale, c.Scale) << c.Text;
    ExpectAllZero(balls[0]);
    ExpectAllZero(balls[2]);
  }
}

// Zero would measure nothing and a negative diameter the area of its absolute
// value: both, like numbers beyond the double range, are refused with the row.
TEST_F(BallList, ApplyDiametersRefusesDiametersThatAreNotFiniteAndPositive) {
  TRefBalls balls({Object(0, 0, 0, 0, false), Object(10, 10, 5, 5, true),
                   Object(20, 20, 6, 6, false), Object(30, 30, 7, 7, true)});
  balls.ApplyDiameters({"", "2", "", "3"});
  for (const char* text : {"0", "-0", "-5", "-1e-300"}) {
    SCOPED_TRACE(text);
    try {
      balls.ApplyDiameters({"", "4", "", text});
      ADD_FAILURE() << "no error";
    } catch (const EConvertError&) {
      ADD_FAILURE() << "reported as no number";
    } catch (const EKorvellaError& e) {
      EXPECT_EQ(e.what(), "Der Durchmesser '" + std::string(text) +
                              "' in Zeile 3 der Kugeltabelle ist ungültig: Geben Sie eine Zahl "
                              "größer als 0 ein.");
    }
    EXPECT_EQ(balls[0].RealDiameter, 4) << "the rows before it are applied";
    EXPECT_EQ(balls[2].RealDiameter, 3) << "that row keeps its previous values";
    EXPECT_DOUBLE_EQ(balls[2].Scale, 9.0 / 196);
  }
  for (double d : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_FALSE(IsValidDiameter(d)) << d;
  for (double d : {1e-300, 5.0, std::numeric_limits<double>::max()}) EXPECT_TRUE(IsValidDiameter(d)) << d;
}

TEST_F(BallList, ApplyDiametersStopsAtTheFirstTextThatIsNoNumber) {
  // Entries 0 and 2 accepted.
  TRefBalls balls({Object(0, 0, 0, 0, false), Object(10, 10, 5, 5, true),
                   Object(20, 20, 6, 6, false), Object(30, 30, 7, 7, true)});
  balls.ApplyDiameters({"", "2", "", "3"});
  const TRefBall before = balls[2];
  try {
    balls.ApplyDiameters({"", "4", "", "abc"});
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' ist kein gültiger Gleitkommawert");
  }
  EXPECT_EQ(balls[0].RealDiameter, 4);
  EXPECT_DOUBLE_EQ(balls[0].Scale, 16.0 / 100);
  EXPECT_EQ(balls[2].RealDiameter, before.RealDiameter);
  EXPECT_EQ(balls[2].RealArea, before.RealArea);
  EXPECT_EQ(balls[2].Scale, before.Scale);
  // Texts the separator does not fit, and empty cells, are no numbers either.
  for (const char* text : {"", "4,5", " "}) {
    EXPECT_THROW(balls.ApplyDiameters({"", text, "", "1"}), EConvertError) << text;
    EXPECT_EQ(balls[0].RealDiameter, 4);
  }
  // A column shorter than the list fails as a list index.
  try {
    balls.ApplyDiameters({"", "1", ""});
    ADD_FAILURE() << "no error";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "Listenindex überschreitet das Maximum (3)");
  }
}

TEST_F(BallList, FillBallGridNumbersRowsAndOffersTheDiameter) {
  TTextTable table;
  table.SetRowCount(5);
  for (int row = 0; row < 5; ++row) table.SetCell(1, row, "old " + IntToStr(row));
  FillBallGrid(TRefBalls(FourEntries()), table, ReadSettings().BallDiameter);
  ASSERT_EQ(table.RowCount(), 4);
  EXPECT_EQ(table.Column(0), (std::vector<std::string>{"", "1", "2", "3"}));
  // Only the accepted ball's row gets the diameter; the others keep their text.
  EXPECT_EQ(table.Column(1), (std::vector<std::string>{"old 0", "old 1", "5", "old 3"}));
}

TEST_F(BallList, FillBallGridReadsTheSettingEachTime) {
  const TRefBalls balls(FourEntries());
  TTextTable table;
  const struct {
    char Separator;
    const char* Setting;
    const char* Cell;
  } cases[] = {
      {'.', "", "5"},                                     // no file
      {'.', "[General]\nBallDiameter=7.25\n", "7.25"},
      {',', "[general]\nBALLDIAMETER=6,5\n", "6,5"},
      {',', "[General]\nBallDiameter=6.5\n", "6,5"},       // either separator, shown in the user's
      {'.', "[General]\nBallDiameter=10\n", "10"},
      {'.', "[General]\nBallDiameter=0.1\n", "0.1"},
  };
  for (const auto& c : cases) {
    SetDecimalSeparator(c.Separator);
    WriteSettings(c.Setting);
    FillBallGrid(balls, table, ReadSettings().BallDiameter);
    EXPECT_EQ(table.Cell(1, 2), c.Cell) << c.Setting;
  }
}

TEST_F(BallList, WhatTheTableOffersReadsBackAsTheSameDiameter) {
  for (char separator : {'.', ','}) {
    SetDecimalSeparator(separator);
    WriteSettings(separator == '.' ? "[General]\nBallDiameter=6.35\n"
                                   : "[General]\nBallDiameter=6,35\n");
    TRefBalls balls(FourEntries());
    TTextTable table;
    FillBallGrid(balls, table, ReadSettings().BallDiameter);
    balls.ApplyDiameters(table.Column(1));
    EXPECT_EQ(balls[1].RealDiameter, 6.35) << separator;
  }
}

TEST(TextTable, StartsWithTwoRowsAndChecksCells) {
  TTextTable table;
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(table.Column(1), (std::vector<std::string>{"", ""}));
  table.SetCell(0, 0, "Kugelnr.");
  table.SetCell(1, 0, "Durchmesser");
  EXPECT_EQ(table.Cell(1, 0), "Durchmesser");
  EXPECT_EQ(table.Cell(2, 0), "");
  EXPECT_EQ(table.Cell(0, 9), "");
  EXPECT_THROW(table.SetCell(0, 2, "x"), EListError);
  EXPECT_THROW(table.SetCell(2, 0, "x"), EListError);
  table.SetRowCount(3);
  EXPECT_EQ(table.Column(0), (std::vector<std::string>{"Kugelnr.", "", ""}));
}
