#pragma once
// The computer opponents' decision. The engine gives a seat its turn through
// takeTurn, which must end in one of Game's resolutions (takeAction, the
// state bot's, or requestAction): they turn the choice into an Action and
// apply it through Game::act, which queues the next turn. The game's opponents are
// ai/BotTurn; FixedVectorBot plays one score vector, for headless runs and tests.
#include <array>

namespace lumi {

class Game;

class OpponentBot {
 public:
  virtual ~OpponentBot() = default;
  // Start of every hand (the rules bot refreshes its parameters here, and
  // the remembered ranges go back to none).
  virtual void handStarting(Game& /*game*/) {}
  virtual void takeTurn(Game& game, int seat) = 0;
  // Every seat's action (the hero's too) as it is asked for, before the
  // table applies it: kind 0 fold, 1 call or check, 2 raise, 3 all in, with
  // the increment over the call level asked for. A bot that reads its
  // opponents learns from it.
  virtual void seatActing(const Game& /*game*/, int /*seat*/, int /*kind*/, int /*raiseBy*/) {}
};

class FixedVectorBot : public OpponentBot {
 public:
  using Scores = std::array<double, 7>;
  // Mostly calls, sometimes raises; folds only when nothing else is allowed.
  static constexpr Scores DEFAULT_SCORES = {0, 10, 2, 1, 1, 0.5, 0.1};

  explicit FixedVectorBot(Scores scores = DEFAULT_SCORES) : scores_(scores) {}
  void takeTurn(Game& game, int seat) override;
  const Scores& scores() const { return scores_; }

 private:
  Scores scores_;
};

}  // namespace lumi
