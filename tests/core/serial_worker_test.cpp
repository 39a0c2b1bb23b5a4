// SerialWorker: the tasks run in the order posted, off the calling thread; a
// failing task drops the rest and its exception comes back from Finish once.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "parallel.h"

namespace zolt {
namespace {

TEST(SerialWorker, RunsInOrderOffTheCallingThread) {
  std::vector<int> order;
  std::atomic<bool> onCaller{false};
  const std::thread::id caller = std::this_thread::get_id();
  SerialWorker worker;
  for (int k = 0; k < 200; ++k)
    worker.Post([&, k] {
      if (std::this_thread::get_id() == caller) onCaller = true;
      order.push_back(k);
    });
  worker.Finish();
  ASSERT_EQ(order.size(), 200u);
  for (int k = 0; k < 200; ++k) EXPECT_EQ(order[static_cast<std::size_t>(k)], k);
  EXPECT_FALSE(onCaller);
  // It takes more work after a Finish.
  worker.Post([&] { order.push_back(200); });
  worker.Finish();
  EXPECT_EQ(order.back(), 200);
}

TEST(SerialWorker, AFailureStopsTheRestAndComesBackOnce) {
  std::vector<int> ran;
  SerialWorker worker;
  for (int k = 0; k < 50; ++k)
    worker.Post([&, k] {
      if (k == 3) throw std::runtime_error("task 3");
      ran.push_back(k);
    });
  try {
    worker.Finish();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "task 3");
  }
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_NO_THROW(worker.Finish());
  worker.Post([&] { ran.push_back(99); });
  worker.Finish();
  EXPECT_EQ(ran.back(), 99);
}

// Destroyed without Finish (the calling thread failed on its side), a
// failure still pending: the destructor throws nothing and waits for the
// task running, whose captures die with the caller's frame.
TEST(SerialWorker, DestroyedUnfinishedThrowsNothing) {
  std::atomic<int> ran{0};
  EXPECT_NO_THROW({
    SerialWorker worker;
    worker.Post([] { throw std::runtime_error("never asked for"); });
    for (int k = 0; k < 100; ++k) worker.Post([&] { ++ran; });
  });
  EXPECT_EQ(ran.load(), 0);
}

}  // namespace
}  // namespace zolt
