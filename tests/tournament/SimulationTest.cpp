// The blind schedule and clock, and the other tables' simulated hands.
#include "TournamentFixture.h"
#include "engine/Bits.h"
#include "platform/Prefs.h"
#include "tournament/SimulatedGame.h"

namespace lumi::test {
namespace {

TEST_F(TournamentTest, TheScheduleRisesWithAntesFromLevelEight) {
  struct Case {
    int level, sb, bb, ante;
  } cases[] = {{1, 1, 2, 0},         {6, 7, 15, 0},          {7, 10, 20, 0},         {8, 12, 25, 2},
               {18, 125, 250, 25},   {29, 1250, 2500, 250},  {49, 80000, 160000, 16000},
               {50, 100000, 200000, 20000}, {77, 100000, 200000, 20000}, {0, 100000, 200000, 20000},
               {-3, 100000, 200000, 20000}};
  for (const Case& c : cases) {
    Tournament::setBlinds(c.level);
    EXPECT_EQ(Tournament::smallBlind(), c.sb) << c.level;
    EXPECT_EQ(Tournament::bigBlind(), c.bb) << c.level;
    EXPECT_EQ(Tournament::antes(), c.ante) << c.level;
    EXPECT_EQ(prefs->GetInt("blindLevel", -99), c.level);
  }
}

TEST_F(TournamentTest, TheClockStopsWhileTheTableOrTheAppIsAway) {
  prefs->SetInt("prefs_blinds", 1);
  Tournament::createTournament(1);
  EXPECT_TRUE(Tournament::tableIsOpened());
  EXPECT_EQ(Tournament::secondsUntilNewBlind(), 900);
  clock->Advance(300);
  Tournament::tableClosed();
  EXPECT_FALSE(Tournament::tableIsOpened());
  EXPECT_EQ(prefs->GetInt("blindsRemaining", 0), 600);
  clock->Advance(3600);
  Tournament::tableOpened();
  EXPECT_EQ(Tournament::secondsUntilNewBlind(), 600);

  // Losing the focus saves the field and stops the clock; coming back
  // reads the files and resumes it.
  clock->Advance(100);
  Tournament::opponentStacks()[0] = 1500;
  Tournament::opponentStacks()[1] = 500;
  Tournament::appFocusChanged(false);
  EXPECT_TRUE(Tournament::appExited());
  EXPECT_EQ(prefs->GetInt("blindsRemaining", 0), 500);
  Tournament::opponentStacks()[0] = 1;
  clock->Advance(5000);
  Tournament::appFocusChanged(true);
  EXPECT_FALSE(Tournament::appExited());
  EXPECT_EQ(Tournament::opponentStacks()[0], 1500);
  EXPECT_EQ(Tournament::secondsUntilNewBlind(), 500);
  EXPECT_FALSE(Tournament::blindsShouldIncrease());
  clock->Advance(501);
  EXPECT_TRUE(Tournament::blindsShouldIncrease());
  Tournament::increaseBlindsLevel();
  EXPECT_EQ(Tournament::blindLevel(), 2);
  EXPECT_EQ(Tournament::secondsUntilNewBlind(), 900);
}

TEST_F(TournamentTest, LevelLengthFollowsTheBlindSpeedOption) {
  for (auto [option, seconds] : {std::pair{0, 600}, {1, 900}, {2, 300}, {3, 0}, {-1, 0}}) {
    prefs->SetInt("prefs_blinds", option);
    prefs->SetInt("blindsRemaining", 0);
    Tournament::tableOpened();
    EXPECT_EQ(Tournament::secondsUntilNewBlind(), seconds) << option;
  }
  // With no time per level, the blinds rise at every hand.
  clock->Advance(1);
  EXPECT_TRUE(Tournament::blindsShouldIncrease());
}

TEST_F(TournamentTest, OnlyCompleteGroupsOfOffTableOpponentsPlay) {
  Tournament::createTournament(0);
  // 11 alive away from the table (5 seated, the rest out).
  std::vector<int> stacks(49, 0);
  for (int k = 0; k < 16; ++k) stacks[static_cast<size_t>(k)] = 1000;
  field(1000, stacks);
  Tournament::opponentsAtTheTable() = {0, 1, 2, 3, 4};
  Tournament::setBlinds(20);
  const int64_t before = Tournament::totalChips();
  const Bits heroTable = Game::random();
  const Bits statics = Bits::Singleton();
  int changed = 0;
  for (int round = 0; round < 30; ++round) {
    const auto was = Tournament::opponentStacks();
    Tournament::simulateOffTableOpponents();
    int now = 0;
    for (size_t k = 0; k < was.size(); ++k) now += was[k] != Tournament::opponentStacks()[k] ? 1 : 0;
    EXPECT_LE(now, 6);
    changed += now;
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Tournament::opponentStacks()[static_cast<size_t>(k)], 1000);
    EXPECT_EQ(Tournament::totalChips(), before);
  }
  EXPECT_GT(changed, 0);
  // The table's generators were not drawn from.
  EXPECT_EQ(Game::random().nextRandom, heroTable.nextRandom);
  EXPECT_EQ(Bits::Singleton().nextRandom, statics.nextRandom);

  // Five away from the table: nobody plays.
  stacks.assign(49, 0);
  for (int k = 0; k < 10; ++k) stacks[static_cast<size_t>(k)] = 1000;
  field(1000, stacks);
  const auto was = Tournament::opponentStacks();
  Tournament::simulateOffTableOpponents();
  EXPECT_EQ(Tournament::opponentStacks(), was);
}

TEST(SimulatedGame, AStreetRaisesOnceAndTheOthersCallOrFold) {
  Bits bits;
  bits.setSeed(5);
  SimulatedGame::Stacks stacks{100, 100, 100, 30, 100, 100};
  SimulatedGame::Flags folded{};
  folded[4] = true;
  SimulatedGame::Stacks put{};
  // Everyone raises given the chance, so seat 0 does; everybody calls,
  // the short seat all in.
  EXPECT_EQ(SimulatedGame::simulateStreet(bits, stacks, folded, put, 50, 20, 1.0, 1.0), 50 * 4 + 30);
  EXPECT_EQ(stacks, (SimulatedGame::Stacks{50, 50, 50, 0, 100, 50}));
  // A raise below the big blind is a full big blind; nobody calls but the
  // seat that is all in, which cannot fold.
  EXPECT_EQ(SimulatedGame::simulateStreet(bits, stacks, folded, put, 5, 20, 1.0, 0.0), 20);
  EXPECT_EQ(folded, (SimulatedGame::Flags{false, true, true, false, true, true}));
  // Nobody raises: nothing is put in and nobody folds.
  SimulatedGame::Flags none{};
  EXPECT_EQ(SimulatedGame::simulateStreet(bits, stacks, none, put, 50, 20, 0.0, 1.0), 0);
  EXPECT_EQ(none, SimulatedGame::Flags{});
}

TEST(SimulatedGame, ChipsAreNeverMadeOrLostAndNoStackGoesNegative) {
  Bits bits;
  bits.setSeed(11);
  Bits sizes;
  sizes.setSeed(12);
  for (int hand = 0; hand < 20000; ++hand) {
    SimulatedGame::Stacks stacks{};
    int64_t sum = 0;
    for (int& s : stacks) {
      // Short stacks that cannot cover the blinds come up often.
      s = 1 + static_cast<int>(sizes.random0() * (sizes.random0() < 0.3 ? 30 : 3000));
      sum += s;
    }
    SimulatedGame::simulate(bits, stacks, 12, 25, 2);
    int64_t after = 0;
    for (int s : stacks) {
      EXPECT_GE(s, 0);
      after += s;
    }
    ASSERT_EQ(after, sum) << hand;
  }
}

TEST(SimulatedGame, AShortBigBlindWhoLosesIsOutNotNegative) {
  for (int seed = 1; seed < 200; ++seed) {
    Bits bits;
    bits.setSeed(seed);
    SimulatedGame::Stacks stacks{1000, 5, 1000, 1000, 1000, 1000};
    SimulatedGame::simulate(bits, stacks, 12, 25, 2);
    EXPECT_GE(stacks[1], 0);
    int64_t sum = 0;
    for (int s : stacks) sum += s;
    EXPECT_EQ(sum, 5005);
    // She can win at most what she matched from each other seat.
    EXPECT_LE(stacks[1], 5 * 6);
  }
}

}  // namespace
}  // namespace lumi::test
