// The decision states "states_22m": for every state the expected value of
// each action, from a closed-form model of the chance of winning, the price
// and the pot. Values are in units of the pot at the decision and measured
// against folding (a fold is worth 0), so a positive value is an action that
// gains on giving up, and the state bot's draw in proportion to the positive
// values favours the actions that gain most.
//
// The model, with P = 1 the pot (it holds the bet to call), c the price of
// calling (the call-to-pot ratio) and w the chance of beating one random
// hand:
// - A bettor's range is the top q of all hands: q = 1 with nothing to call,
//   else q = max(0.15, 1 - 1.5c) (a pot-sized bet, c = 0.5, leaves the top
//   quarter). Before the flop only a price above the pot (c > 0.7, a big
//   raise or an all-in) narrows the range: to 0.4, and to 0.2 above 1.
// - Equity against the top q: e = L * clip((w - (1 - q)) / q, 0, 1) +
//   (1 - L) * w^(1/q), where L is how firmly today's ranking holds to the end
//   (0.3 before the flop, 0.55 on the flop, 0.75 on the turn, 1 on the river).
// - Call (or check): R * e * (1 + c) - c, where R is the share of equity a
//   caller keeps through later betting: 1 on the river, 0.92 out of
//   position and 1 in position on the flop and turn, and before the flop
//   0.85 rising by 0.03 a position. Before the flop with nothing narrowing
//   the range, e is the chance of beating all n - 1 opponents, taken from the
//   shipped odds tables (the classes' chance against k hands as a monotone
//   function of their chance against one).
// - A raise of s pots over the call: an opponent folds with a = s / (1 + c +
//   s), the bet's break-even bluff share, times a factor for how players
//   answer sizes: they give up a little too often against small bets and too
//   rarely against big ones (1.15 up to half the pot, 1 at the pot, 0.75
//   from two pots), 0.1 more against a bet from the last seat, and 0.7 of it
//   when they have bet themselves; before the flop all n - 1 must fold
//   (f^(n-1)). Called, the raise wins e' (1 + c + 2s) - (c + s), with e' the
//   equity against the caller's range, the top q (1 - f) of hands.
//   Sizes: a quarter, a half and a whole pot after the flop; before it 3 and
//   4 big blinds over a pot taken as 1.5 + 4c big blinds; all-in is a stack of
//   3, 2 and 1.5 pots on the flop, turn and river, and 48 big blinds before it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "DataGen.h"
#include "ai/State.h"
#include "ai/Statistics.h"
#include "engine/Deck.h"
#include "platform/Resources.h"
#include "util/Message.h"

namespace lumi::datagen {
namespace {

double clip01(double x) { return std::clamp(x, 0.0, 1.0); }

double equityAgainstTop(double w, double q, double firmness) {
  q = std::clamp(q, 0.01, 1.0);
  const double hard = clip01((w - (1 - q)) / q);
  const double soft = std::pow(clip01(w), 1.0 / q);
  return firmness * hard + (1 - firmness) * soft;
}

// The representative price of a state's ratio bucket.
double bucketRatio(int b) {
  if (b == 0) return 0.0;  // mostly nothing to call
  if (b == 21) return 3.0;
  if (b == 22) return 5.0;
  return 0.05 * b + 0.025;
}

// How often an opponent gives up against a raise of s pots over a price c.
double foldShare(double s, double c, bool againstBettor, bool lastSeat) {
  double factor = std::clamp(1.25 - 0.25 * s, 0.75, 1.15);
  if (lastSeat) factor += 0.1;
  if (againstBettor) factor *= 0.7;
  return std::clamp(factor * s / (1 + c + s), 0.0, 0.95);
}

double raiseValue(double fold, double equityCalled, double c, double s) {
  return fold + (1 - fold) * (equityCalled * (1 + c + 2 * s) - (c + s));
}

// Chance against k random hands as a function of the chance against one,
// from the classes of the shipped tables, made monotone.
class MultiwayOdds {
 public:
  MultiwayOdds() {
    Statistics::Init();
    for (int k = 1; k <= 5; ++k) {
      std::vector<std::pair<double, double>> points;
      for (int a = 0; a < 52; ++a) {
        for (int b = a + 1; b < 52; ++b) {
          const int index = Statistics::getPairIndex(Deck::deck0[static_cast<size_t>(a)], Deck::deck0[static_cast<size_t>(b)]);
          points.emplace_back(Statistics::holeCardOdds()[0][static_cast<size_t>(index)]->win,
                              Statistics::holeCardOdds()[static_cast<size_t>(k - 1)][static_cast<size_t>(index)]->win);
        }
      }
      std::sort(points.begin(), points.end());
      // Pool adjacent violators: a monotone fit of k against one.
      std::vector<std::array<double, 3>> blocks;  // sum x, sum y, count
      for (const auto& [x, y] : points) {
        blocks.push_back({x, y, 1});
        while (blocks.size() > 1 && blocks[blocks.size() - 2][1] / blocks[blocks.size() - 2][2] >
                                        blocks.back()[1] / blocks.back()[2]) {
          auto last = blocks.back();
          blocks.pop_back();
          for (int i = 0; i < 3; ++i) blocks.back()[static_cast<size_t>(i)] += last[static_cast<size_t>(i)];
        }
      }
      auto& curve = curves_[static_cast<size_t>(k - 1)];
      for (const auto& bl : blocks) curve.emplace_back(bl[0] / bl[2], bl[1] / bl[2]);
    }
  }
  double against(int k, double w) const {
    if (k <= 1) return w;
    const auto& curve = curves_[static_cast<size_t>(std::min(k, 5) - 1)];
    if (w <= curve.front().first) return curve.front().second * w / std::max(curve.front().first, 1e-9);
    if (w >= curve.back().first) {
      const double t = (w - curve.back().first) / std::max(1 - curve.back().first, 1e-9);
      return curve.back().second + t * (1 - curve.back().second);
    }
    const auto it = std::lower_bound(curve.begin(), curve.end(), std::make_pair(w, -1.0));
    const auto& hi = *it;
    const auto& lo = *(it - 1);
    const double t = (w - lo.first) / std::max(hi.first - lo.first, 1e-12);
    return lo.second + t * (hi.second - lo.second);
  }

 private:
  std::array<std::vector<std::pair<double, double>>, 5> curves_;
};

std::array<double, 6> postflopValues(int stage, int isLate, double w, double c) {
  static constexpr double FIRMNESS[4] = {0.3, 0.55, 0.75, 1.0};
  static constexpr double STACK_POTS[4] = {0, 3, 2, 1.5};
  const double firm = FIRMNESS[stage];
  const bool facingBet = c > 0;
  const double q = facingBet ? std::max(0.15, 1 - 1.5 * c) : 1.0;
  const double realize = stage == 3 || isLate ? 1.0 : 0.92;
  std::array<double, 6> v{};
  v[0] = 0;
  v[1] = realize * equityAgainstTop(w, q, firm) * (1 + c) - c;
  const double sizes[4] = {0.25, 0.5, 1.0, STACK_POTS[stage]};
  for (int i = 0; i < 4; ++i) {
    const double s = sizes[i];
    const double fold = foldShare(s, c, facingBet, isLate != 0);
    v[static_cast<size_t>(2 + i)] = raiseValue(fold, equityAgainstTop(w, q * (1 - fold), firm), c, s);
  }
  return v;
}

std::array<double, 6> preflopValues(const MultiwayOdds& odds, int position, int numPlayers, double w, double c) {
  constexpr double FIRM = 0.3;
  const int others = numPlayers - 1;
  const double q = c > 1 ? 0.2 : c > 0.7 ? 0.4 : 1.0;
  const double realize = std::min(1.0, 0.85 + 0.03 * (position - 1));
  const double callEquity = q < 1 ? equityAgainstTop(w, q, FIRM) : odds.against(others, w);
  const double potBB = 1.5 + 4 * c;
  std::array<double, 6> v{};
  v[0] = 0;
  v[1] = realize * callEquity * (1 + c) - c;
  const double sizes[3] = {3 / potBB, 4 / potBB, 48 / potBB};
  for (int i = 0; i < 3; ++i) {
    const double s = sizes[i];
    const double each = foldShare(s, c, c > 0.7, false);
    const double allFold = std::pow(each, others);
    v[static_cast<size_t>(2 + i)] = raiseValue(allFold, equityAgainstTop(w, q * (1 - each), FIRM), c, s);
  }
  return v;
}

}  // namespace

int makeStates(const Options& o) {
  // The model reads the odds tables made before it.
  Resources::SetRoot(o.out);
  const MultiwayOdds odds;
  Message m;
  for (int position = 1; position <= 6; ++position) {
    for (int players = 2; players <= 6; ++players) {
      for (int chance = 0; chance <= 100; ++chance) {
        const double w = std::min(1.0, (chance + 0.5) * 0.01);
        for (int b = 0; b < 23; ++b) {
          const auto v = preflopValues(odds, position, players, w, bucketRatio(b));
          m.write2Bytes(State::PREFLOP_VALUES);
          for (int i = 0; i < State::PREFLOP_VALUES; ++i) m.writeDouble(v[static_cast<size_t>(i)]);
        }
      }
    }
  }
  for (int stage = 1; stage <= 3; ++stage) {
    for (int late = 0; late <= 1; ++late) {
      for (int chance = 0; chance <= 200; ++chance) {
        const double w = std::min(1.0, (chance + 0.5) * 0.005);
        for (int b = 0; b < 23; ++b) {
          const auto v = postflopValues(stage, late, w, bucketRatio(b));
          m.write2Bytes(State::POSTFLOP_VALUES);
          for (int i = 0; i < State::POSTFLOP_VALUES; ++i) m.writeDouble(v[static_cast<size_t>(i)]);
        }
      }
    }
  }
  const Bytes bytes = m.returnBytes();
  writeFile(o.out / "states_22m.bytes", std::string(bytes.begin(), bytes.end()));
  progress(o, "states_22m: " + std::to_string(State::NUM_PREFLOP) + " preflop and " +
                  std::to_string(State::NUM_POSTFLOP) + " postflop states");
  return 0;
}

}  // namespace lumi::datagen
