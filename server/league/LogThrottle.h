#pragma once
// Repeated log lines of one kind (a malformed request, a refused secret for
// one account) are written a few times per window; the rest are counted and
// the count is reported with the next line of that kind that is written.
// Kinds are remembered up to a bound; past it, new kinds share one overflow
// kind with a budget of its own, so a flood of kinds is still logged and
// counted rather than silenced.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "util/Log.h"

namespace lumi::server {

class LogThrottle {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  explicit LogThrottle(int perWindow = 5, std::chrono::milliseconds window = std::chrono::seconds(60), size_t maxKinds = 10000,
                       int overflowPerWindow = 100);
  // True when the line was written.
  bool write(logging::Level level, const std::string& kind, const std::string& text);
  // Tests: the clock the windows are measured with.
  void setClock(std::function<TimePoint()> now) { now_ = std::move(now); }

 private:
  struct Kind {
    TimePoint start;
    int written = 0;
    uint64_t held = 0;
  };
  // Counts a line of the kind; true when it is to be written, with *held the
  // lines of the kind not written since its last one.
  bool admit(Kind& k, TimePoint now, int budget, uint64_t* held);

  int perWindow_;
  std::chrono::milliseconds window_;
  size_t maxKinds_;
  int overflowPerWindow_;
  std::function<TimePoint()> now_;
  std::mutex mutex_;
  std::unordered_map<std::string, Kind> kinds_;
  // Kinds by the end of their window, soonest first, so that expired ones
  // are let go a few at a time instead of in a sweep of the whole table.
  struct Due {
    TimePoint at;     // when to look at the kind again
    TimePoint start;  // the window it was queued for
    std::string kind;
  };
  std::deque<Due> due_;
  Kind overflow_;
  // Held lines of kinds let go before their count was reported.
  uint64_t orphaned_ = 0;
};

}  // namespace lumi::server
