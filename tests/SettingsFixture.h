#pragma once
// Tests that read or write settings get a folder of their own with a program
// file "korvella" in it, and a decimal point unless they set another.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestSupport.h"
#include "platform/NumberText.h"
#include "settings/Utils.h"

class OwnSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSeparator = DecimalSeparator();
    SetDecimalSeparator('.');
    Dir = TestTempDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(Dir);
    SetProgramFilePath(Dir + "/korvella");
  }
  void TearDown() override {
    SetDecimalSeparator(FSeparator);
    SetProgramFilePath("");
  }
  static void WriteSettings(const std::string& text) {
    std::ofstream(IniFilePath(), std::ios::binary) << text;
  }

  std::string Dir;

 private:
  char FSeparator = '.';
};
