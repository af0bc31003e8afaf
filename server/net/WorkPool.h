#pragma once
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "util/Log.h"

namespace lumi::server {

// A fixed set of threads working through a bounded queue of jobs.
//
// Waking a sleeping thread costs more than most jobs here (a few queries of
// an in-process database), so a job is left for a thread that is already
// working when one will be free soon: a new job wakes a sleeper only when
// the queue holds more jobs than threads busy with a job started within
// the last millisecond. A thread stuck in a long job (a held lock) no longer
// counts, so the jobs behind it are not kept waiting: one sleeping thread,
// the watch, looks again every two milliseconds while jobs are queued.
class WorkPool {
 public:
  static constexpr auto SOON = std::chrono::milliseconds(1);

  WorkPool(int threads, size_t limit) : limit_(limit == 0 ? 1 : limit), started_(static_cast<size_t>(threads < 1 ? 1 : threads)) {
    for (auto& s : started_) s.store(IDLE, std::memory_order_relaxed);
    for (size_t i = 0; i < started_.size(); ++i) threads_.emplace_back([this, i] { run(i); });
  }
  ~WorkPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    watchWake_.notify_all();
    for (auto& t : threads_) t.join();
  }
  // False when the queue is full; the job is then not run.
  bool submit(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_ || jobs_.size() >= limit_) return false;
    jobs_.push_back(std::move(job));
    wakeIfNeeded(lock);
    return true;
  }

 private:
  static constexpr int64_t IDLE = INT64_MIN;
  static int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  // Threads in a job that started within SOON.
  size_t busySoonFree() const {
    const int64_t since = nowNs() - std::chrono::nanoseconds(SOON).count();
    size_t n = 0;
    for (const auto& s : started_) n += s.load(std::memory_order_relaxed) >= since ? 1 : 0;
    return n;
  }
  // With jobs queued: a sleeper is woken unless the busy threads will take
  // them soon and the watch is there to look again. The watch itself is
  // woken only when no other thread sleeps. Unlocks.
  void wakeIfNeeded(std::unique_lock<std::mutex>& lock) {
    if (jobs_.empty() || (watching_ && jobs_.size() <= busySoonFree())) return;
    std::condition_variable* which = plainSleeping_ > 0 ? &wake_ : watching_ ? &watchWake_ : nullptr;
    lock.unlock();
    if (which != nullptr) which->notify_one();
  }

  void run(size_t self) {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        started_[self].store(IDLE, std::memory_order_relaxed);
        // Back from a job: what is queued is taken at once (a job may have
        // been left for this very thread). Otherwise the first to sleep
        // keeps watch, on a condition of its own, looking again every 2 ms.
        if (jobs_.empty() && !stopping_) {
          if (!watching_) {
            watching_ = true;
            while (!stopping_ && jobs_.size() <= busySoonFree()) watchWake_.wait_for(lock, 2 * SOON);
            watching_ = false;
          } else {
            ++plainSleeping_;
            while (!stopping_ && jobs_.empty()) wake_.wait(lock);
            --plainSleeping_;
          }
        }
        // Jobs still queued at the stop are dropped; their connections close with the loops.
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        started_[self].store(nowNs(), std::memory_order_relaxed);
        // More queued than the threads about to come back: wake another.
        wakeIfNeeded(lock);
      }
      try {
        job();
      } catch (const std::exception& e) {
        logging::error(std::string("league server database work: ") + e.what());
      }
    }
  }

  size_t limit_;
  std::mutex mutex_;
  std::condition_variable wake_, watchWake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  int plainSleeping_ = 0;
  bool watching_ = false;  // a sleeping thread is the watch
  std::vector<std::atomic<int64_t>> started_;  // when each thread's job started, IDLE between jobs
  std::vector<std::thread> threads_;
};

}  // namespace lumi::server
