// Every test program runs headless with a Qt application, which fonts and
// widgets need.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// Removed by the bytes of its entries' names: the tests leave names that are
// not UTF-8, which a QDir cannot name and so would not remove.
std::string TestTempDir() {
  static const std::string dir = [] {
    const std::string path = QDir::tempPath().toStdString() + "/korvella-test-" +
                             std::to_string(QCoreApplication::applicationPid());
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path, ignored);
    return path;
  }();
  return dir;
}

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(TestTempDir(), ignored);
  return result;
}
