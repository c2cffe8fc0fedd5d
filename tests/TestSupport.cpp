// Every test program runs headless with a Qt application, which fonts and
// widgets need.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>

std::string TestTempDir() {
  static const QString dir = [] {
    QString path = QDir::tempPath() + "/korvella-test-" +
                   QString::number(QCoreApplication::applicationPid());
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
  }();
  return dir.toStdString();
}

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  QDir(QString::fromStdString(TestTempDir())).removeRecursively();
  return result;
}
