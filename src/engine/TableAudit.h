#pragma once
// Invariants of a running table, checked from outside the engine: every
// action by the seat whose turn it is, with chips it has and a legal size,
// and no chip created or lost. Used by the headless simulation and the tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "engine/OpponentBot.h"

namespace lumi {

class TableAudit {
 public:
  // The state an action starts from, to judge the action by.
  struct Before {
    int seat, stack, callLevel, lastRaise, biggestOther, investmentInStage;
  };
  static Before snapshot(const Game& game, int seat);
  // "" when the action that followed snapshot was legal, else why not.
  static std::string checkAction(const Game& game, const Before& before);
  // "" when stacks, bets and the unpaid odd chips add up to the table's total.
  static std::string checkChips(const Game& game);

  std::vector<std::string> faults;
  void fault(const std::string& what) {
    if (faults.size() < 20) faults.push_back(what);
  }
};

// Wraps a bot and audits each of its actions.
class AuditingBot : public OpponentBot {
 public:
  AuditingBot(std::unique_ptr<OpponentBot> inner, TableAudit& audit) : inner_(std::move(inner)), audit_(&audit) {}
  void handStarting(Game& game) override { inner_->handStarting(game); }
  void takeTurn(Game& game, int seat) override;

 private:
  std::unique_ptr<OpponentBot> inner_;
  TableAudit* audit_;
};

}  // namespace lumi
