#pragma once
// The game's one random source: a 64-bit xorshift generator with a few derived
// draws, and 64-bit hashes built on the same step.
#include <cstdint>
#include <string_view>
#include <vector>

namespace lumi {

class Bits {
 public:
  // Seeded from the clock's seeded generator; seed0 stays 0.
  Bits();

  int64_t nextRandom = 0;
  int64_t seed0 = 0;

  void setSeed(int64_t seed);
  int64_t returnRandomSeed() const { return seed0; }

  // One draw of this generator in [0, 1).
  double random0();
  // These three draw from the singleton, not from this instance.
  double random0(float min, float max);
  float randomFloat0();
  int randomSign0();

  // The session's generator behind every static draw, made on first use.
  static Bits& Singleton();

  static double random();
  static int random(int maxInclusive);
  static double random(float min, float max);
  static bool flipCoin();
  static float randomFloat();
  static int randomSign();
  static float randomGaussian();

  static int64_t hash64(int64_t x, const uint8_t* bytes, size_t size);
  static int64_t hash64(int64_t x, const std::vector<uint8_t>& bytes) { return hash64(x, bytes.data(), bytes.size()); }
  static int64_t hash64(const std::vector<uint8_t>& bytes) { return hash64(1, bytes); }
  static int64_t hash64(std::string_view text);
  static int64_t hash64(int64_t x);
  static double hashFloat(std::string_view text);

  // Three xorshift steps; the state update of one draw before the sign fix.
  static int64_t step3(int64_t x) {
    auto u = static_cast<uint64_t>(x);
    for (int i = 0; i < 3; ++i) u = step(u);
    return static_cast<int64_t>(u);
  }
  static uint64_t step(uint64_t x) {
    x ^= x << 21;
    x ^= x >> 35;
    x ^= x << 4;
    return x;
  }
};

class PokerUtils {
 public:
  // Exactly n draws from source: for each i, swap i with a position in [i, n).
  template <typename T>
  static void ShufflePseudoRandom(Bits& source, std::vector<T>& list) {
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
      auto j = static_cast<size_t>(source.random0() * static_cast<double>(n - i)) + i;
      if (j >= n) j = n - 1;
      std::swap(list[i], list[j]);
    }
  }
};

}  // namespace lumi
