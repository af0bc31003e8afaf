#pragma once
// The expert opponents. Every seat at the table is watched (its opening,
// calling, re-raising, betting and folding rates, with a prior of a typical
// player), and each decision weighs the hands an opponent's actions in this
// hand suggest at those rates: before the flop from the shipped table of
// chances against the top share of hands, after it by a short weighted
// simulation. Thresholds follow the price of the call smoothly, and every
// choice is drawn from a mix (Bits::random), so that neither a size nor a
// line tells the hand and seeded runs repeat.
#include <array>
#include <memory>
#include <string>

#include "ai/BotLevels.h"
#include "ai/SeatMove.h"
#include "engine/OpponentBot.h"

namespace lumi {

class ExpertBot : public OpponentBot {
 public:
  static constexpr int LEVEL_CLASSIC = BotLevels::CLASSIC;
  static constexpr int LEVEL_EXPERT = BotLevels::EXPERT;
  static constexpr const char* LEVEL_PREF = BotLevels::PREF;

  // The level the preferences ask for, and the bot that plays it: the
  // classic BotTurn unless the expert level is asked for and its data is
  // usable (ExpertData::status() says why not).
  static int preferredLevel();
  static std::unique_ptr<OpponentBot> makeForPreferences();
  static std::unique_ptr<OpponentBot> make(int level);

  void handStarting(const HandState& hand) override;
  Action decide(const HandState& hand, const SeatView& me) override;
  void seatActing(const HandState& hand, int seat, int kind, int raiseBy) override;

  // What the seat would do now; draws from Bits::random as the turn does.
  SeatMove move(const HandState& hand, const SeatView& me);
  // The chance of winning the last decision was made with.
  double lastEquity() const { return lastEquity_; }

  // A rate seen at a seat, leaning on a prior until there are observations.
  struct Rate {
    double hits = 0, chances = 0;
    double value(double prior, double weight = 12) const { return (hits + prior * weight) / (chances + weight); }
    void see(bool hit) {
      chances += 1;
      if (hit) hits += 1;
    }
  };
  struct SeatStats {
    Rate open;           // raises when first in
    Rate continueRaise;  // calls or re-raises facing a raise
    Rate reraise;        // re-raises facing a raise
    std::array<Rate, 4> bet{};        // bets into an unbet street
    std::array<Rate, 4> foldToBet{};  // folds facing a bet
    std::array<Rate, 4> raiseBet{};   // raises facing a bet
  };
  const SeatStats& stats(int seat) const { return stats_[static_cast<size_t>(seat)]; }

  // What a seat's actions of this hand say about its hand.
  struct Read {
    double share = 1;  // holds the top share of hands ...
    double cap = 0;    // ... less the top cap it would have raised with
    std::array<double, 4> betRate{};   // bet or raised the street at this rate (0: did not)
    std::array<double, 4> callRate{};  // called a bet of the street at this rate (0: did not)
  };
  const Read& read(int seat) const { return reads_[static_cast<size_t>(seat)]; }

  // A rough place of a made hand among all hands on this board (0 worst to
  // 1 best); board holds count cards (3 to 5).
  static double madeHandPlace(int card1, int card2, const int* board, int count);

 private:
  SeatMove preflop(const HandState& hand, const SeatView& me);
  SeatMove postflop(const HandState& hand, const SeatView& me);
  double postflopEquity(const HandState& hand, const SeatView& me, int trials);

  std::array<SeatStats, 6> stats_{};
  std::array<Read, 6> reads_{};
  int preflopRaises_ = 0;
  int lastAggressor_ = -1;
  int limpers_ = 0;
  std::array<int, 4> streetBets_{};
  double lastEquity_ = 0;
};

}  // namespace lumi
