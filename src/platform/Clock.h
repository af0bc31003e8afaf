#pragma once
// The one source of time in the game. Everything that reads a date, measures a
// timeout or seeds a generator goes through Clock::Current(), so tests can set
// and move time.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace lumi {

class Clock {
 public:
  // 100-ns ticks from 0001-01-01 00:00 to 1970-01-01 00:00.
  static constexpr int64_t TICKS_AT_UNIX_EPOCH = 621355968000000000LL;
  static constexpr int64_t TICKS_PER_SECOND = 10000000LL;

  virtual ~Clock() = default;
  // The local date and time as 100-ns ticks since 0001-01-01 00:00.
  virtual int64_t LocalTicks() const = 0;
  // The same instant in UTC; a clock without a time zone (the fake one) keeps
  // its local time as UTC.
  virtual int64_t UtcTicks() const { return LocalTicks(); }
  // Seconds on a clock that never goes back; for timeouts and frame pacing.
  virtual double MonotonicSeconds() const = 0;
  // A uniform double in [0, 1) from a clock-seeded generator; seeds the game's generators.
  virtual double SeededUniform() = 0;

  // The current session's clock (the system's until Set installs another).
  static Clock& Current();
  // Installs the session's clock (nullptr restores the system clock) and returns the previous one.
  static std::shared_ptr<Clock> Set(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
 public:
  SystemClock();
  int64_t LocalTicks() const override;
  int64_t UtcTicks() const override;
  double MonotonicSeconds() const override;
  double SeededUniform() override;

 private:
  std::atomic<uint64_t> state_;
};

// Ticks as "YYYYMMDDTHHMMSSZ" (for UTC ticks, as in file names).
std::string UtcStamp(int64_t ticks);

// A clock that only moves when told to. Thread-safe.
class FakeClock : public Clock {
 public:
  explicit FakeClock(int64_t localTicks = TICKS_AT_UNIX_EPOCH, uint64_t seed = 0x9E3779B97F4A7C15ULL);
  int64_t LocalTicks() const override { return ticks_.load(); }
  double MonotonicSeconds() const override { return static_cast<double>(monotonicTicks_.load()) / TICKS_PER_SECOND; }
  double SeededUniform() override;

  void SetLocalTicks(int64_t ticks) { ticks_.store(ticks); }
  // Sets the local wall time to the given calendar date and time.
  void SetLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // Moves both the wall time and the monotonic time forward.
  void Advance(double seconds);

 private:
  std::atomic<int64_t> ticks_;
  std::atomic<int64_t> monotonicTicks_{0};
  std::atomic<uint64_t> state_;
};

// Ticks of 0001-01-01 00:00 plus the given proleptic Gregorian date and time.
int64_t TicksFromCivil(int year, int month, int day, int hour, int minute, int second);

// Installs a clock for the lifetime of a scope (tests).
class ScopedClock {
 public:
  explicit ScopedClock(std::shared_ptr<Clock> clock) : previous_(Clock::Set(std::move(clock))) {}
  ~ScopedClock() { Clock::Set(previous_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  std::shared_ptr<Clock> previous_;
};

}  // namespace lumi
