// The batch runner's order and failure paths on a job list the input makes
// up: pieces that throw, threads that cannot start, a delivery or a wait
// that throws, and the batch writing to a stream that fails. Results arrive
// in order and only before the first failure, the failure reaches the caller,
// and no worker is left running.
#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "FuzzSupport.h"
#include "cli/BatchRun.h"
#include "cli/Options.h"
#include "cli/OrderedRun.h"

namespace {

// What the input asks of each piece.
enum TStep : uint8_t { kFine, kWorkThrows, kDeliverThrows, kWaitingThrows };

struct TJobList {
  size_t Workers = 1, Room = 0;
  std::vector<TStep> Steps;
};

TJobList JobList(const uint8_t* data, size_t size) {
  TJobList list;
  list.Workers = 1 + data[0] % 8;
  list.Room = data[1] % 10;  // threads that can start; 9 stands for any number
  for (size_t i = 2; i < size && list.Steps.size() < 48; ++i)
    list.Steps.push_back(data[i] % 16 < 13 ? kFine : static_cast<TStep>(1 + data[i] % 3));
  return list;
}

void RunPieces(const TJobList& list) {
  std::atomic<int> running{0};
  std::atomic<size_t> started{0};
  size_t delivered = 0, failedAt = list.Steps.size();
  for (size_t i = 0; i < list.Steps.size(); ++i)
    if (list.Steps[i] == kWorkThrows || list.Steps[i] == kDeliverThrows) failedAt = std::min(failedAt, i);
  auto starts = std::make_shared<size_t>(0);
  const TThreadStart start = [starts, room = list.Room](std::function<void()> body) {
    if (room < 9 && (*starts)++ >= room)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  };
  bool thrown = false;
  try {
    RunInOrder<size_t>(
        list.Steps.size(), list.Workers,
        [&](size_t index, size_t worker) {
          ++running;
          ++started;
          Require(worker < list.Workers, "worker number");
          const bool fail = list.Steps[index] == kWorkThrows;
          --running;
          if (fail) throw std::runtime_error("work");
          return index;
        },
        [&](size_t index, size_t& result) {
          Require(index == delivered && result == index, "in order");
          if (list.Steps[index] == kDeliverThrows) throw std::runtime_error("deliver");
          ++delivered;
        },
        [&](size_t done) {
          Require(done <= list.Steps.size(), "done counted");
          if (delivered < list.Steps.size() && list.Steps[delivered] == kWaitingThrows)
            throw std::runtime_error("waiting");
        },
        start);
  } catch (const std::runtime_error&) {
    thrown = true;
  }
  Require(running == 0, "no worker left running");
  Require(delivered <= failedAt, "nothing delivered past a failure");
  // A piece asked to fail may never be reached when a wait fails first.
  if (!thrown) Require(delivered == list.Steps.size(), "every piece delivered");
}

// The batch itself, its table on a stream that fails and its output lost.
void RunFailingBatch(const TJobList& list) {
  TCsvFile csv("/dev/full", "file");
  try {
    RunBatch(
        list.Steps.size(), static_cast<int32_t>(list.Workers), list.Room % 2 == 0, csv,
        [](size_t index) { return "file" + std::to_string(index); },
        [&](size_t index, TPictureRun&) {
          if (list.Steps[index] == kWorkThrows) throw std::runtime_error("picture");
          return TFileOutput{"text\n", std::string(list.Steps[index] == kDeliverThrows ? 70000 : 10, 'x') + "\n", ""};
        });
  } catch (const ECliInput&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::cout.setstate(std::ios::badbit);  // a closed output: the batch writes into nothing
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const TJobList list = JobList(data, size);
  RunPieces(list);
  RunFailingBatch(list);
  return 0;
}
