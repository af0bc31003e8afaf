// pokertool lbr: a local best response against a level of the computer
// opponents. The hero's seat keeps, for every opponent, a weight over the
// 1,326 hands, updated at each of its actions by the level's own policy
// (the probability of that kind of action for every hand). At each of its
// own decisions after the flop it takes the action of best value against
// those ranges assuming the opponents then only check and call: fold, check
// or call, or a bet or raise of half the pot, the pot or all in, a bet's
// folds counted from the level's policy for every hand of the range. Before
// the flop it calls a raise of up to four big blinds with a better than even
// chance against one hand, and otherwise checks or folds (a fixed rule, as
// the published method's heads-up runs do). Prints its result in big blinds
// per 100 hands with a 95% interval by batch means.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "ai/BotLevels.h"
#include "ai/BotTurn.h"
#include "ai/Charts.h"
#include "ai/ExpertBot.h"
#include "ai/ExpertData.h"
#include "ai/HandRange.h"
#include "ai/RulesBot.h"
#include "ai/SelfPlay.h"
#include "ai/StateBot.h"
#include "engine/Bits.h"
#include "engine/Deck.h"
#include "engine/Game.h"
#include "engine/HandRanking.h"

namespace lumi::tool {
namespace {

struct Options {
  int level = BotLevels::EXPERT;
  int opponents = 1;
  long hands = 20000;
  int seeds = 4;
  int64_t seed = 1;
  long batch = 1000;
};

// What a seat does with a hand: the shares of folding, checking or calling,
// and betting or raising.
struct Dist {
  double fold = 0, passive = 0, raise = 0;
};

int boardCount(int street) { return street == HandState::PRE_FLOP ? 0 : street + 2; }

struct Local {
  uint64_t state;
  explicit Local(uint64_t seed) : state(seed * 2 + 1) {}
  double uniform() {
    state = Bits::step(state);
    return static_cast<double>(state >> 11) * 0x1.0p-53;
  }
};

// The chance of two cards against one random hand on the board, by a short
// simulation (the classic level's measure of a hand).
double chanceAgainstOne(int a, int b, const HandState& hand, Local& rng) {
  const int known = boardCount(hand.street);
  Combos::CardSet dead;
  dead.add(a);
  dead.add(b);
  for (int i = 0; i < known; ++i) dead.add(hand.board[static_cast<size_t>(i)]);
  const HandKey boardKey = HandRanking::handKey(hand.board.data(), known);
  double wins = 0;
  constexpr int TRIALS = 48;
  for (int t = 0; t < TRIALS; ++t) {
    Combos::CardSet taken = dead;
    auto draw = [&] {
      for (;;) {
        const int c = Deck::deck0[static_cast<size_t>(rng.uniform() * 52)];
        if (!taken.has(c)) {
          taken.add(c);
          return c;
        }
      }
    };
    const int o1 = draw(), o2 = draw();
    HandKey full = boardKey;
    for (int n = known; n < 5; ++n) full += HandRanking::cardKey(draw());
    const int mine = HandRanking::evaluate7(full + HandRanking::cardKey(a) + HandRanking::cardKey(b));
    const int theirs = HandRanking::evaluate7(full + HandRanking::cardKey(o1) + HandRanking::cardKey(o2));
    wins += mine > theirs ? 1 : mine == theirs ? 0.5 : 0;
  }
  return wins / TRIALS;
}

// The classic level's policy for a hand: its weights, masked as the table
// masks them, read as shares (the draws it makes are put back).
Dist classicPolicy(const HandState& hand, int seat, int a, int b, Local& rng) {
  Dist d;
  const Bits saved = Bits::Singleton();
  const auto s = static_cast<size_t>(seat);
  const int requiredCall = std::min(hand.callLevel - hand.bets[s], hand.stacks[s]);
  const double chance = chanceAgainstOne(a, b, hand, rng);
  if (hand.street == HandState::PRE_FLOP && StateBot::chartsEnabled(false) && hand.pot * 2 == 3 * hand.bigBlind) {
    const double p = Charts::actionPercent(StateBot::chartIndex(hand, seat), a, b);
    d.passive = p;
    d.fold = 1 - p;
    Bits::Singleton() = saved;
    return d;
  }
  RulesBot::Weights w = hand.street > HandState::PRE_FLOP
                            ? RulesBot::determineActionsPostflop(hand.street, chance, requiredCall, hand.pot)
                            : RulesBot::determineActionsPreflop(chance, requiredCall, hand.pot, hand.numInHand(),
                                                                hand.playersWhenRaised);
  double target = 0;
  BotChoice::choose(hand, seat, w, target);
  Bits::Singleton() = saved;
  double total = 0;
  for (double x : w) total += x > 0 ? x : 0;
  if (!(total > 0)) {
    d.fold = 1;
  } else {
    d.passive = std::max(w[1], 0.0) / total;
    for (size_t i = 2; i < w.size(); ++i) d.raise += std::max(w[i], 0.0) / total;
    d.fold = 1 - d.passive - d.raise;
  }
  if (hand.owed(seat) <= 0) {
    d.passive += d.fold;
    d.fold = 0;
  }
  return d;
}

Dist expertPolicy(ExpertBot& bot, const HandState& hand, int seat, int a, int b) {
  const ExpertBot::Policy p = bot.policy(hand, SeatView{seat, {a, b}, false});
  Dist d;
  d.fold = p.probabilityOf(Action::Kind::Fold);
  d.raise = p.probabilityOf(Action::Kind::Raise);
  d.passive = p.probabilityOf(Action::Kind::Call) + p.probabilityOf(Action::Kind::Check);
  const double total = d.fold + d.raise + d.passive;
  if (total > 0) {
    d.fold /= total;
    d.raise /= total;
    d.passive /= total;
  }
  return d;
}

class Exploiter {
 public:
  Exploiter(int level, SelfPlay*& play) : level_(level), play_(&play), rng_(12345) {}

  void newHand() {
    for (auto& r : ranges_) r.fill(1.0f);
  }

  // An opponent's decision: its range keeps each hand by the share of that
  // kind of action the level's policy gives it.
  void botDecided(const HandState& before, const SeatView& me, const Action& chosen) {
    auto& range = ranges_[static_cast<size_t>(me.seat)];
    const bool passive = chosen.kind == Action::Kind::Call || chosen.kind == Action::Kind::Check;
    if (chosen.kind == Action::Kind::Fold) return;
    const Combos::CardSet dead = deadCards(before);
    const auto& all = Combos::all();
    std::unique_ptr<ExpertBot> copy;
    if (level_ == BotLevels::EXPERT) {
      copy = std::make_unique<ExpertBot>((*play_)->expert().whatIf());
      copy->setTrials(16);
    }
    const float mean = meanWeight(range, dead);
    for (int c = 0; c < Combos::COUNT; ++c) {
      auto& w = range[static_cast<size_t>(c)];
      const auto& h = all[static_cast<size_t>(c)];
      if (dead.has(h.a) || dead.has(h.b)) {
        w = 0;
        continue;
      }
      // Hands the range has all but lost stay as they are: too light to matter.
      if (w < 0.01f * mean) continue;
      const Dist d = policyOf(copy.get(), before, me.seat, h.a, h.b);
      w *= static_cast<float>(std::max(0.01, passive ? d.passive : d.raise));
    }
  }

  SeatMove decide(const HandState& hand, const SeatView& me) {
    const int seat = me.seat;
    const int owed = std::min(hand.owed(seat), hand.stacks[static_cast<size_t>(seat)]);
    const int bb = std::max(hand.bigBlind, 1);
    if (hand.street == HandState::PRE_FLOP) {
      if (owed == 0) return SeatMove::call();
      if (owed <= 4 * bb && chanceAgainstOne(me.cards[0], me.cards[1], hand, rng_) > 0.5) return SeatMove::call();
      return SeatMove::fold();
    }
    std::vector<int> opponents;
    for (int o = 0; o < HandState::SEATS; ++o) {
      if (o != seat && hand.live(o)) opponents.push_back(o);
    }
    // Check or call: the chance against the ranges as they are.
    const double pot = hand.pot;
    const double equity = equityAgainst(hand, me, opponents, nullptr);
    const double callValue = equity * (pot + owed) - owed;
    double best = owed > 0 ? std::max(0.0, callValue) : callValue;
    SeatMove choice = owed > 0 && callValue < 0 ? SeatMove::fold() : SeatMove::call();
    const RaiseOptions o = hand.raiseOptions(seat);
    if (!o.open) return choice;
    const double sizes[3] = {0.5, 1.0, -1};
    for (double size : sizes) {
      const SeatMove m = size < 0 ? SeatMove::allIn(hand, seat) : SeatMove::raise(hand, seat, size * (pot + owed));
      if (m.kind != SeatMove::Raise) continue;
      const Action a = m.action(hand, seat);
      HandState after = hand;
      if (!after.apply(a).ok()) continue;
      const int put = after.bets[static_cast<size_t>(seat)] - hand.bets[static_cast<size_t>(seat)];
      // Each opponent's folds, and the ranges that call.
      double allFold = 1;
      std::array<std::array<float, Combos::COUNT>, 6> calling = ranges_;
      for (int opp : opponents) {
        after.toAct = opp;
        double kept = 0, total = 0;
        foldsOf(after, opp, calling[static_cast<size_t>(opp)], kept, total);
        allFold *= total > 0 ? 1 - kept / total : 0;
      }
      const double eq = equityAgainst(hand, me, opponents, &calling);
      // The callers put in what the bet asks of them (at most their stacks).
      double called = 0;
      for (int opp : opponents) {
        called += std::min(after.callLevel - after.bets[static_cast<size_t>(opp)], after.stacks[static_cast<size_t>(opp)]);
      }
      const double value = allFold * pot + (1 - allFold) * (eq * (pot + put + called / std::max<size_t>(1, opponents.size())) - put);
      if (value > best) {
        best = value;
        choice = m;
      }
    }
    return choice;
  }

 private:
  Combos::CardSet deadCards(const HandState& hand) const {
    Combos::CardSet dead;
    for (int i = 0; i < boardCount(hand.street); ++i) dead.add(hand.board[static_cast<size_t>(i)]);
    return dead;
  }
  static float meanWeight(const std::array<float, Combos::COUNT>& r, const Combos::CardSet& dead) {
    double sum = 0;
    int n = 0;
    for (int c = 0; c < Combos::COUNT; ++c) {
      const auto& h = Combos::all()[static_cast<size_t>(c)];
      if (dead.has(h.a) || dead.has(h.b)) continue;
      sum += r[static_cast<size_t>(c)];
      ++n;
    }
    return n > 0 ? static_cast<float>(sum / n) : 0.0f;
  }

  Dist policyOf(ExpertBot* copy, const HandState& hand, int seat, int a, int b) {
    return copy != nullptr ? expertPolicy(*copy, hand, seat, a, b) : classicPolicy(hand, seat, a, b, rng_);
  }

  // The range of opp facing the bet in `after`: kept is the weight that does
  // not fold, and range becomes the calling range.
  void foldsOf(const HandState& after, int opp, std::array<float, Combos::COUNT>& range, double& kept, double& total) {
    std::unique_ptr<ExpertBot> copy;
    if (level_ == BotLevels::EXPERT) {
      copy = std::make_unique<ExpertBot>((*play_)->expert().whatIf());
      copy->setTrials(16);
      const auto& last = after.history.back();
      copy->seatActing(after, last.seat, 2, last.to - after.callLevel);
    }
    const Combos::CardSet dead = deadCards(after);
    const float mean = meanWeight(range, dead);
    const auto& all = Combos::all();
    for (int c = 0; c < Combos::COUNT; ++c) {
      auto& w = range[static_cast<size_t>(c)];
      const auto& h = all[static_cast<size_t>(c)];
      if (dead.has(h.a) || dead.has(h.b) || w <= 0) continue;
      total += w;
      if (w < 0.01f * mean) continue;
      const Dist d = policyOf(copy.get(), after, opp, h.a, h.b);
      w *= static_cast<float>(1 - d.fold);
      kept += w;
    }
  }

  double equityAgainst(const HandState& hand, const SeatView& me, const std::vector<int>& opponents,
                       const std::array<std::array<float, Combos::COUNT>, 6>* ranges) {
    const auto& use = ranges != nullptr ? *ranges : ranges_;
    const int known = boardCount(hand.street);
    Combos::CardSet dead = deadCards(hand);
    dead.add(me.cards[0]);
    dead.add(me.cards[1]);
    const auto& all = Combos::all();
    std::vector<std::array<float, Combos::COUNT>> cum(opponents.size());
    for (size_t i = 0; i < opponents.size(); ++i) {
      float acc = 0;
      for (int c = 0; c < Combos::COUNT; ++c) {
        const auto& h = all[static_cast<size_t>(c)];
        if (!dead.has(h.a) && !dead.has(h.b)) acc += use[static_cast<size_t>(opponents[i])][static_cast<size_t>(c)];
        cum[i][static_cast<size_t>(c)] = acc;
      }
      if (!(acc > 0)) return 1.0;
    }
    const HandKey boardKey = HandRanking::handKey(hand.board.data(), known);
    double wins = 0;
    int done = 0;
    for (int t = 0; t < 300; ++t) {
      Combos::CardSet taken = dead;
      std::array<std::array<int, 2>, 5> opp{};
      bool ok = true;
      for (size_t i = 0; i < opponents.size() && ok; ++i) {
        ok = false;
        for (int tries = 0; tries < 10 && !ok; ++tries) {
          const float x = static_cast<float>(rng_.uniform()) * cum[i][Combos::COUNT - 1];
          const int c = std::min(static_cast<int>(std::upper_bound(cum[i].begin(), cum[i].end(), x) - cum[i].begin()), Combos::COUNT - 1);
          const auto& h = all[static_cast<size_t>(c)];
          if (taken.has(h.a) || taken.has(h.b)) continue;
          taken.add(h.a);
          taken.add(h.b);
          opp[i] = {h.a, h.b};
          ok = true;
        }
      }
      if (!ok) continue;
      HandKey full = boardKey;
      for (int n = known; n < 5;) {
        const int c = Deck::deck0[static_cast<size_t>(rng_.uniform() * 52)];
        if (taken.has(c)) continue;
        taken.add(c);
        full += HandRanking::cardKey(c);
        ++n;
      }
      const int mine = HandRanking::evaluate7(full + HandRanking::cardKey(me.cards[0]) + HandRanking::cardKey(me.cards[1]));
      double share = 1;
      int ties = 0;
      for (size_t i = 0; i < opponents.size() && share > 0; ++i) {
        const int theirs = HandRanking::evaluate7(full + HandRanking::cardKey(opp[i][0]) + HandRanking::cardKey(opp[i][1]));
        if (theirs > mine) share = 0;
        if (theirs == mine) ++ties;
      }
      if (share > 0 && ties > 0) share = 1.0 / (ties + 1);
      wins += share;
      ++done;
    }
    return done > 0 ? wins / done : 0.5;
  }

  int level_;
  SelfPlay** play_;
  Local rng_;
  std::array<std::array<float, Combos::COUNT>, 6> ranges_{};
};

int runLbr(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    int64_t v = 0;
    if (a == "--bots" && i + 1 < args.size() && BotLevels::find(std::string_view(args[i + 1])) != nullptr &&
        SelfPlay::seats(BotLevels::find(std::string_view(args[i + 1]))->id)) {
      o.level = BotLevels::find(std::string_view(args[++i]))->id;
    } else if (a == "--opponents") {
      if (!optionNumber(args, i, 1, 5, v) || (v != 1 && v != 5)) return usageError("lbr", "--opponents wants 1 or 5");
      o.opponents = static_cast<int>(v);
    } else if (a == "--hands") {
      if (!optionNumber(args, i, 1, 100000000, v)) return usageError("lbr", "--hands wants a count");
      o.hands = v;
    } else if (a == "--seeds") {
      if (!optionNumber(args, i, 1, 64, v)) return usageError("lbr", "--seeds wants 1 to 64");
      o.seeds = static_cast<int>(v);
    } else if (a == "--seed") {
      if (!optionNumber(args, i, INT64_MIN, INT64_MAX, v)) return usageError("lbr", "--seed wants a number");
      o.seed = v;
    } else if (a == "--batch") {
      if (!optionNumber(args, i, 10, 1000000, v)) return usageError("lbr", "--batch wants 10 or more hands");
      o.batch = v;
    } else {
      return usageError("lbr", "unknown option '" + a + "'");
    }
  }
  if (BotLevels::played(o.level) != o.level) {
    std::fprintf(stderr, "pokertool lbr: %s\n", ExpertData::status().c_str());
    return 1;
  }
  std::vector<double> batches;
  long played = 0;
  const long perSeed = (o.hands + o.seeds - 1) / o.seeds;
  for (int k = 0; k < o.seeds; ++k) {
    SelfPlay* current = nullptr;
    Exploiter lbr(o.level, current);
    SelfPlay::Options options;
    options.seed = o.seed + 7919 * k;
    options.opponents = o.opponents;
    options.players.fill(SelfPlay::forLevel(o.level));
    options.players[0] = SelfPlay::Player::Outside;
    options.outside = [&](const HandState& h, const SeatView& me) { return lbr.decide(h, me); };
    options.botDecided = [&](const HandState& h, const SeatView& me, const Action& a) { lbr.botDecided(h, me, a); };
    SelfPlay play(options);
    current = &play;
    auto startNet = play.net();
    long inBatch = 0;
    for (long h = 0; h < perSeed; ++h) {
      lbr.newHand();
      if (!play.playHand()) {
        std::fprintf(stderr, "pokertool lbr: invariant broken: %s\n", play.why().c_str());
        return 1;
      }
      if (++inBatch == o.batch) {
        const auto net = play.net();
        batches.push_back(100.0 * static_cast<double>(net[0] - startNet[0]) / o.batch / Game::shared().bigBlind0);
        startNet = net;
        inBatch = 0;
      }
      ++played;
    }
  }
  double mean = 0, var = 0;
  for (double b : batches) mean += b;
  mean /= batches.empty() ? 1 : static_cast<double>(batches.size());
  for (double b : batches) var += (b - mean) * (b - mean);
  const double n = static_cast<double>(batches.size());
  const double half = n > 1 ? 1.96 * std::sqrt(var / (n - 1) / n) : 0;
  std::printf("lbr        vs %-7s %-10s %8ld hands %2d seeds  lbr %+8.2f bb/100  [%+8.2f, %+8.2f]\n",
              BotLevels::find(o.level)->name, o.opponents == 1 ? "heads-up" : "six-handed", played, o.seeds, mean,
              mean - half, mean + half);
  return 0;
}

const Registrar registrar(
    {"lbr", "[--bots classic|expert] [--opponents 1|5] [--hands N] [--seeds K] [--seed S] [--batch B]",
     "a local best response in the hero's seat against a level of the computer opponents: it reads each "
     "opponent's range through the level's own policy, and at each decision after the flop takes the action of "
     "best value against those ranges assuming the opponents then only check and call (fold, check or call, a bet "
     "or raise of half the pot, the pot or all in); before the flop it calls small raises with a better than even "
     "hand. Prints its big blinds per 100 hands with a 95% interval by batch means",
     &runLbr});

}  // namespace
}  // namespace lumi::tool
