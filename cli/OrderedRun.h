#pragma once
// Independent pieces of work on several threads, their results handed on in
// the order of the pieces whatever finishes first.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

// Starts one worker thread running body; the tests put one in its place that
// fails as a process at its thread limit does (std::system_error).
using TThreadStart = std::function<std::thread(std::function<void()>)>;

// Runs work(index, worker) for index 0 .. count - 1 on up to `workers`
// threads (worker 0 .. workers - 1 tells each thread's own reusable state
// apart) and calls deliver(index, result) on the calling thread for index 0,
// 1, ... as soon as that result is there. While it waits, waiting(done) is
// called about every quarter second and after each piece, with the number of
// pieces finished so far.
// A thread that cannot start leaves the work to those that did; when none
// did, the calling thread does it all, piece by piece. When work, deliver or
// waiting throws, no further piece starts, the pieces under way finish, every
// thread is joined, and the first exception goes on to the caller.
template <typename TResult>
void RunInOrder(size_t count, size_t workers, const std::function<TResult(size_t, size_t)>& work,
                const std::function<void(size_t, TResult&)>& deliver, const std::function<void(size_t)>& waiting,
                const TThreadStart& start = {}) {
  std::vector<std::optional<TResult>> results(count);
  std::mutex mutex;
  std::condition_variable finished;
  size_t next = 0, done = 0;
  bool stop = false;
  std::exception_ptr failure;
  // One piece on this thread; false when none is left or the run stops.
  auto runOne = [&](size_t worker) {
    size_t index;
    {
      const std::lock_guard lock(mutex);
      if (stop || next == count) return false;
      index = next++;
    }
    std::optional<TResult> result;
    std::exception_ptr thrown;
    try {
      result.emplace(work(index, worker));
    } catch (...) {
      thrown = std::current_exception();
    }
    const std::lock_guard lock(mutex);
    if (thrown) {
      if (!failure) failure = thrown;
      stop = true;
    } else {
      results[index] = std::move(result);
      ++done;
    }
    finished.notify_all();
    return !thrown;
  };
  auto loop = [&](size_t worker) {
    while (runOne(worker)) {
    }
  };

  // Whatever leaves this function, the threads are stopped and joined first.
  std::vector<std::thread> threads;
  struct TJoin {
    std::vector<std::thread>& Threads;
    std::mutex& Mutex;
    bool& Stop;
    ~TJoin() {
      {
        const std::lock_guard lock(Mutex);
        Stop = true;
      }
      for (std::thread& t : Threads) t.join();
    }
  } join{threads, mutex, stop};

  // Threads started.
  workers = std::clamp<size_t>(workers, 1, std::max<size_t>(count, 1));
  for (size_t w = 0; w < workers; ++w) {
    try {
      threads.push_back(start ? start([&loop, w] { loop(w); }) : std::thread(loop, w));
    } catch (const std::system_error&) {
      break;  // the process's thread limit: the started ones share the work
    }
  }

  // Results delivered in order; without any thread, made here one by one.
  for (size_t index = 0; index < count; ++index) {
    std::unique_lock lock(mutex);
    if (threads.empty() && !results[index] && !failure) {
      const size_t doneNow = done;
      lock.unlock();
      waiting(doneNow);
      runOne(0);
      lock.lock();
    }
    while (!results[index] && !failure) {
      const size_t doneNow = done;
      lock.unlock();
      waiting(doneNow);
      lock.lock();
      finished.wait_for(lock, std::chrono::milliseconds(250),
                        [&] { return results[index] || failure || done != doneNow; });
    }
    if (failure) std::rethrow_exception(failure);
    TResult result = std::move(*results[index]);
    results[index].reset();  // delivered results take no memory while the rest run
    lock.unlock();
    deliver(index, result);
  }
}
