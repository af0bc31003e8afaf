#pragma once
// A short memory of the hero's pre-flop play (the last 30 hands, kept in the
// data folder's "preflop_actions"), the VPIP and PFR derived from it, and the
// hero's league points.
#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

class PlayerStats {
 public:
  static constexpr size_t MAX_HANDS = 30;
  static constexpr const char* FILE_NAME = "preflop_actions";

  struct State {
    // Oldest first: one text per hand, "0" check, "1" call, "2" raise.
    std::vector<std::string> preflopActions;
    // Statistics are written after every hand unless a tool turns this off
    // (so a simulation never overwrites the player's own history).
    bool persist = true;
  };
  // This session's statistics.
  static State& state();

  static std::string FilePath();
  static void Load();
  static void Save();
  static void UpdateStats(const std::string& preflopActionsForHand);
  static double VPIP();
  static float PFR();
  static bool HasPlayedBefore() { return !state().preflopActions.empty(); }
  static void AddToLeaguePoints(int64_t chipsWon);

  // The league's points total, as the wallet holds it (the larger of the
  // preferences "UserPoints" and "UserPointsLong", never negative).
  static int64_t currentLeaguePoints();
};

// Takes a new league points total to the league servers. The app provides
// one to the session (Session::provide); without one nothing is sent.
class LeaguePointsSender {
 public:
  virtual ~LeaguePointsSender() = default;
  virtual void sendLeaguePoints(int64_t total) = 0;
};

}  // namespace lumi
