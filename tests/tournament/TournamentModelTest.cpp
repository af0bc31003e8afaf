// The field, its standings and its two files: the byte layout, what short,
// damaged and missing files do, entering and resuming.
#include "TournamentFixture.h"
#include <set>

#include "platform/Prefs.h"
#include "platform/Session.h"

namespace lumi::test {
namespace {

TEST_F(TournamentTest, AFreshFieldStandsLevelWithTheHero) {
  Tournament::createTournament(1);
  ASSERT_EQ(Tournament::opponentStacks().size(), 99u);
  for (int s : Tournament::opponentStacks()) EXPECT_EQ(s, 1000);
  EXPECT_EQ(Tournament::playerStack(), 1000);
  // Ties count as ahead of the hero, so 99 opponents level with her put her at 99 + 1 = 100, last
  // in a fresh field.
  EXPECT_EQ(Tournament::rank(), 100);
  EXPECT_EQ(Tournament::numAlive(), 100);
  EXPECT_EQ(Tournament::averageStack(), 1000);
  // The default of -1 differs from the expected value, so a key that was never written fails here
  // instead of passing by chance.
  EXPECT_EQ(prefs->GetInt("activeTournamentNum", -1), 1);
  EXPECT_EQ(prefs->GetInt("blindLevel", 0), 1);
  EXPECT_EQ(Tournament::numRemaining(), 100);
  // Five different opponents sit with the hero.
  std::set<int> seated(Tournament::opponentsAtTheTable().begin(), Tournament::opponentsAtTheTable().end());
  // The set collapses duplicates, so a size of five proves five different values. One empty seat
  // would still count as a value of its own, hence the separate check for the marker.
  EXPECT_EQ(seated.size(), 5u);
  EXPECT_EQ(seated.count(Tournament::NO_OPPONENT_AT_TABLE), 0u);
}

TEST_F(TournamentTest, ARepeatedCharacterIsNumberedInDrawingOrder) {
  // Each draw returns character 4, which forces a name collision for all 49 opponents.
  useRoster([](int) { return 4; });
  Tournament::addOpponents(0);
  ASSERT_EQ(Tournament::opponentNames().size(), 49u);
  EXPECT_EQ(Tournament::opponentNames()[0], "Char4");
  // The ordinal is appended with no separator and the first holder keeps the bare name: the second
  // draw is "Char4" + "2", the 49th "Char4" + "49".
  EXPECT_EQ(Tournament::opponentNames()[1], "Char42");
  EXPECT_EQ(Tournament::opponentNames()[2], "Char43");
  EXPECT_EQ(Tournament::opponentNames()[48], "Char449");
}

TEST_F(TournamentTest, FilesHaveTheirByteLayout) {
  Tournament::createTournament(0);
  // Three different bytes, so a swapped byte order would show in the file.
  Tournament::playerStack() = 0x012345;
  Tournament::opponentStacks()[0] = 700;
  // A stack below zero is stored as zero, and saving also corrects it in memory, as the check
  // after the file comparison shows.
  Tournament::opponentStacks()[48] = -30;
  // In UTF-8 the last letter takes two bytes, so this name fails if its length prefix counts
  // characters instead of bytes.
  Tournament::opponentNames()[1] = "Zoë";
  Tournament::opponentBotIndicies()[1] = 199;
  Tournament::opponentsAtTheTable() = {7, Tournament::NO_OPPONENT_AT_TABLE, 1, 2, 3};
  Tournament::saveStacks();
  Tournament::saveOpponents();

  const Bytes stacks = file(Tournament::stacksPath());
  // Three bytes per stack, the hero first and then 49 opponents: 3 * 50 = 150. Opponent k starts
  // at 3 + 3 * k, so the last one begins at 147.
  ASSERT_EQ(stacks.size(), 150u);
  EXPECT_EQ((Bytes{stacks[0], stacks[1], stacks[2]}), (Bytes{0x01, 0x23, 0x45}));
  EXPECT_EQ((Bytes{stacks[3], stacks[4], stacks[5]}), (Bytes{0x00, 0x02, 0xBC}));
  EXPECT_EQ((Bytes{stacks[147], stacks[148], stacks[149]}), (Bytes{0, 0, 0}));
  EXPECT_EQ(Tournament::opponentStacks()[48], 0);

  const Bytes opp = file(Tournament::opponentsPath());
  EXPECT_EQ(opp[1], 199);
  // The names start after one bot index byte per opponent. Each name is a three-byte length, high
  // byte first, followed by that many bytes, so they can be found only by walking from the first.
  size_t at = 49;
  std::vector<std::string> names;
  for (int k = 0; k < 49; ++k) {
    const size_t n = (size_t{opp[at]} << 16) | (size_t{opp[at + 1]} << 8) | opp[at + 2];
    names.emplace_back(opp.begin() + static_cast<long>(at + 3), opp.begin() + static_cast<long>(at + 3 + n));
    at += 3 + n;
  }
  EXPECT_EQ(names[1], "Zoë");
  EXPECT_EQ(names[0], Tournament::opponentNames()[0]);
  // What follows the names is five seats of four bytes each, high byte first. An empty seat is
  // stored as its marker value, 0x0001869F.
  ASSERT_EQ(opp.size(), at + 20);
  EXPECT_EQ((Bytes(opp.begin() + static_cast<long>(at), opp.begin() + static_cast<long>(at) + 8)),
            (Bytes{0, 0, 0, 7, 0, 1, 0x86, 0x9F}));

  // Read back into a cleared field.
  field(0, {});
  // Zeroed so that the seats compared below can come only from the file.
  Tournament::opponentsAtTheTable().fill(0);
  Tournament::loadOpponents();
  Tournament::loadStacks();
  EXPECT_EQ(Tournament::playerStack(), 0x012345);
  EXPECT_EQ(Tournament::opponentStacks()[0], 700);
  EXPECT_EQ(Tournament::opponentStacks()[48], 0);
  EXPECT_EQ(Tournament::opponentNames()[1], "Zoë");
  EXPECT_EQ(Tournament::opponentBotIndicies()[1], 199);
  EXPECT_EQ(Tournament::opponentsAtTheTable(),
            (std::array<int, 5>{7, Tournament::NO_OPPONENT_AT_TABLE, 1, 2, 3}));
}

TEST_F(TournamentTest, MissingFilesLeaveTheStateAsItWas) {
  Tournament::createTournament(0);
  Tournament::opponentStacks()[3] = 1234;
  FileUtil0::Delete(Tournament::stacksPath());
  FileUtil0::Delete(Tournament::opponentsPath());
  // Plain auto makes copies, not references, so the comparisons below are with the state from
  // before the loads.
  const auto seats = Tournament::opponentsAtTheTable();
  const auto names = Tournament::opponentNames();
  Tournament::loadStacks();
  Tournament::loadOpponents();
  EXPECT_EQ(Tournament::opponentStacks()[3], 1234);
  EXPECT_EQ(Tournament::opponentsAtTheTable(), seats);
  EXPECT_EQ(Tournament::opponentNames(), names);
}

TEST_F(TournamentTest, ShortAndDamagedFilesReadAsEliminatedAndSayWhat) {
  Tournament::createTournament(0);
  LogCapture log;
  // Stacks: the hero, two opponents, one of them impossible, and a torn third.
  write(Tournament::stacksPath(), {0, 3, 0xE8, 0, 1, 0xF4, 0xFF, 0xFF, 0xFF, 0x00, 0x10});
  Tournament::loadStacks();
  EXPECT_EQ(Tournament::playerStack(), 1000);
  ASSERT_EQ(Tournament::opponentStacks().size(), 49u);
  EXPECT_EQ(Tournament::opponentStacks()[0], 500);
  EXPECT_EQ(Tournament::opponentStacks()[1], 0);
  // The missing low byte of the torn stack reads as zero: 00 10 becomes 0x001000, or 4096.
  // Opponents past the end of the file get zero.
  EXPECT_EQ(Tournament::opponentStacks()[2], 0x1000);
  for (size_t k = 3; k < 49; ++k) EXPECT_EQ(Tournament::opponentStacks()[k], 0) << k;
  EXPECT_TRUE(log.contains("11 bytes, not 150"));
  EXPECT_TRUE(log.contains("1 impossible stacks"));

  // Opponents: a name whose length runs past the end.
  Bytes opp(49, 2);
  // The second name claims 0x7FFFFF bytes where one is left. Names are empty from there on, while
  // the bot indices and the first name, read earlier, are kept.
  opp.insert(opp.end(), {0, 0, 2, 'A', 'b', 0x7F, 0xFF, 0xFF, 'C'});
  write(Tournament::opponentsPath(), opp);
  Tournament::loadOpponents();
  EXPECT_EQ(Tournament::opponentNames()[0], "Ab");
  EXPECT_EQ(Tournament::opponentNames()[1], "");
  EXPECT_EQ(Tournament::opponentNames()[48], "");
  EXPECT_EQ(Tournament::opponentBotIndicies()[5], 2);
  // The seats lie behind the names, so once a name's length is damaged they cannot be located and
  // are all emptied.
  for (int seat : Tournament::opponentsAtTheTable()) EXPECT_EQ(seat, Tournament::NO_OPPONENT_AT_TABLE);
  EXPECT_TRUE(log.contains("damaged from name 1"));

  // Seats that name nobody, or the same opponent twice, are emptied.
  Bytes seats(49, 0);
  for (int k = 0; k < 49; ++k) seats.insert(seats.end(), {0, 0, 1, 'n'});
  // The seats read 4, 4, 0xFFFFFFFF, 60 and the empty marker. The first 4 stays; the repeat and
  // the two numbers outside 0 to 48 are the three reported, and the marker is not counted.
  seats.insert(seats.end(), {0, 0, 0, 4, 0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 60, 0, 1, 0x86, 0x9F});
  write(Tournament::opponentsPath(), seats);
  Tournament::loadOpponents();
  EXPECT_EQ(Tournament::opponentsAtTheTable(),
            (std::array<int, 5>{4, Tournament::NO_OPPONENT_AT_TABLE, Tournament::NO_OPPONENT_AT_TABLE,
                                Tournament::NO_OPPONENT_AT_TABLE, Tournament::NO_OPPONENT_AT_TABLE}));
  EXPECT_TRUE(log.contains("3 opponents who cannot sit there"));
}

TEST_F(TournamentTest, WithoutARunningTournamentOnlyTheHerosStackIsRead) {
  // The file holds 9 for the hero and 1 for an opponent. With no tournament created, the
  // opponents' part is ignored and the stacks in memory stay 7 and 7.
  write(Tournament::stacksPath(), {0, 0, 9, 0, 0, 1});
  field(5, {7, 7});
  Tournament::loadStacks();
  EXPECT_EQ(Tournament::playerStack(), 9);
  EXPECT_EQ(Tournament::opponentStacks(), (std::vector<int>{7, 7}));
}

TEST_F(TournamentTest, StandingsCountTheHeroAndRankTiesAhead) {
  field(500, {900, 500, 0, 100});
  // The 900 and the equal 500 are both ahead of her, giving 3. Three opponents with chips plus the
  // hero make four alive.
  EXPECT_EQ(Tournament::rank(), 3);
  EXPECT_EQ(Tournament::numAlive(), 4);
  EXPECT_EQ(Tournament::averageStack(), 2000 / 4);
  // Knocked out: numAlive is the place she finished in.
  field(0, {900, 500, 0, 100});
  // The hero is counted even with no chips: three opponents outlast her, so she finished 4th.
  EXPECT_EQ(Tournament::numAlive(), 4);
}

TEST_F(TournamentTest, EnteringPaysTheFeeOnceAndOneTournamentRunsAtATime) {
  FakeLobby lobby;
  lobby.chips = 9999;
  EXPECT_FALSE(Tournament::selectTournament(2, lobby));
  EXPECT_EQ(lobby.alerts, (std::vector<std::string>{Tournament::BANKROLL_TOO_SMALL}));
  EXPECT_FALSE(Tournament::tournamentIsActive());

  lobby.chips = 10000;
  EXPECT_TRUE(Tournament::selectTournament(2, lobby));
  EXPECT_EQ(lobby.chips, 0);
  EXPECT_EQ(Tournament::activeTournamentNum(), 2);
  EXPECT_EQ(lobby.tablesPushed, 1);
  EXPECT_EQ(Game::openingSetup().tournament, &Tournament::link());
  EXPECT_EQ(Game::openingSetup().seats[0].stack, 1000);

  // With no chips left she could not pay for this one either, so the alert shows that the running
  // tournament is checked before the bankroll.
  EXPECT_FALSE(Tournament::selectTournament(3, lobby));
  EXPECT_EQ(lobby.alerts.back(), Tournament::ALREADY_JOINED);
  clock->Advance(2);
  EXPECT_TRUE(Tournament::selectTournament(2, lobby));
  EXPECT_EQ(lobby.chips, 0);
  EXPECT_EQ(lobby.tablesPushed, 2);
}

TEST_F(TournamentTest, TheFreerollIsEnteredByAnAd) {
  FakeLobby lobby;
  EXPECT_FALSE(Tournament::selectTournament(0, lobby));
  EXPECT_EQ(lobby.alerts, (std::vector<std::string>{Tournament::NO_ADS}));
  struct AnAd final : TournamentAds {
    bool adExists() override { return true; }
  };
  Session::Current().provide<TournamentAds>(std::make_unique<AnAd>());
  // False here means that nothing has started yet: the ad is requested from the lobby, and the
  // tournament begins with the separate startFreeroll call.
  EXPECT_FALSE(Tournament::selectTournament(0, lobby));
  EXPECT_EQ(lobby.ads, (std::vector<int>{Tournament::AD_FOR_FREEROLL}));
  EXPECT_FALSE(Tournament::tournamentIsActive());
  EXPECT_TRUE(Tournament::startFreeroll(lobby));
  EXPECT_EQ(Tournament::activeTournamentNum(), 0);
  EXPECT_EQ(lobby.tablesPushed, 1);
}

TEST_F(TournamentTest, ATableWhosePlayersAllWentOutIsFormedAnewBeforeItOpens) {
  FakeLobby lobby;
  lobby.chips = 1000;
  ASSERT_TRUE(Tournament::selectTournament(1, lobby));
  const auto emptied = Tournament::opponentsAtTheTable();
  // All five tablemates go out, which leaves 94 opponents with chips to fill the new table.
  for (int k : emptied) Tournament::opponentStacks()[static_cast<size_t>(k)] = 0;
  clock->Advance(2);
  ASSERT_TRUE(Tournament::selectTournament(1, lobby));
  EXPECT_EQ(lobby.tablesPushed, 2);
  EXPECT_NE(Tournament::opponentsAtTheTable(), emptied);
  for (int seat = 1; seat < 6; ++seat) EXPECT_GT(Game::openingSetup().seats[static_cast<size_t>(seat)].stack, 0);
}

TEST_F(TournamentTest, ATournamentReadBackAlreadyDecidedIsOver) {
  Tournament::createTournament(0);
  EXPECT_FALSE(Tournament::finishIfDecided());
  EXPECT_EQ(prefs->GetInt("tournamentOver", 0), 0);
  // Out of chips, but the table never said so.
  Tournament::playerStack() = 0;
  // The hero's 1000 chips move to an opponent, so the field's total stays at 50000.
  Tournament::opponentStacks()[0] += 1000;
  EXPECT_TRUE(Tournament::finishIfDecided());
  EXPECT_EQ(prefs->GetInt("tournamentOver", 0), 1);
  // The flag is cleared so that the winning case has to set it again by itself.
  prefs->SetInt("tournamentOver", 0);
  // Every chip of the field in front of her.
  field(50000, std::vector<int>(49, 0));
  EXPECT_TRUE(Tournament::finishIfDecided());
  EXPECT_EQ(prefs->GetInt("tournamentOver", 0), 1);
}

TEST_F(TournamentTest, LoadingRestoresTheRunningTournament) {
  Tournament::createTournament(1);
  Tournament::increaseBlindsLevel();
  Tournament::opponentStacks()[10] = 0;
  Tournament::opponentStacks()[11] = 2000;
  // Only the stacks are saved here. The names and seats compared at the end rely on
  // createTournament having written the opponents' file.
  Tournament::saveStacks();
  const auto seats = Tournament::opponentsAtTheTable();
  const auto names = Tournament::opponentNames();
  Session::Current().restart();
  // The restarted session is given the fixture's store again before loading, since the active
  // tournament and the blind level are kept there.
  Prefs::Use(prefs);
  Tournament::loadTournament();
  EXPECT_EQ(Tournament::blindLevel(), 2);
  EXPECT_EQ(Tournament::bigBlind(), 4);
  EXPECT_EQ(Tournament::opponentStacks()[11], 2000);
  // 98 opponents still hold chips, plus the hero.
  EXPECT_EQ(Tournament::numAlive(), 99);
  EXPECT_EQ(Tournament::opponentsAtTheTable(), seats);
  EXPECT_EQ(Tournament::opponentNames(), names);
}

}  // namespace
}  // namespace lumi::test
