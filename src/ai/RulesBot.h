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

  // One hand's thresholds (the usual set until init() picks), and whether
  // the diagnostic lines stay quiet: the running session's.
  struct Params {
    std::array<double, 7> preflopCutoffs{0, 0, 0.46, 0.50, 0.54, 0.57, 0.60};
    double preflopCall70Gap = 0.05, preflopCallBigPercent = 0.50, preflopCallHugePercent = 0.75, preflopReraiseGap = 0.27;
    double postflopCat1_Call20 = 0.82, postflopCat1_Call33 = 0.76, postflopCat1_Call50 = 0.83, postflopCat1_Call66 = 0.91;
    double postflopCat2_Call20 = 0.58, postflopCat2_Call33 = 0.63, postflopCat2_Call50 = 0.77, postflopCat2_Call66 = 0.71;
    double postflopCat3 = 0.40;
    double cat1SlowPlayPercent = 0.14;
    bool noPrint = false;
  };
  static Params& params();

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
