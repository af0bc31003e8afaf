/*
 * Supplies the session's clock, the system and fake clocks behind it, and the conversions between
 * calendar dates and 100-ns ticks. Readers fetch the current clock through an atomic pointer
 * without locking, while Set swaps it under a mutex and retires the old one instead of freeing it.
 * Both clocks draw their uniform numbers from the same mixing function over an atomic state, so
 * concurrent callers each advance it.
 */
#include "platform/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>
#include <vector>

#include "platform/Session.h"

namespace lumi {
namespace {

struct ClockState {
  static constexpr int TEARDOWN = Session::SERVICES;
  std::mutex mutex;
  std::shared_ptr<Clock> installed = std::make_shared<SystemClock>();
  // Read without the lock: the clock is asked on every frame and every draw.
  std::atomic<Clock*> current{installed.get()};
  // Clocks replaced in this session, kept alive for readers still using them.
  std::vector<std::shared_ptr<Clock>> retired;
};

// splitmix64: a good enough stream for seeds, never for gameplay draws.
uint64_t splitmix(std::atomic<uint64_t>& state) {
  // fetch_add returns the old state, so the constant is added again to get the new one. Two
  // threads calling together still get different states.
  uint64_t z = state.fetch_add(0x9E3779B97F4A7C15ULL) + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53; the result can
// never round up to 1.
double toUnit(uint64_t bits) { return static_cast<double>(bits >> 11) * (1.0 / 9007199254740992.0); }

int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Howard Hinnant's algorithm, days relative to 1970-01-01.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted by 399 to round down instead.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Years are counted from March, which puts the leap day last. For 1970-01-01 the year is 1969,
  // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is day 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

Clock& Clock::Current() { return *Session::Current().state<ClockState>().current.load(std::memory_order_acquire); }

std::shared_ptr<Clock> Clock::Set(std::shared_ptr<Clock> clock) {
  ClockState& s = Session::Current().state<ClockState>();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!clock) clock = std::make_shared<SystemClock>();
  std::shared_ptr<Clock> previous = s.installed;
  s.installed = std::move(clock);
  // Published only once the session owns the clock; the release pairs with the acquire in Current,
  // so readers see a fully built object.
  s.current.store(s.installed.get(), std::memory_order_release);
  // Current hands out plain references, so a replaced clock must live on. The list grows with
  // every Set.
  s.retired.push_back(previous);
  return previous;
}

// Fields are not checked. The month must be 1 to 12, while excess hours, minutes or seconds simply
// carry over.
int64_t TicksFromCivil(int year, int month, int day, int hour, int minute, int second) {
  const int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  return Clock::TICKS_AT_UNIX_EPOCH + seconds * Clock::TICKS_PER_SECOND;
}

SystemClock::SystemClock() {
  std::random_device device;
  const uint64_t entropy = (static_cast<uint64_t>(device()) << 32) ^ device();
  const auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  state_.store(entropy ^ now);
}

int64_t SystemClock::LocalTicks() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const int64_t unixTicks = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is seconds east of UTC, daylight saving included, so local ticks can jump by an
  // hour; measure durations with MonotonicSeconds.
  return TICKS_AT_UNIX_EPOCH + unixTicks + static_cast<int64_t>(local.tm_gmtoff) * TICKS_PER_SECOND;
}

int64_t SystemClock::UtcTicks() const {
  using namespace std::chrono;
  return TICKS_AT_UNIX_EPOCH + duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

std::string UtcStamp(int64_t ticks) {
  const int64_t seconds = (ticks - Clock::TICKS_AT_UNIX_EPOCH) / Clock::TICKS_PER_SECOND;
  int64_t days = seconds / 86400, rest = seconds % 86400;
  // The remainder is negative before 1970: second -1 becomes day -1 with rest 86399, which prints
  // as 23:59:59 on 31 December 1969.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Howard Hinnant's civil_from_days.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
  // next calendar year.
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld%02u%02uT%02lld%02lld%02lldZ", static_cast<long long>(year), month, day,
                static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return text;
}

double SystemClock::MonotonicSeconds() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SystemClock::SeededUniform() { return toUnit(splitmix(state_)); }

FakeClock::FakeClock(int64_t localTicks, uint64_t seed) : ticks_(localTicks), state_(seed) {}

double FakeClock::SeededUniform() { return toUnit(splitmix(state_)); }

// Leaves the monotonic time alone, so running timeouts do not notice the change of date.
void FakeClock::SetLocal(int year, int month, int day, int hour, int minute, int second) {
  ticks_.store(TicksFromCivil(year, month, day, hour, minute, second));
}

void FakeClock::Advance(double seconds) {
  // Fractions of a tick are cut off; 0.5 seconds adds 5,000,000 ticks to both times.
  const auto delta = static_cast<int64_t>(seconds * static_cast<double>(TICKS_PER_SECOND));
  ticks_.fetch_add(delta);
  monotonicTicks_.fetch_add(delta);
}

}  // namespace lumi
