#pragma once
// Independent pieces of work on several threads, their results handed on in
// the order of the pieces whatever finishes first.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Runs work(index, worker) for index 0 .. count - 1 on `workers` threads
// (worker 0 .. workers - 1 tells each thread's own reusable state apart) and
// calls deliver(index, result) on the calling thread for index 0, 1, ... as
// soon as that result is there. While it waits, waiting(done) is called
// about every quarter second and after each piece, with the number of
// pieces finished so far. work must not throw.
template <typename TResult>
void RunInOrder(size_t count, size_t workers, const std::function<TResult(size_t, size_t)>& work,
                const std::function<void(size_t, TResult&)>& deliver,
                const std::function<void(size_t)>& waiting) {
  std::vector<std::optional<TResult>> results(count);
  std::mutex mutex;
  std::condition_variable finished;
  size_t next = 0, done = 0;
  auto loop = [&](size_t worker) {
    for (;;) {
      size_t index;
      {
        const std::lock_guard lock(mutex);
        if (next == count) return;
        index = next++;
      }
      TResult result = work(index, worker);
      const std::lock_guard lock(mutex);
      results[index].emplace(std::move(result));
      ++done;
      finished.notify_one();
    }
  };
  std::vector<std::thread> threads;
  workers = std::clamp<size_t>(workers, 1, std::max<size_t>(count, 1));
  for (size_t w = 0; w < workers; ++w) threads.emplace_back(loop, w);
  for (size_t index = 0; index < count; ++index) {
    std::unique_lock lock(mutex);
    while (!results[index]) {
      const size_t doneNow = done;
      lock.unlock();
      waiting(doneNow);
      lock.lock();
      finished.wait_for(lock, std::chrono::milliseconds(250), [&] { return results[index] || done != doneNow; });
    }
    TResult result = std::move(*results[index]);
    results[index].reset();  // delivered results take no memory while the rest run
    lock.unlock();
    deliver(index, result);
  }
  for (std::thread& t : threads) t.join();
}
