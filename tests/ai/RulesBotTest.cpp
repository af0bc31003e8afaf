// The rules bot: its parameters per hand, and its weights at the edges of
// every threshold (all comparisons are strict).
#include <string>

#include "AiFixture.h"
#include "ai/RulesBot.h"
#include "engine/PlayerStats.h"

namespace lumi::test {
namespace {

using W = RulesBot::Weights;

class Rules : public AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    Game::shared().singleton = nullptr;
    Game::shared().bigBlind = 10;
    PlayerStats::state().preflopActions.clear();
    RulesBot::init();
  }
  void TearDown() override {
    AppConfig::ResetToDefaults();
    PlayerStats::state().preflopActions.clear();
    RulesBot::init();
    AiTest::TearDown();
  }
};

TEST_F(Rules, ParametersPerHand) {
  // Every threshold, usual and with newRulesBot = 1.
  struct Parameter {
    const char* name;
    const double* value;
    double usual, newRulesBot;
  };
  const auto& cut = RulesBot::params().preflopCutoffs;
  const Parameter parameters[] = {
      {"preflopCutoffs[0]", &cut[0], 0, 0},
      {"preflopCutoffs[1]", &cut[1], 0, 0},
      {"preflopCutoffs[2]", &cut[2], 0.46, 0.49},
      {"preflopCutoffs[3]", &cut[3], 0.50, 0.51},
      {"preflopCutoffs[4]", &cut[4], 0.54, 0.52},
      {"preflopCutoffs[5]", &cut[5], 0.57, 0.58},
      {"preflopCutoffs[6]", &cut[6], 0.60, 0.69},
      {"preflopCall70Gap", &RulesBot::params().preflopCall70Gap, 0.05, 0.03},
      {"preflopCallBigPercent", &RulesBot::params().preflopCallBigPercent, 0.50, 0.56},
      {"preflopCallHugePercent", &RulesBot::params().preflopCallHugePercent, 0.75, 0.69},
      {"preflopReraiseGap", &RulesBot::params().preflopReraiseGap, 0.27, 0.25},
      {"postflopCat1_Call20", &RulesBot::params().postflopCat1_Call20, 0.82, 0.76},
      {"postflopCat1_Call33", &RulesBot::params().postflopCat1_Call33, 0.76, 0.78},
      {"postflopCat1_Call50", &RulesBot::params().postflopCat1_Call50, 0.83, 0.87},
      {"postflopCat1_Call66", &RulesBot::params().postflopCat1_Call66, 0.91, 0.89},
      {"postflopCat2_Call20", &RulesBot::params().postflopCat2_Call20, 0.58, 0.52},
      {"postflopCat2_Call33", &RulesBot::params().postflopCat2_Call33, 0.63, 0.54},
      {"postflopCat2_Call50", &RulesBot::params().postflopCat2_Call50, 0.77, 0.79},
      {"postflopCat2_Call66", &RulesBot::params().postflopCat2_Call66, 0.71, 0.83},
      {"postflopCat3", &RulesBot::params().postflopCat3, 0.40, 0.32},
      {"cat1SlowPlayPercent", &RulesBot::params().cat1SlowPlayPercent, 0.14, 0.23},
  };
  for (const auto& p : parameters) EXPECT_EQ(*p.value, p.usual) << p.name;
  AppConfig::params().newRulesBot = 1;
  RulesBot::init();
  for (const auto& p : parameters) EXPECT_EQ(*p.value, p.newRulesBot) << p.name;
  // The loosening switches still apply on top of the second set, and only
  // to the four preflop call parameters.
  for (int i = 0; i < 10; ++i) PlayerStats::state().preflopActions.push_back(i == 0 ? "1" : "2");  // PFR 90
  AppConfig::params().adjustToUserPFR = 2;
  AppConfig::params().looserPlay = 2;
  RulesBot::init();
  for (const auto& p : parameters) {
    const std::string name = p.name;
    const bool loosened = name == "preflopCall70Gap" || name == "preflopCallBigPercent" ||
                          name == "preflopCallHugePercent" || name == "preflopReraiseGap";
    EXPECT_NEAR(*p.value, p.newRulesBot - (loosened ? 0.15 : 0), 1e-12) << p.name;
  }
  AppConfig::params().newRulesBot = 2;  // only 1 selects the second set
  AppConfig::params().adjustToUserPFR = AppConfig::params().looserPlay = 0;
  PlayerStats::state().preflopActions.clear();
  RulesBot::init();
  for (const auto& p : parameters) EXPECT_EQ(*p.value, p.usual) << p.name;

  // A user who raises 90% of hands, with both loosening switches at 2.
  for (int i = 0; i < 10; ++i) PlayerStats::state().preflopActions.push_back(i == 0 ? "1" : "2");
  AppConfig::params().adjustToUserPFR = 2;
  RulesBot::init();
  EXPECT_NEAR(RulesBot::params().preflopCall70Gap, 0.05 - 0.1, 1e-12);
  AppConfig::params().looserPlay = 2;
  RulesBot::init();
  EXPECT_NEAR(RulesBot::params().preflopCall70Gap, 0.05 - 0.15, 1e-12);
  EXPECT_NEAR(RulesBot::params().preflopCallBigPercent, 0.50 - 0.15, 1e-12);
  EXPECT_NEAR(RulesBot::params().preflopCallHugePercent, 0.75 - 0.15, 1e-12);
  EXPECT_NEAR(RulesBot::params().preflopReraiseGap, 0.27 - 0.15, 1e-12);
  EXPECT_EQ(RulesBot::params().preflopCutoffs[2], 0.46);  // cutoffs and postflop never move
  EXPECT_EQ(RulesBot::params().postflopCat3, 0.40);
  // Milder steps for milder raisers.
  PlayerStats::state().preflopActions = {"2", "2", "2", "1", "1", "1", "0", "0", "0", "0"};  // 30%: not above 30
  AppConfig::params().looserPlay = 1;
  AppConfig::params().adjustToUserPFR = 1;
  RulesBot::init();
  EXPECT_NEAR(RulesBot::params().preflopReraiseGap, 0.27 - 0.025, 1e-12);
  PlayerStats::state().preflopActions[3] = "2";  // 40%
  RulesBot::init();
  EXPECT_NEAR(RulesBot::params().preflopReraiseGap, 0.27 - 0.035, 1e-12);
}

TEST_F(Rules, PreflopWithoutARaiseToFace) {
  // Six players: raise first in only above 0.60; never just call.
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.61, 10, 15, 6, 0), (W{0, 0, 10, 0, 0, 0, 0}));
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.60, 10, 15, 6, 0), W{});
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.47, 5, 15, 2, 0), (W{0, 0, 10, 0, 0, 0, 0}));
  // A short stack's call is capped at its stack, so it never faces a raise.
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.70, 8, 400, 6, 3), (W{0, 0, 10, 0, 0, 0, 0}));
}

TEST_F(Rules, PreflopAgainstARaise) {
  // Threshold 0.57 + 0.05 for five players at the raise.
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.62, 30, 45, 6, 5), W{});
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.621, 30, 45, 6, 5), (W{0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.90, 30, 45, 6, 5), (W{0, 1, 0, 10, 10, 10, 0.01}));
  // Exactly five big blinds keeps that threshold whatever the ratio.
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.63, 50, 60, 6, 5)[1], 1);
  // Six big blinds: R = 0.8 exactly keeps it, above 0.8 the huge threshold.
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.63, 60, 75, 6, 5)[1], 1);
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.74, 81, 100, 6, 5)[1], 0);
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.751, 81, 100, 6, 5)[1], 1);
  // Between 0.7 and 0.8 the big threshold (0.50).
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.51, 75, 100, 6, 5)[1], 1);
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.50, 75, 100, 6, 5)[1], 0);
}

TEST_F(Rules, PostflopSizeClassesAndCategories) {
  RulesBot::params().cat1SlowPlayPercent = 0;  // never slow-play here
  struct Case {
    int call, pot;
    double cat1, cat2;
  };
  // R exactly at a boundary falls in the class below it.
  const Case cases[] = {{66, 100, 0.83, 0.77}, {67, 100, 0.91, 0.71}, {50, 100, 0.76, 0.63},
                        {33, 100, 0.82, 0.58}, {34, 100, 0.76, 0.63}, {0, 100, 0.82, 0.58}};
  for (const auto& c : cases) {
    const W above1 = RulesBot::determineActionsPostflop(1, c.cat1 + 0.001, c.call, c.pot);
    EXPECT_EQ(above1[3], 10) << c.call;
    EXPECT_EQ(RulesBot::determineActionsPostflop(1, c.cat1, c.call, c.pot)[3], 0) << c.call;
    EXPECT_EQ(RulesBot::determineActionsPostflop(1, c.cat1, c.call, c.pot)[1], 10) << c.call;  // category 2
    EXPECT_EQ(RulesBot::determineActionsPostflop(1, c.cat2, c.call, c.pot)[1], 0) << c.call;
  }
  // Strong: bet half the pot; facing a bet, raise three ways.
  EXPECT_EQ(RulesBot::determineActionsPostflop(1, 0.9, 0, 100), (W{0, 0, 0, 10, 0.01, 0.01, 0.01}));
  EXPECT_EQ(RulesBot::determineActionsPostflop(1, 0.9, 20, 100), (W{0, 0, 0, 10, 10, 10, 0.01}));
  AppConfig::params().largerBetOnTurn = 1;
  AppConfig::params().allInOnRiver = 1;
  EXPECT_EQ(RulesBot::determineActionsPostflop(2, 0.9, 0, 100), (W{0, 0, 0, 0, 10, 0.01, 0.01}));
  EXPECT_EQ(RulesBot::determineActionsPostflop(3, 0.96, 0, 100)[6], 1000);
  EXPECT_EQ(RulesBot::determineActionsPostflop(3, 0.95, 0, 100)[6], 0.01);
  // Weak: call a bet under a tenth of the pot, else fold; bluff when checked to.
  EXPECT_EQ(RulesBot::determineActionsPostflop(1, 0.2, 9, 100), (W{0, 10, 0, 0, 0, 0, 0}));
  EXPECT_EQ(RulesBot::determineActionsPostflop(1, 0.2, 10, 100), W{});
  EXPECT_EQ(RulesBot::determineActionsPostflop(1, 0.41, 0, 100), (W{0, 0, 0, 10, 0, 0, 0}));
  EXPECT_EQ(RulesBot::determineActionsPostflop(1, 0.40, 0, 100), W{});
  // Slow play calls and stops.
  RulesBot::params().cat1SlowPlayPercent = 1;
  EXPECT_EQ(RulesBot::determineActionsPostflop(1, 0.99, 30, 100), (W{0, 1, 0, 0, 0, 0, 0}));
}

TEST_F(Rules, BigBlindOfTheRunningTable) {
  Game::shared().bigBlind = 20;
  // 20 to call is no raise at 10/20, a raise at 5/10.
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.9, 20, 30, 6, 0)[2], 10);
  Game::shared().bigBlind = 10;
  EXPECT_EQ(RulesBot::determineActionsPreflop(0.9, 20, 30, 6, 0)[2], 0);
}

}  // namespace
}  // namespace lumi::test
