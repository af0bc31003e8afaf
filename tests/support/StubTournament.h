#pragma once
// A tournament that a table can belong to in tests: fixed blinds and antes
// (set them as a test needs), and a count of what the table told it.
#include "engine/TableHooks.h"

namespace lumi::test {

class StubTournament : public TournamentLink {
 public:
  int small = 10, big = 20, ante = 0;
  int alive = 40, remaining = 40;
  // The level rises at every hand start while set.
  bool due = false;
  int levelsRaised = 0, simulations = 0, stackReports = 0, statReports = 0, overs = 0, tablesJoined = 0,
      closings = 0;

  int smallBlind() const override { return small; }
  int bigBlind() const override { return big; }
  int antes() const override { return ante; }
  bool blindsShouldIncrease() override { return due; }
  void increaseBlindsLevel() override { ++levelsRaised; }
  void simulateOffTableOpponents() override { ++simulations; }
  void updateStacks(const Game&) override { ++stackReports; }
  void updateStats() override { ++statReports; }
  int numAlive() const override { return alive; }
  int numRemaining() const override { return remaining; }
  bool shouldShowAd() override { return false; }
  bool shouldJoinNewTableWithoutAd(int) override { return false; }
  void markOver() override { ++overs; }
  void adSeen() override {}
  void joinNewTable() override { ++tablesJoined; }
  void tableClosed() override { ++closings; }
};

}  // namespace lumi::test
