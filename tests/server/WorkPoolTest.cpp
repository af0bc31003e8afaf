// The database threads' pool: a job is left for a thread about to be free,
// but never behind one that is stuck.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "net/WorkPool.h"

namespace lumi::server {
namespace {

using namespace std::chrono_literals;

// Gives the pool a job that holds its thread until released; returns once
// that job is running.
void submitStuck(WorkPool& pool, const std::shared_future<void>& released) {
  std::atomic<bool> running{false};
  ASSERT_TRUE(pool.submit([&running, released] {
    running = true;
    released.wait();
  }));
  while (!running) std::this_thread::yield();
}

TEST(WorkPool, AJobQueuedJustAfterAStuckOneRunsOnAnotherThread) {
  for (int round = 0; round < 20; ++round) {
    // What the jobs touch outlives the pool, which joins its threads first.
    std::promise<void> warmed, release;
    std::promise<std::chrono::steady_clock::time_point> ran;
    WorkPool pool(2, 16);
    std::this_thread::sleep_for(10ms);  // both threads asleep
    // A short job first: the thread that ran it sleeps again as the watch,
    // so the stuck job goes to the other one.
    ASSERT_TRUE(pool.submit([&] { warmed.set_value(); }));
    warmed.get_future().wait();
    std::this_thread::sleep_for(10ms);
    submitStuck(pool, release.get_future().share());
    ASSERT_FALSE(HasFatalFailure());
    std::this_thread::sleep_for(100us);  // the other thread back asleep
    // Queued while the stuck job is younger than a millisecond: it looks
    // about to be free, so no sleeper is woken for this one at once.
    const auto queued = std::chrono::steady_clock::now();
    ASSERT_TRUE(pool.submit([&] { ran.set_value(std::chrono::steady_clock::now()); }));
    auto when = ran.get_future();
    const bool ranInTime = when.wait_for(200ms) == std::future_status::ready;
    release.set_value();
    ASSERT_TRUE(ranInTime) << "round " << round << ": the second job waited for the stuck one";
    EXPECT_LT(when.get() - queued, 100ms) << round;
  }
}

TEST(WorkPool, EveryJobRunsOnceAndAFullQueueRefuses) {
  std::atomic<int> runs{0};
  {
    WorkPool pool(3, 1000);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(pool.submit([&] { ++runs; }));
    for (int i = 0; i < 200 && runs < 1000; ++i) std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(runs.load(), 1000);

  std::promise<void> release;
  WorkPool pool(1, 2);
  submitStuck(pool, release.get_future().share());
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(pool.submit([] {}));
  EXPECT_TRUE(pool.submit([] {}));
  EXPECT_FALSE(pool.submit([] {}));  // two queued behind the running one: full
  release.set_value();
}

}  // namespace
}  // namespace lumi::server
