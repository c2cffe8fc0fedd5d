#include "cli/Progress.h"

#include "platform/NumberText.h"
#include "platform/StderrGate.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

TProgress::TProgress(size_t total)
    : FTotal(total), FEnabled(isatty(STDERR_FILENO) == 1), FStart(std::chrono::steady_clock::now()) {}

TProgress::~TProgress() { Clear(); }

void TProgress::Show(size_t done) {
  if (!FEnabled) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
  WriteStderr("\r" + ProgressText(done, FTotal, seconds) + "\033[K");
  FShown = true;
}

void TProgress::Clear() {
  if (!FShown) return;
  WriteStderr("\r\033[K");
  FShown = false;
}

std::string ProgressText(size_t done, size_t total, double seconds) {
  std::string text = std::to_string(done) + "/" + std::to_string(total) + " Bilder";
  if (done == 0 || seconds <= 0) return text;
  const double rate = static_cast<double>(done) / seconds;
  // With a decimal point, as every number of the command line.
  return text + ", " + FormatFloat("#0.00", rate) + "/s, noch " +
         FormatFloat("#0", std::ceil(static_cast<double>(total - done) / rate)) + " s";
}
