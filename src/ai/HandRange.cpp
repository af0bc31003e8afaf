/*
 * Gives each two-card hand a value on a board, sorts the hands by it, and measures where a hand
 * stands within a weighted range. Values, order and weights share the combo numbers of one table
 * built on first use. BoardValues::compute must run for the board before places or placeOf, which
 * weigh just the hands in its order, so hands clashing with the board count for nothing.
 */
#include "ai/HandRange.h"

#include <algorithm>
#include <numeric>

#include "ai/ExpertData.h"
#include "engine/Deck.h"
#include "engine/HandRanking.h"

namespace lumi {

namespace Combos {

namespace {

// The pairs i < j of a 52-card deck number 52 * 51 / 2 = 1326, which is COUNT. Both card orders
// are stored, and -1 stays where two codes form no hand.
struct Tables {
  std::array<Cards, COUNT> cards{};
  std::array<int16_t, 256 * 256> index{};
  Tables() {
    index.fill(-1);
    int n = 0;
    for (size_t i = 0; i < Deck::deck0.size(); ++i) {
      for (size_t j = i + 1; j < Deck::deck0.size(); ++j) {
        const int a = Deck::deck0[i], b = Deck::deck0[j];
        cards[static_cast<size_t>(n)] = {a, b};
        index[static_cast<size_t>((a & 0xFF) * 256 + (b & 0xFF))] = static_cast<int16_t>(n);
        index[static_cast<size_t>((b & 0xFF) * 256 + (a & 0xFF))] = static_cast<int16_t>(n);
        ++n;
      }
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

const std::array<Cards, COUNT>& all() { return tables().cards; }

int indexOf(int card1, int card2) { return tables().index[static_cast<size_t>((card1 & 0xFF) * 256 + (card2 & 0xFF))]; }

}  // namespace Combos

// The same cards in another order do not match. The initial count of -1 matches no board, not even
// the empty one.
bool BoardValues::matches(const int* board, int count) const {
  if (count != count_) return false;
  for (int i = 0; i < count; ++i) {
    if (board[i] != board_[static_cast<size_t>(i)]) return false;
  }
  return true;
}

void BoardValues::compute(const int* board, int count) {
  count_ = count;
  board_.fill(0);
  Combos::CardSet used;
  for (int i = 0; i < count; ++i) {
    board_[static_cast<size_t>(i)] = board[i];
    used.add(board[i]);
  }
  const auto& all = Combos::all();
  const HandKey boardKey = HandRanking::handKey(board, count);
  ordered_ = 0;
  for (int c = 0; c < Combos::COUNT; ++c) {
    const auto& h = all[static_cast<size_t>(c)];
    int v = 0;
    if (count == 0) {
      // Preflop: the starting-hand order (topShare, 0 best), made a value.
      v = 1000000 - static_cast<int>(ExpertData::topShare(ExpertData::classOf(h.a, h.b)) * 1000000);
    } else if (!used.has(h.a) && !used.has(h.b)) {
      const HandKey key = boardKey + HandRanking::cardKey(h.a) + HandRanking::cardKey(h.b);
      v = count == 5 ? HandRanking::evaluate7(key) : HandRanking::evaluateFewer(key);
    } else {
      values_[static_cast<size_t>(c)] = 0;
      continue;
    }
    values_[static_cast<size_t>(c)] = v;
    order_[static_cast<size_t>(ordered_++)] = static_cast<int16_t>(c);
  }
  // Equal values may land in either order, which does no harm since places treats a run of them as
  // one level.
  std::sort(order_.begin(), order_.begin() + ordered_,
            [&](int16_t x, int16_t y) { return values_[static_cast<size_t>(x)] < values_[static_cast<size_t>(y)]; });
}

// Weights 1, 2, 1 on values 10, 20, 20 total 4: the first hand gets 0.5 / 4 = 0.125, the tied two
// (1 + 1.5) / 4 = 0.625. Hands outside the order keep 0, as does the whole output when no weight
// is left.
void HandRange::places(const BoardValues& values, std::array<float, Combos::COUNT>& out) const {
  out.fill(0);
  const auto& order = values.order();
  const int n = values.ordered();
  float total = 0;
  for (int i = 0; i < n; ++i) total += w_[static_cast<size_t>(order[static_cast<size_t>(i)])];
  if (!(total > 0)) return;
  float below = 0;
  for (int i = 0; i < n;) {
    // One level of equal values at a time.
    const int v = values.value(order[static_cast<size_t>(i)]);
    int j = i;
    float level = 0;
    while (j < n && values.value(order[static_cast<size_t>(j)]) == v) level += w_[static_cast<size_t>(order[static_cast<size_t>(j++)])];
    const float place = (below + 0.5f * level) / total;
    for (int k = i; k < j; ++k) out[static_cast<size_t>(order[static_cast<size_t>(k)])] = place;
    below += level;
    i = j;
  }
}

double HandRange::placeOf(const BoardValues& values, int combo) const {
  const int mine = values.value(combo);
  const auto& order = values.order();
  double below = 0, level = 0, total = 0;
  for (int i = 0; i < values.ordered(); ++i) {
    const int c = order[static_cast<size_t>(i)];
    const double w = w_[static_cast<size_t>(c)];
    total += w;
    const int v = values.value(c);
    if (v < mine) {
      below += w;
    } else if (v == mine) {
      level += w;
    }
  }
  // Without weight on this board there is nothing to compare with, so the hand counts as middling.
  return total > 0 ? (below + 0.5 * level) / total : 0.5;
}

}  // namespace lumi
