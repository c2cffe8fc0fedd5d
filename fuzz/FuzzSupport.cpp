#include "FuzzSupport.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "korvella-fuzz";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance()) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  (void)application;
}

void Require(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what.c_str());
  std::abort();
}

std::string TextOf(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

std::string WriteInputFile(const std::string& tag, const uint8_t* data, size_t size) {
  const std::string path = "/tmp/korvella-fuzz-" + std::to_string(getpid()) + "-" + tag;
  FILE* file = std::fopen(path.c_str(), "wb");
  Require(file != nullptr, "temporary file");
  Require(size == 0 || std::fwrite(data, 1, size, file) == size, "temporary file written");
  std::fclose(file);
  return path;
}
