#pragma once
// The rewards of a league's first five places and the end-of-league step:
// pay the reward once, move the title by the last rank, ask for a new league.
#include <array>
#include <cstdint>
#include <string>

namespace lumi {

// What the screen does once a league's reward is paid (the bankroll label's
// pulse): provided to the session by the lobby's start-up; none: nothing.
class LeagueRewardPaid {
 public:
  virtual ~LeagueRewardPaid() = default;
  virtual void rewardPaid() = 0;
};

class LeagueSummary {
 public:
  static const std::array<int, 19> rewards;
  // From the moment the league-ended screen shows until the end step has run.
  static bool& leagueHasEnded();

  static int Reward(const std::string& league, int place);
  // The end-of-league step; does nothing unless leagueHasEnded.
  static void LeagueHasPossiblyEnded0();
};

}  // namespace lumi
