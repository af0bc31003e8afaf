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
    for (auto& t : threads_) t.join();
  }
  // False when the queue is full; the job is then not run.
  bool submit(std::function<void()> job) {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_ || jobs_.size() >= limit_) return false;
      jobs_.push_back(std::move(job));
      wake = sleeping_ > 0 && mustWake();
    }
    if (wake) wake_.notify_one();
    return true;
  }

 private:
  static constexpr int64_t IDLE = INT64_MIN;
  static int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  // Whether the queued jobs need a sleeper now (mutex held).
  bool mustWake() const { return !watching_ || jobs_.size() > busySoonFree(); }
  // Threads in a job that started within SOON.
  size_t busySoonFree() const {
    const int64_t since = nowNs() - std::chrono::nanoseconds(SOON).count();
    size_t n = 0;
    for (const auto& s : started_) n += s.load(std::memory_order_relaxed) >= since ? 1 : 0;
    return n;
  }

  void run(size_t self) {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        started_[self].store(IDLE, std::memory_order_relaxed);
        // Back from a job: what is queued is taken at once (a job may have
        // been left for this very thread).
        bool watch = false;
        if (jobs_.empty()) {
          ++sleeping_;
          // The first to sleep keeps watch; jobs are left for busy threads
          // only while there is a watch.
          if (!watching_) watching_ = watch = true;
          while (!stopping_) {
            if (watch ? jobs_.size() > busySoonFree() : !jobs_.empty()) break;
            if (watch) {
              wake_.wait_for(lock, 2 * SOON);
            } else {
              wake_.wait(lock);
            }
          }
          if (watch) watching_ = false;
          --sleeping_;
        }
        // Jobs still queued at the stop are dropped; their connections close with the loops.
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        started_[self].store(nowNs(), std::memory_order_relaxed);
        // More waiting than the threads about to come back: wake another.
        if (!jobs_.empty() && sleeping_ > 0 && mustWake()) wake_.notify_one();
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
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  int sleeping_ = 0;
  bool watching_ = false;  // a sleeping thread is the watch
  std::vector<std::atomic<int64_t>> started_;  // when each thread's job started, IDLE between jobs
  std::vector<std::thread> threads_;
};

}  // namespace lumi::server
