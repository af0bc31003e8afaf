/*
 * Draws random numbers and computes hashes from one xorshift step, with absolute keeping the
 * results non-negative. The static draws go through Singleton, so they share one stream per
 * session and each draw shifts what later callers get, while random0() without arguments advances
 * only its own instance. Util's weighted pick takes its draw from the shared stream too.
 */
#include "engine/Bits.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/Clock.h"
#include "platform/Session.h"
#include "platform/Util.h"

namespace lumi {
namespace {

constexpr double TWO_POW_MINUS_63 = 1.0 / 9223372036854775808.0;
// The largest double below 1: a state just under 2^63 would otherwise round to 1.0.
const double BELOW_ONE = std::nextafter(1.0, 0.0);

int64_t absolute(int64_t x) {
  // The one value without a positive twin would stay negative; any positive
  // state keeps the stream going.
  if (x == std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::max() >> 1;
  return x < 0 ? -x : x;
}

}  // namespace

Bits::Bits() {
  const double u = Clock::Current().SeededUniform();
  nextRandom = static_cast<int64_t>(u * 9223372036854775808.0);
  if (nextRandom == 0) nextRandom = 1;  // a zero state would draw zeros forever
}

namespace {
struct BitsState {
  Bits generator;
};
}  // namespace

Bits& Bits::Singleton() { return Session::Current().state<BitsState>().generator; }

void Bits::setSeed(int64_t seed) {
  const int64_t s = absolute(seed);
  seed0 = s;
  int64_t x = s;
  // A hundred rounds spread a small seed over the whole state before the first draw.
  for (int i = 0; i < 100; ++i) x = absolute(step3(x));
  nextRandom = x;
}

double Bits::random0() {
  nextRandom = absolute(step3(nextRandom));
  const double r = static_cast<double>(nextRandom) * TWO_POW_MINUS_63;
  return r < 1.0 ? r : BELOW_ONE;
}

double Bits::random0(float min, float max) {
  const float difference = max - min;
  return Singleton().random0() * static_cast<double>(difference) + static_cast<double>(min);
}

float Bits::randomFloat0() { return static_cast<float>(Singleton().random0()); }

int Bits::randomSign0() { return Singleton().random0() < 0.5 ? -1 : 1; }

double Bits::random() { return Singleton().random0(); }

int Bits::random(int maxInclusive) {
  // With maxInclusive 5, a draw of 0.99 gives 5.94, cut to 5. Adding 1 as a double keeps the
  // largest int from overflowing.
  const int r = static_cast<int>(random() * (static_cast<double>(maxInclusive) + 1.0));
  return r > maxInclusive ? maxInclusive : r;
}

double Bits::random(float min, float max) { return Singleton().random0(min, max); }

bool Bits::flipCoin() { return random() < 0.5; }

float Bits::randomFloat() { return static_cast<float>(random()); }

int Bits::randomSign() { return random() < 0.5 ? -1 : 1; }

// The polar method: pairs are drawn until the point lies inside the unit circle, so the number of
// draws varies. An s of 0 is refused because the logarithm and the division need it positive.
float Bits::randomGaussian() {
  float u, v, s;
  do {
    u = 2.0f * static_cast<float>(random()) - 1.0f;
    v = 2.0f * static_cast<float>(random()) - 1.0f;
    s = u * u + v * v;
  } while (!(s > 0.0f && s < 1.0f));
  return u * std::sqrt(-2.0f * std::log(s) / s);
}

int64_t Bits::hash64(int64_t x, const uint8_t* bytes, size_t size) {
  auto u = static_cast<uint64_t>(x);
  for (int pass = 0; pass < 3; ++pass) {
    for (size_t i = 0; i < size; ++i) {
      // The byte is sign-extended: 0x80 enters as 0xFFFFFFFFFFFFFF80 and flips the upper bits too.
      // Without this, hashes of bytes above 127 would change.
      u ^= static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(bytes[i])));
      u = step(u);
    }
  }
  return absolute(static_cast<int64_t>(u));
}

int64_t Bits::hash64(std::string_view text) {
  // Starts from 1 because step keeps 0 at 0, and leading zero bytes would then leave no trace.
  return hash64(1, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

int64_t Bits::hash64(int64_t x) { return absolute(step3(x)); }

double Bits::hashFloat(std::string_view text) {
  return static_cast<double>(hash64(text)) / static_cast<double>(std::numeric_limits<int64_t>::max());
}

int Util::proportionalRandomIndex(const std::vector<double>& weights) {
  double total = 0;
  for (double w : weights) {
    if (w > 0) total += w;
  }
  // Drawn before the empty case returns, so each call moves the stream by exactly one draw.
  const double r = Bits::random();
  if (total <= 0) return -1;
  double running = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] <= 0) continue;
    running += weights[i];
    // Weights {1, 0, 3} total 4: r = 0.2 is below 1/4 and picks index 0, r = 0.6 passes it and
    // picks index 2.
    if (r < running / total) return static_cast<int>(i);
  }
  // Rounding can leave r at or above the last running fraction; the last
  // positive weight is the one meant.
  for (size_t i = weights.size(); i-- > 0;) {
    if (weights[i] > 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace lumi
