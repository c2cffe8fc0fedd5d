#include "platform/StderrGate.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

std::mutex Gate;
std::condition_variable Changed;
int Quiet = 0;           // threads decoding now
int WritersWaiting = 0;  // a waiting message holds back new decoders
int Saved = -1;          // descriptor 2 as it was before the first decoder
thread_local bool Decoding = false;

}  // namespace

TQuietStderr::TQuietStderr() {
  std::unique_lock lock(Gate);
  Changed.wait(lock, [] { return WritersWaiting == 0; });
  Decoding = true;
  if (Quiet++ > 0) return;
  std::fflush(stderr);
  Saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (Saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
}

TQuietStderr::~TQuietStderr() {
  std::lock_guard lock(Gate);
  Decoding = false;
  if (--Quiet > 0) return;
  std::fflush(stderr);
  if (Saved >= 0) {
    dup2(Saved, STDERR_FILENO);
    close(Saved);
    Saved = -1;
  }
  Changed.notify_all();
}

void WriteStderr(const std::string& text) {
  if (Decoding) return;
  std::unique_lock lock(Gate);
  ++WritersWaiting;
  Changed.wait(lock, [] { return Quiet == 0; });
  --WritersWaiting;
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  Changed.notify_all();
}
