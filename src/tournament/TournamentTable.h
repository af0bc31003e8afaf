#pragma once
// The hero's tournament table as the hand engine sees it: blinds and antes
// from the schedule, the simulated tables at every hand start, the stacks
// reported back, table changes and the end of the tournament.
#include "engine/TableHooks.h"

namespace lumi {

class TournamentTable : public TournamentLink {
 public:
  static TournamentTable& instance();

  int smallBlind() const override;
  int bigBlind() const override;
  int antes() const override;
  bool blindsShouldIncrease() override;
  void increaseBlindsLevel() override;
  void simulateOffTableOpponents() override;
  void updateStacks(const Game& game) override;
  void updateStats() override;
  int numAlive() const override;
  int numRemaining() const override;
  bool shouldShowAd() override;
  bool shouldJoinNewTableWithoutAd(int opponentsWithChips) override;
  void markOver() override;
  void adSeen() override;
  void joinNewTable() override;
  void tableClosed() override;
  int number() const override;
  int level() const override;
  int64_t historyId() const override;
  int64_t buyIn() const override;
  int tableNumber() const override;
};

}  // namespace lumi
