#pragma once
// The odds simulations' own generator. One decision deals thousands of cards,
// so it is a fast 64-bit generator (wyrand: one add and one wide multiply per
// draw) seeded with two draws of the game's source; everything else keeps
// drawing from the game's generators.
#include <cstdint>

#include "engine/Bits.h"

namespace lumi {

class DealSource {
  __extension__ using Wide = unsigned __int128;

 public:
  explicit DealSource(uint64_t seed) : state_(seed) {}
  explicit DealSource(Bits& seedFrom) {
    seedFrom.random0();
    const auto a = static_cast<uint64_t>(seedFrom.nextRandom);
    seedFrom.random0();
    const auto b = static_cast<uint64_t>(seedFrom.nextRandom);
    state_ = a ^ (b << 31 | b >> 33);
  }

  uint64_t next() {
    state_ += 0xA0761D6478BD642FULL;
    const Wide m = static_cast<Wide>(state_) * (state_ ^ 0xE7037ED1A0B428DBULL);
    return static_cast<uint64_t>(m >> 64) ^ static_cast<uint64_t>(m);
  }

  // Exactly uniform over 0 .. bound - 1: the multiply-and-shift map, with the
  // few draws that would favour some results thrown back.
  uint32_t below(uint32_t bound) {
    Wide m = static_cast<Wide>(next()) * bound;
    if (static_cast<uint64_t>(m) < bound) [[unlikely]] {
      const uint64_t threshold = (0 - static_cast<uint64_t>(bound)) % bound;
      while (static_cast<uint64_t>(m) < threshold) m = static_cast<Wide>(next()) * bound;
    }
    return static_cast<uint32_t>(m >> 64);
  }

  // Deals the first `needed` of items[0 .. count - 1]: a partial Fisher-Yates
  // shuffle, each dealt item equally likely to be any not dealt before it.
  // The array stays a permutation of the same items for the next deal.
  template <typename T>
  void dealFront(T* items, int count, int needed) {
    for (int i = 0; i < needed; ++i) {
      const auto j = static_cast<int>(static_cast<uint32_t>(i) + below(static_cast<uint32_t>(count - i)));
      const T t = items[i];
      items[i] = items[j];
      items[j] = t;
    }
  }

 private:
  uint64_t state_ = 0;
};

}  // namespace lumi
