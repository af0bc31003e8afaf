#include "league/LogThrottle.h"

namespace lumi::server {

LogThrottle::LogThrottle(int perWindow, std::chrono::milliseconds window, size_t maxKinds, int overflowPerWindow)
    : perWindow_(perWindow < 1 ? 1 : perWindow),
      window_(window),
      maxKinds_(maxKinds == 0 ? 1 : maxKinds),
      overflowPerWindow_(overflowPerWindow < 1 ? 1 : overflowPerWindow),
      now_([] { return std::chrono::steady_clock::now(); }) {}

bool LogThrottle::admit(Kind& k, TimePoint now, int budget, uint64_t* held) {
  if (now - k.start >= window_) {
    k.start = now;
    k.written = 0;
  }
  if (k.written >= budget) {
    ++k.held;
    return false;
  }
  ++k.written;
  *held = k.held;
  k.held = 0;
  return true;
}

bool LogThrottle::write(logging::Level level, const std::string& kind, const std::string& text) {
  const TimePoint now = now_();
  uint64_t held = 0, orphaned = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Let go of kinds whose window has passed. One that holds lines back is
    // kept a window longer for its next line to report them; one that
    // started a new window since was queued again for that one.
    while (!due_.empty() && now >= due_.front().at) {
      const Due d = std::move(due_.front());
      due_.pop_front();
      auto it = kinds_.find(d.kind);
      if (it == kinds_.end() || it->second.start != d.start) continue;
      if (it->second.held != 0 && now - d.start < 2 * window_) {
        due_.push_back({d.start + 2 * window_, d.start, d.kind});
        continue;
      }
      orphaned_ += it->second.held;
      kinds_.erase(it);
    }
    if (overflow_.held != 0 && now - overflow_.start >= window_) {
      orphaned_ += overflow_.held;
      overflow_.held = 0;
    }
    auto it = kinds_.find(kind);
    if (it == kinds_.end() && kinds_.size() >= maxKinds_) {
      // Too many kinds at once: this one shares the overflow's budget.
      uint64_t overflowHeld = 0;
      if (!admit(overflow_, now, overflowPerWindow_, &overflowHeld)) return false;
      orphaned_ += overflowHeld;
    } else {
      const bool fresh = it == kinds_.end();
      if (fresh) it = kinds_.emplace(kind, Kind{now, 0, 0}).first;
      const TimePoint before = it->second.start;
      const bool written = admit(it->second, now, perWindow_, &held);
      if (fresh || it->second.start != before) due_.push_back({it->second.start + window_, it->second.start, kind});
      if (!written) return false;
    }
    orphaned = orphaned_;
    orphaned_ = 0;
  }
  std::string line = text;
  if (held != 0) line += " (" + std::to_string(held) + " like it not logged)";
  if (orphaned != 0) line += " (" + std::to_string(orphaned) + " lines of other kinds not logged)";
  logging::write(level, line);
  return true;
}

}  // namespace lumi::server
