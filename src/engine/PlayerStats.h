#pragma once
// A short memory of the hero's pre-flop play (the last 30 hands, kept in the
// data folder's "preflop_actions"), the VPIP and PFR derived from it, and the
// hero's league points.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumi {

class PlayerStats {
 public:
  static constexpr size_t MAX_HANDS = 30;
  static constexpr const char* FILE_NAME = "preflop_actions";

  // Oldest first: one text per hand, "0" check, "1" call, "2" raise.
  static std::vector<std::string> preflopActions;

  static std::string FilePath();
  static void Load();
  static void Save();
  static void UpdateStats(const std::string& preflopActionsForHand);
  static double VPIP();
  static float PFR();
  static bool HasPlayedBefore() { return !preflopActions.empty(); }
  static void AddToLeaguePoints(int64_t chipsWon);

  // The league's points total, as the wallet holds it (the larger of the
  // preferences "UserPoints" and "UserPointsLong", never negative).
  static int64_t currentLeaguePoints();
  // Sends a new total to the league servers; nothing is sent until the
  // league client connects one.
  static std::function<void(int64_t)> sendLeaguePoints;
  // Statistics are written after every hand unless a tool turns this off
  // (so a simulation never overwrites the player's own history).
  static bool persist;
};

}  // namespace lumi
