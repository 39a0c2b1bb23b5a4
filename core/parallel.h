#pragma once
// Work shared among threads: a count of independent tasks handed out one by
// one, in increasing order, to a few threads, the calling thread among them.
//
//   ParallelFor(rows, WorkerCount(doc.workerThreads), [&](int k) { PaintRow(k); },
//               [&] { ReportProgress(); });   // on the calling thread after each of its tasks
//
// A task that throws stops the handing out; the first exception is thrown
// again on the calling thread once every thread has stopped. When no thread
// can be started the calling thread does all the tasks.
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace zolt {

// The threads a job may use: `requested` when above 0, else every core this
// process may run on (its affinity mask, which `taskset` and container
// limits narrow; the machine's count where that is not known), at least 1.
inline int WorkerCount(int requested) {
  if (requested > 0) return requested;
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

template <class Task, class AfterEach>
void ParallelFor(int count, int threads, Task&& task, AfterEach&& afterEach) {
  if (count <= 0) return;
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorMutex;
  std::exception_ptr error;
  // One task; false once the tasks are done or one has failed.
  auto runOne = [&]() -> bool {
    if (failed.load(std::memory_order_relaxed)) return false;
    const int k = next.fetch_add(1, std::memory_order_relaxed);
    if (k >= count) return false;
    try {
      task(k);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(errorMutex);
      if (!error) error = std::current_exception();
      failed.store(true, std::memory_order_relaxed);
      return false;
    }
    return true;
  };
  {
    std::vector<std::jthread> workers;
    const int n = std::clamp(threads, 1, count);
    workers.reserve(static_cast<std::size_t>(n - 1));
    for (int t = 1; t < n; ++t) {
      try {
        workers.emplace_back([&runOne] {
          while (runOne()) {
          }
        });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: those started and this one do the rest
      }
    }
    while (runOne()) afterEach();
  }  // joins the workers
  if (error) std::rethrow_exception(error);
}

template <class Task>
void ParallelFor(int count, int threads, Task&& task) {
  ParallelFor(count, threads, std::forward<Task>(task), [] {});
}

}  // namespace zolt
