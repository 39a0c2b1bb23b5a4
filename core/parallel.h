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
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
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

// std::sort on a few threads: pieces sorted side by side, then merged in
// pairs, each round's merges side by side. For an order where no two values
// are equivalent (ties broken, e.g. by an index) the result is std::sort's.
template <class T, class Less>
void ParallelSort(std::vector<T>& v, int threads, Less less) {
  constexpr std::size_t kLeast = 1 << 15;  // fewer values: one thread
  const std::size_t n = v.size();
  int pieces = 1;
  while (pieces * 2 <= std::max(threads, 1) && n / static_cast<std::size_t>(pieces * 2) >= kLeast / 2) pieces *= 2;
  if (pieces == 1) {
    std::sort(v.begin(), v.end(), less);
    return;
  }
  auto bound = [&](int k) { return n * static_cast<std::size_t>(k) / static_cast<std::size_t>(pieces); };
  ParallelFor(pieces, pieces, [&](int k) { std::sort(v.begin() + bound(k), v.begin() + bound(k + 1), less); });
  std::vector<T> other(n);
  std::vector<T>* from = &v;
  std::vector<T>* to = &other;
  for (int width = 1; width < pieces; width *= 2) {
    const int merges = pieces / (2 * width);
    ParallelFor(merges, merges, [&](int m) {
      const std::size_t a = bound(2 * m * width), b = bound((2 * m + 1) * width), c = bound((2 * m + 2) * width);
      std::merge(from->begin() + a, from->begin() + b, from->begin() + b, from->begin() + c, to->begin() + a, less);
    });
    std::swap(from, to);
  }
  if (from != &v) v.swap(other);
}

template <class T>
void ParallelSort(std::vector<T>& v, int threads) {
  ParallelSort(v, threads, std::less<T>());
}

// Tasks run one after another, in the order posted, on one thread beside the
// calling one: a save hands each file's making and writing to it while it
// builds the next.
//
//   SerialWorker writer;                 // declared after what its tasks use
//   writer.Post([&] { set.Add(name, Bytes(level)); });
//   ...
//   writer.Finish();                     // waits; throws the first task's exception
//
// A task that throws stops the rest (they are dropped); Finish throws that
// exception again on the calling thread. When no thread can be started each
// task runs at once inside Post (its exception kept for Finish all the same).
// The destructor drops the tasks not yet begun and waits for the one running;
// it throws nothing.
class SerialWorker {
 public:
  SerialWorker() {
    try {
      thread_ = std::jthread([this] { Run(); });
    } catch (const std::system_error&) {
      // no thread to be had: Post runs the tasks itself
    }
  }
  ~SerialWorker() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      tasks_.clear();
      stop_ = true;
    }
    wake_.notify_all();
  }  // the jthread joins
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void Post(std::function<void()> task) {
    if (!thread_.joinable()) {
      if (error_) return;
      try {
        task();
      } catch (...) {
        error_ = std::current_exception();
      }
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (error_) return;
      tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
  }

  // Waits until every task posted has run (or one has failed); rethrows the
  // first failure once.
  void Finish() {
    std::exception_ptr error;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      idle_.wait(lock, [this] { return (tasks_.empty() && !busy_) || (error_ && !busy_); });
      error = std::exchange(error_, nullptr);
      if (error) tasks_.clear();
    }
    if (error) std::rethrow_exception(error);
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
      if (tasks_.empty()) return;  // stopped
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      busy_ = true;
      lock.unlock();
      std::exception_ptr failure;
      try {
        task();
      } catch (...) {
        failure = std::current_exception();
      }
      task = nullptr;  // what it holds goes before the calling thread is told
      lock.lock();
      busy_ = false;
      if (failure && !error_) {
        error_ = failure;
        tasks_.clear();
      }
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;  // a task posted, or the end
  std::condition_variable idle_;  // a task done
  std::deque<std::function<void()>> tasks_;
  std::exception_ptr error_;
  bool busy_ = false;
  bool stop_ = false;
  std::jthread thread_;  // last: it stops before the members it uses go
};

}  // namespace zolt
