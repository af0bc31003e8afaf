#pragma once
// Turns a chance of winning and the price of calling into weights over the
// seven betting options of Game::takeAction. Thresholds are fixed tables (a
// second set when newRulesBot is 1), loosened preflop by remote parameters
// and by how often the user raises preflop; refreshed at every hand start.
#include <array>

namespace lumi {

class RulesBot {
 public:
  using Weights = std::array<double, 7>;

  static std::array<double, 7> preflopCutoffs;
  static double preflopCall70Gap, preflopCallBigPercent, preflopCallHugePercent, preflopReraiseGap;
  static double postflopCat1_Call20, postflopCat1_Call33, postflopCat1_Call50, postflopCat1_Call66;
  static double postflopCat2_Call20, postflopCat2_Call33, postflopCat2_Call50, postflopCat2_Call66;
  static double postflopCat3;
  static double cat1SlowPlayPercent;
  static bool noPrint;

  // Parameters for the coming hand, from AppConfig and PlayerStats::PFR.
  static void init();

  // requiredCall is capped at the player's stack; pot is the current pot.
  static Weights determineActionsPreflop(double chanceOfWinning, int requiredCall, int pot, int numRemaining,
                                         int numRemainingWhenRaised);
  static Weights determineActionsPostflop(int stage, double chanceOfWinning, int requiredCall, int pot);

  // The big blind the preflop rules measure raises by: the running table's
  // (its tournament's on a tournament table), else Game::shared().bigBlind.
  static int bigBlind();
};

}  // namespace lumi
