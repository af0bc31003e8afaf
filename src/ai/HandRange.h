#pragma once
// A seat's range as a weight over the 1,326 two-card hands, and what a board
// makes of each hand: its exact value there and its place among the hands of
// a range. The expert level reads every opponent (and itself, as the others
// see it) with these; nothing here is static but the hands' order.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace lumi {

namespace Combos {
inline constexpr int COUNT = 1326;
struct Cards {
  int a = 0, b = 0;  // card codes, a before b in the deck's order
};
// Every hand, in a fixed order.
const std::array<Cards, COUNT>& all();
// The index of two distinct cards (either order).
int indexOf(int card1, int card2);
// True when the hand holds a card of the set (a bit per card code, 256 bits).
struct CardSet {
  std::array<uint64_t, 4> bits{};
  void add(int card) { bits[static_cast<size_t>(card >> 6) & 3] |= uint64_t{1} << (card & 63); }
  bool has(int card) const { return (bits[static_cast<size_t>(card >> 6) & 3] >> (card & 63)) & 1; }
};
}  // namespace Combos

// A board's value for every hand (0 for a hand that holds a board card), with
// the order of the hands by that value, made once a street.
class BoardValues {
 public:
  // board holds count cards (0 before the flop: the preflop order is the
  // starting-hand order of ExpertData).
  void compute(const int* board, int count);
  bool matches(const int* board, int count) const;
  int value(int combo) const { return values_[static_cast<size_t>(combo)]; }
  // Hands weakest first (hands that clash with the board left out).
  const std::array<int16_t, Combos::COUNT>& order() const { return order_; }
  int ordered() const { return ordered_; }

 private:
  std::array<int, 5> board_{};
  int count_ = -1;
  std::array<int, Combos::COUNT> values_{};
  std::array<int16_t, Combos::COUNT> order_{};
  int ordered_ = 0;
};

class HandRange {
 public:
  HandRange() { reset(); }
  void reset() { w_.fill(1.0f); }
  float weight(int combo) const { return w_[static_cast<size_t>(combo)]; }
  void set(int combo, float w) { w_[static_cast<size_t>(combo)] = w; }
  // Each hand's place in this range by the board's values: the share of
  // the range's weight below it plus half its own level's (0 worst, 1 best).
  void places(const BoardValues& values, std::array<float, Combos::COUNT>& out) const;
  // The place of one hand (it need not be in the range).
  double placeOf(const BoardValues& values, int combo) const;
  // Multiplies every weight by likelihood(place), keeping a floor so that no
  // hand is ever ruled out by a read.
  template <typename F>
  void update(const BoardValues& values, F likelihood) {
    std::array<float, Combos::COUNT> place;
    places(values, place);
    float total = 0;
    for (int c = 0; c < Combos::COUNT; ++c) {
      auto& w = w_[static_cast<size_t>(c)];
      w *= static_cast<float>(likelihood(place[static_cast<size_t>(c)]));
      total += w;
    }
    // Renormalised to a mean of 1, so that floors stay meaningful.
    if (total > 0) {
      const float scale = static_cast<float>(Combos::COUNT) / total;
      for (auto& w : w_) w = std::max(w * scale, 1e-4f);
    }
  }

 private:
  std::array<float, Combos::COUNT> w_{};
};

}  // namespace lumi
