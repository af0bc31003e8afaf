#pragma once
// The expert opponents. Each seat's range is a weight over the 1,326 hands,
// updated at every action by how likely that action and its size are for
// each hand under a model of the seat's policy (a typical player's, moved
// by the rates the seat shows; checks and calls cap a range as bets narrow
// it). Its own game is a balanced base: polarised bets with bluffs in
// proportion to the price, a defence of at least the price's share unless
// the read says the bets are honest, never a fold of the top of its range to
// one bet or of the nuts, charts before the flop and push/fold when short.
// Exploits are deviations from that base through the reads, which lean on
// the prior until there is evidence. policy() gives the probabilities of
// every action and size for any hand at the seat now (the tools' exploiter
// asks it); a decision draws one of them from Bits::random.
#include <array>
#include <memory>
#include <string>

#include "ai/BotLevels.h"
#include "ai/ExpertReads.h"
#include "ai/HandRange.h"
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

  // The hero's reads live in memory, shared by every table of a session;
  // without one the bot keeps its own.
  explicit ExpertBot(std::shared_ptr<ExpertMemory> memory = nullptr);

  void handStarting(const HandState& hand) override;
  Action decide(const HandState& hand, const SeatView& me) override;
  void seatActing(const HandState& hand, int seat, int kind, int raiseBy) override;
  // A river bettor's hand shown down against a caller's tells how often its
  // river bets are bluffs (learnt at the next hand's start, when all are shown).
  void handShown(const HandState& hand, int seat, const std::array<int, 2>& cards) override;

  // One action of the policy and its probability.
  struct Choice {
    Action action;
    double p = 0;
  };
  struct Policy {
    static constexpr int MAX = 6;
    std::array<Choice, MAX> choices{};
    int count = 0;
    double equity = 0;  // the hand's chance against the ranges read
    void add(const Action& a, double p);
    double probabilityOf(Action::Kind kind) const;
  };
  // The policy for the hand me.cards at me.seat now. A function of the state
  // and the hand (its simulation is seeded by them): the same question gets
  // the same answer.
  Policy policy(const HandState& hand, const SeatView& me);
  // A draw from policy() (one Bits::random), as a move for a seat the bot
  // advises (the hero's seat of a table playing by itself).
  SeatMove move(const HandState& hand, const SeatView& me);
  // The chance of winning the last decision was made with.
  double lastEquity() const { return lastEquity_; }

  const ExpertSeatReads& stats(int seat) const;
  const HandRange& range(int seat) const { return ranges_[static_cast<size_t>(seat)]; }
  const std::shared_ptr<ExpertMemory>& memory() const { return memory_; }

  // A copy whose reads (the hero's memory too) can be moved by what-if
  // actions without touching this bot's.
  ExpertBot whatIf() const {
    ExpertBot copy(*this);
    copy.memory_ = std::make_shared<ExpertMemory>(*memory_);
    return copy;
  }

  // Trials of a decision's simulation (fewer make the exploiter's questions cheap).
  void setTrials(int trials) { trials_ = trials; }

 private:
  ExpertSeatReads& statsOf(int seat);
  const BoardValues& valuesFor(const HandState& hand);
  void preflop(const HandState& hand, const SeatView& me, Policy& out);
  void pushFold(const HandState& hand, const SeatView& me, double effectiveBigBlinds, Policy& out);
  void postflop(const HandState& hand, const SeatView& me, Policy& out);
  double equityAgainstRanges(const HandState& hand, const SeatView& me, int trials) const;
  // The hand's place in the bot's own range as read (0 worst, 1 best), by a
  // sample of that range.
  double placeInOwnRange(const HandState& hand, const SeatView& me) const;
  // No hand beats it on the board as it is.
  bool unbeaten(const HandState& hand, const SeatView& me) const;

  std::shared_ptr<ExpertMemory> memory_;
  std::array<ExpertSeatReads, 6> seats_{};
  std::array<HandRange, 6> ranges_{};
  BoardValues values_;
  int preflopRaises_ = 0;
  int lastAggressor_ = -1;
  int limpers_ = 0;
  std::array<int, 4> streetBets_{};
  // The last river aggressor and the values of the hands shown down, read
  // when the next hand starts.
  int riverAggressor_ = -1;
  std::array<int, HandState::SEATS> shown_{};
  // The chance each bot seat called the river bet with (negative: no call).
  std::array<double, HandState::SEATS> riverCall_{};
  void learnFromShowdown();
  double lastEquity_ = 0;
  int trials_ = 0;
};

}  // namespace lumi
