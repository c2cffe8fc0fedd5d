#include "platform/TemporaryFiles.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

namespace {

// Fixed slots, so that the signal handler reads no memory that is being
// freed; a name is complete before its slot is marked used.
struct TSlot {
  std::atomic<bool> Used{false};
  char Path[PATH_MAX] = {};
};
std::array<TSlot, 16> gSlots;
std::mutex gClaim;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveAndEnd(int signal) {
  for (TSlot& slot : gSlots)
    if (slot.Used.load()) unlink(slot.Path);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void InstallOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int s : kSignals) {
      struct sigaction old {};
      if (sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = RemoveAndEnd;
      sigemptyset(&action.sa_mask);
      sigaction(s, &action, nullptr);
    }
  });
}

}  // namespace

void RemoveOnInterrupt(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  InstallOnce();
  const std::lock_guard<std::mutex> lock(gClaim);
  for (TSlot& slot : gSlots) {
    if (slot.Used.load()) continue;
    std::memcpy(slot.Path, path.c_str(), path.size() + 1);
    slot.Used.store(true);
    return;
  }
}

void KeepOnInterrupt(const std::string& path) {
  const std::lock_guard<std::mutex> lock(gClaim);
  for (TSlot& slot : gSlots)
    if (slot.Used.load() && path == slot.Path) {
      slot.Used.store(false);
      return;
    }
}
