#pragma once
// The rewards of a league's first five places and the end-of-league step:
// pay the reward once, move the title by the last rank, ask for a new league.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace lumi {

class LeagueSummary {
 public:
  static const std::array<int, 19> rewards;
  // From the moment the league-ended screen shows until the end step has run.
  static bool leagueHasEnded;

  // How the reward reaches the bankroll (the lobby's Bankroll.AddChips without
  // an alert, then its counting animation when chips is not 0). Until the
  // lobby sets it the reward stays in "LEAGUE_CHIPS_WON", unpaid.
  static std::function<void(int64_t chips)> payReward;

  static int Reward(const std::string& league, int place);
  // The end-of-league step; does nothing unless leagueHasEnded.
  static void LeagueHasPossiblyEnded0();
};

}  // namespace lumi
