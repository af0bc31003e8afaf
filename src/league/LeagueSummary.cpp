#include "league/LeagueSummary.h"

#include "engine/Wallet.h"
#include "league/LeagueNames.h"
#include "league/LeagueRanking.h"
#include "platform/Prefs.h"
#include "platform/Session.h"

namespace lumi {

const std::array<int, 19> LeagueSummary::rewards = {100,   200,   300,   400,    500,    1000,   2000,    3000,    5000,    7000,
                                                    10000, 15000, 25000, 50000, 75000, 100000, 500000, 1000000, 10000000};
namespace {
struct LeagueSummaryState {
  bool leagueHasEnded = false;
};

LeagueSummaryState& leagueSummaryState() { return Session::Current().state<LeagueSummaryState>(); }
}  // namespace

bool& LeagueSummary::leagueHasEnded() { return leagueSummaryState().leagueHasEnded; }

int LeagueSummary::Reward(const std::string& league, int place) {
  const int step = LeagueNames::IndexOf(league);
  if (step < 0 || place < 1 || place > 5) return 0;
  // The lowest title's reward index is 4; each step up is one more.
  const int index = step + 4 - (place - 1);
  return rewards[static_cast<size_t>(index)];
}

void LeagueSummary::LeagueHasPossiblyEnded0() {
  if (!leagueHasEnded()) return;
  Prefs& prefs = Prefs::Current();
  prefs.SetInt("LEAGUE_END_TIME", 0);
  const int64_t chips = prefs.GetInt("LEAGUE_CHIPS_WON", 0);
  if (chips != 0) {
    // The reward is cleared in the write that pays it, so a kill can
    // neither lose nor repeat it.
    Wallet::Current().credit(ChipReason::LeagueReward, chips, [](Prefs& p) { p.SetInt("LEAGUE_CHIPS_WON", 0); });
    if (LeagueRewardPaid* told = Session::Current().service<LeagueRewardPaid>()) told->rewardPaid();
  }
  prefs.Save();
  const int rank = prefs.GetInt("LAST_RANK", 0);
  if (rank < 6) {
    LeagueNames::MoveUp();
  } else if (rank > 20) {
    LeagueNames::MoveDown();
  }
  LeagueRanking::CreateNewLeague();
  leagueHasEnded() = false;
}

}  // namespace lumi
