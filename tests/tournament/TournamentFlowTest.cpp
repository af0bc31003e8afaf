// Table changes, prizes, the stats bar, the results panels, and whole
// tournaments played headless.
#include <fstream>
#include <set>
#include <sstream>

#include "TournamentFixture.h"
#include "engine/Wallet.h"
#include "engine/HeadlessTable.h"
#include "animation/CustomAnimation.h"
#include "platform/Components.h"
#include "platform/Keys.h"
#include "platform/Prefs.h"
#include "platform/SceneObject.h"
#include "platform/Scenes.h"
#include "support/StubTournament.h"
#include "engine/HistoryCheck.h"
#include "platform/Session.h"
#include "tournament/HeadlessTournament.h"
#include "tournament/TournamentLobby.h"
#include "tournament/TournamentPanels.h"

namespace lumi::test {
namespace {

// Marks an empty seat view in opponentsAtTheTable, where the other entries are indices into
// opponentStacks.
constexpr int NONE = Tournament::NO_OPPONENT_AT_TABLE;

// Opponents' stacks with n still in, 1000 chips each at the even indices 0, 2, 4 and so on, so
// index 1 is always out. The hero is not counted. The default 49 holds at most 25 alive, the last
// at index 48; one more makes at() throw.
std::vector<int> alive(int n, int size = 49) {
  std::vector<int> s(static_cast<size_t>(size), 0);
  for (int k = 0; k < n; ++k) s.at(static_cast<size_t>(k * 2)) = 1000;
  return s;
}

// Up to five opponents left all sit with the hero. With six, seven or eight left she gets three,
// four or five of them, so three remain for another table: 6 - 3, 7 - 4 and 8 - 5.
TEST_F(TournamentTest, TheHerosTableIsFilledByHowManyAreLeft) {
  Tournament::createTournament(0);
  struct Case {
    int left;
    std::array<bool, 5> filled;  // by seat view
  } cases[] = {{1, {false, false, true, false, false}}, {4, {true, true, true, true, false}},
               {5, {true, true, true, true, true}},     {6, {false, true, true, true, false}},
               {7, {true, true, true, true, false}},    {8, {true, true, true, true, true}},
               {16, {true, true, true, true, true}}};
  for (const Case& c : cases) {
    field(1000, alive(c.left));
    // The whole field holds only 50000 chips. fillTable must zero this stack and leave it out of
    // the count, or the case with five left would be seated as six and fill three views instead of
    // five.
    Tournament::opponentStacks()[1] = 20000000;  // impossible: out
    Tournament::fillTable();
    std::set<int> seen;
    for (int i = 0; i < 5; ++i) {
      const int k = Tournament::opponentsAtTheTable()[static_cast<size_t>(i)];
      EXPECT_EQ(k != NONE, c.filled[static_cast<size_t>(i)]) << c.left << " seat " << i;
      if (k != NONE) {
        EXPECT_GT(Tournament::opponentStacks()[static_cast<size_t>(k)], 0);
        // The insert fails on a repeated index, so this also proves that no opponent holds two
        // seats at once.
        EXPECT_TRUE(seen.insert(k).second);
      }
    }
    EXPECT_EQ(Tournament::opponentStacks()[1], 0);
  }
}

// The right size is the one fillTable would seat: everybody up to five left, three of six, four of
// seven. With more left a short table is tolerated, so 9 left with 4 seated and 20 left with 2
// seated both stay as they are.
TEST_F(TournamentTest, ATableIsReformedWithoutAnAdOnlyWhenItsSizeIsWrong) {
  Tournament::createTournament(0);
  struct Case {
    int left, atTable;
    bool reform;
  } cases[] = {{6, 3, false}, {6, 2, true}, {5, 3, true}, {5, 5, false}, {7, 4, false},
               {7, 3, true},  {9, 4, false}, {20, 2, false}, {3, 0, true}, {3, 3, false}};
  for (const Case& c : cases) {
    field(1000, alive(c.left));
    EXPECT_EQ(Tournament::shouldJoinNewTableWithoutAd(c.atTable), c.reform) << c.left << " / " << c.atTable;
  }
  // Alone at the table with nobody else left: the tournament is won, no move.
  field(1000, alive(0));
  EXPECT_FALSE(Tournament::shouldJoinNewTableWithoutAd(0));
}

// The wait starts with the fresh world and again at adSeen. 29 minutes are too few; 61 seconds
// more make 30:01, just past the half hour.
TEST_F(TournamentTest, AnAdComesWithATableChangeEveryHalfHour) {
  EXPECT_FALSE(Tournament::shouldShowAd());
  clock->Advance(29 * 60);
  EXPECT_FALSE(Tournament::shouldShowAd());
  clock->Advance(61);
  EXPECT_TRUE(Tournament::shouldShowAd());
  Tournament::adSeen();
  EXPECT_FALSE(Tournament::shouldShowAd());
  clock->Advance(30 * 60 + 1);
  EXPECT_TRUE(Tournament::shouldShowAd());
}

TEST_F(TournamentTest, JoiningANewTableRefillsSavesAndReloads) {
  Tournament::createTournament(1);
  int reloads = 0;
  struct Counting final : NewTableListener {
    int& n;
    explicit Counting(int& count) : n(count) {}
    void newTable() override { ++n; }
  };
  // The session owns the listener, so the count is kept in a local that the listener refers to and
  // the test can still read after the move.
  Session::Current().provide<NewTableListener>(std::make_unique<Counting>(reloads));
  // Seven left fill the views 0 to 3 and leave view 4 empty, which puts the empty-seat marker at
  // the very end of the saved file.
  field(1000, alive(7, 99));
  Tournament::joinNewTable();
  EXPECT_EQ(reloads, 1);
  const Bytes opp = file(Tournament::opponentsPath());
  // The file ends with the five seats at four bytes each. The check also keeps the end() - 4 below
  // inside the buffer.
  ASSERT_GE(opp.size(), 20u);
  // The last seat view (4) is empty with seven left.
  EXPECT_EQ((Bytes(opp.end() - 4, opp.end())), (Bytes{0, 1, 0x86, 0x9F}));
}

TEST_F(TournamentTest, PrizesFollowTheTablesOfEveryTournament) {
  const std::vector<std::vector<int>> small = {
      {5000, 4000, 3000, 2000, 1000},
      {50000, 44000, 39000, 33000, 28000, 22000, 17000, 11000, 6000, 1000},
      {1000000, 950000, 910000, 870000, 830000, 790000, 750000, 710000, 670000, 620000, 580000, 540000, 500000,
       460000, 420000, 380000, 340000, 290000, 250000, 210000, 170000, 130000, 90000, 50000, 10000}};
  // Prizes are looked up by the activeTournamentNum pref alone, so setting it is enough and no
  // tournament has to be created. The place just after the last paid one must give 0.
  for (int t = 0; t < 3; ++t) {
    prefs->SetInt("activeTournamentNum", t);
    const auto& prizes = small[static_cast<size_t>(t)];
    EXPECT_EQ(Tournament::minRankForWinnings(), static_cast<int>(prizes.size()));
    for (size_t p = 0; p < prizes.size(); ++p) EXPECT_EQ(Tournament::chipsForPlace(static_cast<int>(p + 1)), prizes[p]);
    EXPECT_EQ(Tournament::chipsForPlace(static_cast<int>(prizes.size() + 1)), 0);
  }
  prefs->SetInt("activeTournamentNum", 3);
  EXPECT_EQ(Tournament::chipsForPlace(1), 10000000);
  // From second place on the prize falls by 200000 a place: 9700000 for the 2nd, 100000 for the
  // 50th. First place is off this line, which would give it only 9900000.
  for (int p = 2; p <= 50; ++p) EXPECT_EQ(Tournament::chipsForPlace(p), (9900000 - 200000 * (p - 1)) / 100000 * 100000) << p;
  EXPECT_EQ(Tournament::chipsForPlace(51), 0);
  prefs->SetInt("activeTournamentNum", 4);
  // Neighbouring places that share the lower prize of the two. The line gives 48000000 for the
  // 53rd and 47000000 for the 54th, and both are paid 47000000; the 58th and 65th are likewise
  // lowered to the prize of the place after them.
  const std::map<int, int> belowTheLine = {{53, 47000000}, {54, 47000000}, {58, 42000000},
                                           {59, 42000000}, {65, 35000000}, {66, 35000000}};
  for (int p = 1; p <= 100; ++p) {
    const auto low = belowTheLine.find(p);
    EXPECT_EQ(Tournament::chipsForPlace(p), low != belowTheLine.end() ? low->second : 101000000 - 1000000 * p) << p;
  }
  EXPECT_EQ(Tournament::chipsForPlace(101), 0);
  // With no tournament active even first place pays nothing.
  prefs->SetInt("activeTournamentNum", -1);
  EXPECT_EQ(Tournament::chipsForPlace(1), 0);
}

// The last digit picks the suffix unless the last two are 11, 12 or 13: 21 takes "st", but 11 and
// 111 take "th".
TEST(TournamentTexts, PlacesTakeEnglishOrdinals) {
  const std::vector<std::pair<int, const char*>> cases = {
      {1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},   {10, "th"},  {11, "th"},  {12, "th"},  {13, "th"},
      {21, "st"}, {22, "nd"}, {23, "rd"}, {100, "th"}, {101, "st"}, {111, "th"}, {112, "th"}, {1000, "th"}};
  for (auto [place, suffix] : cases) EXPECT_EQ(TournamentMain::suffixForPlace(place), suffix) << place;
}

TEST(TournamentTexts, TheStatsBarSaysTheClockTheBlindsAndThePlace) {
  EXPECT_EQ(TournamentStats::blindsIncreaseText(599, true, 10), "Blinds Increase In: 09:59");
  EXPECT_EQ(TournamentStats::blindsIncreaseText(61, true, 10), "Blinds Increase In: 01:01");
  EXPECT_EQ(TournamentStats::blindsIncreaseText(0, true, 10), "Blinds Increase Next Hand");
  EXPECT_EQ(TournamentStats::blindsIncreaseText(-40, true, 10), "Blinds Increase Next Hand");
  // When the flag is false the clock is not shown, whatever time is left, and the hero's stack
  // takes its line.
  EXPECT_EQ(TournamentStats::blindsIncreaseText(300, false, 1520), "Your Stack: 1520");
  EXPECT_EQ(TournamentStats::blindsText(10, 20, 0), "Blinds: 10 / 20");
  EXPECT_EQ(TournamentStats::blindsText(12, 25, 2), "Blinds: 12 / 25, Antes: 2");
  EXPECT_EQ(TournamentStats::rankText(4, 37, 900), "4 / 37");
  // A last argument of 0 drops the place and leaves just the number of players.
  EXPECT_EQ(TournamentStats::rankText(4, 37, 0), "37");
  EXPECT_EQ(TournamentStats::averageStackText(1351), "Average Stack: 1351");
}

class PanelsTest : public TournamentTest {
 protected:
  // The base comes first because it builds the fresh world in which the root canvas is then
  // created.
  void SetUp() override {
    TournamentTest::SetUp();
    root = Scenes::CreateRoot("Canvas");
  }
  SceneObject* root = nullptr;
};

// At a table the stats bar keeps out of the leave control's corner (96
// units in) and the last hands' (142 in), on the design's shape and on
// narrower, taller phones.
TEST_F(PanelsTest, TheTablesStatsBarStaysBetweenTheTopCorners) {
  TournamentHud& hud = TournamentHud::Ensure();
  Canvas* canvas = hud.stats.bar->parent()->Get<Canvas>();
  ASSERT_NE(canvas, nullptr);
  for (const float width : {720.0f, 640.0f, 576.0f, 540.0f}) {
    SCOPED_TRACE(width);
    // placeAtTable fits the bar to the canvas's current width, so the size is set before the call.
    // At 720 units the bar may span 96 to 578; at 540 only 96 to 398.
    canvas->size = {width, 1280};
    hud.placeAtTable();
    const auto* rect = hud.stats.bar->Get<RectTransform>();
    // The rectangle's size does not include the object's scale, so it is multiplied in to get the
    // width as drawn.
    const float half = rect->Size().x / 2 * hud.stats.bar->localScale.x;
    const float centre = width / 2 + rect->AnchoredPosition().x;
    EXPECT_GE(centre - half, 96.0f);
    EXPECT_LE(centre + half, width - 142.0f);
    // The bar may shrink to fit, but not below 0.6 of its size, or its texts would get too small.
    EXPECT_GE(hud.stats.bar->localScale.x, 0.6f);
  }
}

TEST_F(PanelsTest, KnockedOutOutsideThePrizesSaysWhatItWouldHaveTaken) {
  Tournament::createTournament(1);
  // The hero has no chips and 11 opponents are still in, so she is 12th, two places short of the
  // ten paid by this tournament.
  field(0, alive(11, 99));
  TournamentMain main;
  main.build(root);
  EXPECT_FALSE(main.tournamentEndedNoCoins->activeSelf());
  // -1 means there is no result to show. Once the tournament is over, showResult returns the chips
  // it credits, and 0 still opens a panel.
  EXPECT_EQ(main.showResult(), -1);
  prefs->SetInt("tournamentOver", 1);
  const int64_t start = Wallet::Current().bankroll();
  EXPECT_EQ(main.showResult(), 0);
  EXPECT_EQ(Wallet::Current().bankroll() - start, 0);
  EXPECT_TRUE(main.tournamentEndedNoCoins->activeSelf());
  EXPECT_FALSE(main.tournamentEndedCoins->activeSelf());
  EXPECT_EQ(main.noCoinsInfo1Label->text, "You wound up placing 12th\nin the tournament.");
  EXPECT_EQ(main.noCoinsInfo2Label->text,
            "In order to receive winnings from this tournament you would have had to rank at least 10th.");
  // Showing the result uses up the saved flag; closing the message is what ends the tournament,
  // deletes its files and puts the hero's stack back to 1000.
  EXPECT_EQ(prefs->GetInt("tournamentOver", 1), 0);
  // Esc closes the message as its OK does (and never reaches the window).
  ASSERT_TRUE(KeyInput::Press(Key::Escape));
  EXPECT_FALSE(main.tournamentEndedNoCoins->activeSelf());
  EXPECT_FALSE(Tournament::tournamentIsActive());
  EXPECT_FALSE(FileUtil0::Exists(Tournament::stacksPath()));
  EXPECT_FALSE(FileUtil0::Exists(Tournament::opponentsPath()));
  EXPECT_EQ(Tournament::playerStack(), 1000);
}

TEST_F(PanelsTest, APaidPlaceIsCreditedOnce) {
  Tournament::createTournament(0);
  // Two opponents remain, so the hero is 3rd of 50 and takes the third prize, 3000.
  field(0, alive(2));
  // The stacks must be on disk, since loadTournament reads them back below and has to find the
  // hero out again.
  Tournament::saveStacks();
  TournamentMain::tournamentOver() = true;
  TournamentMain main;
  main.build(root);
  const int64_t start = Wallet::Current().bankroll();
  EXPECT_EQ(main.showResult(), 3000);
  EXPECT_EQ(Wallet::Current().bankroll() - start, 3000);
  EXPECT_TRUE(main.tournamentEndedCoins->activeSelf());
  EXPECT_EQ(main.coinsInfo1Label->text, "You wound up placing 3rd\nin the tournament!");
  EXPECT_EQ(main.coinsInfo2Label->text, "3000 chips have been added to your bankroll.");
  // Shown again until it is closed (the lobby reloaded, the game restarted
  // and the tournament read back), never paid again.
  main.tournamentEndedCoins->SetActive(false);
  TournamentMain::tournamentOver() = false;
  Tournament::loadTournament();
  // The reloaded stacks still decide the tournament, so the result is due again, but the saved
  // flag stays 0. showResult then returns 0, nothing newly credited, while the panel still names
  // the 3000 paid before.
  EXPECT_TRUE(Tournament::finishIfDecided());
  EXPECT_EQ(prefs->GetInt("tournamentOver", 0), 0);
  EXPECT_EQ(main.showResult(), 0);
  EXPECT_TRUE(main.tournamentEndedCoins->activeSelf());
  EXPECT_EQ(main.coinsInfo2Label->text, "3000 chips have been added to your bankroll.");
  EXPECT_EQ(Wallet::Current().bankroll() - start, 3000);
  // Return presses its OK.
  ASSERT_TRUE(KeyInput::Press(Key::Return));
  EXPECT_FALSE(main.tournamentEndedCoins->activeSelf());
  EXPECT_FALSE(Tournament::tournamentIsActive());
  EXPECT_EQ(main.showResult(), -1);
  EXPECT_EQ(Wallet::Current().bankroll() - start, 3000);
}

TEST_F(PanelsTest, ThePrizesPanelNamesTheTopPrizeAndThePaidPlaces) {
  Tournament::createTournament(2);
  TournamentPrizes prizes;
  prizes.build(root);
  EXPECT_FALSE(prizes.panel->activeSelf());
  prizes.showPrizes();
  EXPECT_TRUE(prizes.panel->activeSelf());
  EXPECT_EQ(prefs->GetInt("prizes_shown", 0), 1);
  EXPECT_EQ(prizes.tournamentPrizesInfo->text,
            "The top prize for the tournament you are in is 1000000 chips.\n\nThe other top 25 positions will be "
            "awarded prizes as well.");
}

TEST_F(PanelsTest, TheStatsBarShowsTheRunningTournament) {
  CustomAnimation::noAnimation() = true;
  TournamentStats stats;
  stats.build(root);
  stats.refresh(false);
  EXPECT_TRUE(stats.callToAction->activeSelf());
  EXPECT_FALSE(stats.tournamentInfo->activeSelf());
  Tournament::createTournament(1);
  Tournament::setBlinds(8);
  // One second off the ten-minute level gives the 09:59 expected below.
  clock->Advance(1);
  stats.refresh(true);
  EXPECT_FALSE(stats.callToAction->activeSelf());
  EXPECT_TRUE(stats.tournamentInfo->activeSelf());
  EXPECT_EQ(stats.rankLabel->text, "100 / 100");
  EXPECT_EQ(stats.blindsLabel->text, "Blinds: 12 / 25, Antes: 2");
  EXPECT_EQ(stats.blindsIncreaseLabel->text, "Blinds Increase In: 09:59");
  EXPECT_EQ(stats.averageStackLabel->text, "Average Stack: 1000");
  // New blinds land at two and a half times their size and settle in a
  // quarter of a second, animations off or not.
  frames(1);
  EXPECT_GT(stats.blindsLabel->object()->localScale.x, 1.5f);
  frames(20);
  EXPECT_FLOAT_EQ(stats.blindsLabel->object()->localScale.x, 1);
  // The blinds have not changed since the last refresh, so the label must not jump again.
  stats.refresh(false);
  frames(2);
  EXPECT_FLOAT_EQ(stats.blindsLabel->object()->localScale.x, 1);
  Tournament::tableClosed();
  stats.refresh(false);
  EXPECT_EQ(stats.blindsIncreaseLabel->text, "Your Stack: 1000");
}

// The hero's table with the tournament's own link, in the middle of a hand:
// what is saved is what a hero walking away now would leave.
TEST_F(TournamentTest, StacksSavedDuringAHandKeepTheFieldsTotal) {
  // No call here saves the stacks: the save comes from the table's own link while the hand is
  // played.
  Tournament::createTournament(0);
  Game::SetTableBlinds(1);
  HeadlessTable table(Tournament::tableSetup(nullptr));
  table.frames(1);
  table.game().NewHand();
  ASSERT_TRUE(table.runUntil([&] { return table.game().waitingForHero(); }, 2000));
  // The hero calls; the hand goes on with her chips in the pot.
  table.game().TakeAction();
  Game& g = table.game();
  // Waits until the hero has chips in the pot and her turn has passed. If the hand had already
  // ended there would be no pot to account for, hence the check that follows.
  ASSERT_TRUE(table.runUntil([&] { return g.investmentInHand[0] > 0 && !g.waitingForHero(); }, 200));
  ASSERT_FALSE(Game::shared().handOver);
  // Replaces the stacks in memory with the saved ones, so the checks below test the file. The
  // total is still 50 times 1000 though the hero is short by her investment, so the save has
  // credited the pot to the opponents.
  Tournament::loadStacks();
  EXPECT_EQ(Tournament::totalChips(), 50000);
  EXPECT_EQ(Tournament::playerStack(), g.stack(0));
  EXPECT_EQ(Tournament::playerStack(), 1000 - g.investmentInHand[0]);
}

TEST_F(TournamentTest, WholeTournamentsKeepTheirChipsMoveTheHeroAndPayByPlace) {
  long tableChanges = 0;
  // Four seeded tournaments, among them one the hero survives long enough
  // to be moved (seed 10 with today's deal).
  for (int seed = 7; seed <= 10; ++seed) {
    // Each seed gets a new session and new prefs, so the identifier and the roster are set again.
    // The roster's counter runs on from seed to seed.
    Session::Current().restart();
    Prefs::Use(prefs = std::make_shared<Prefs>());
    Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
    useRoster([this](int) { return next++ % 7; });
    HeadlessTournament::Options options;
    options.tournament = 0;
    options.seed = seed;
    HeadlessTournament run(options);
    // playHand returns false when the run ends, by a result or by a fault; the next two checks
    // tell these apart.
    while (run.playHand()) {
    }
    EXPECT_EQ(run.fault(), "") << seed;
    ASSERT_TRUE(run.over()) << seed;
    EXPECT_GT(run.hands(), 10);
    EXPECT_GE(run.checks(), run.hands());
    EXPECT_EQ(run.place(), Tournament::numAlive());
    EXPECT_EQ(run.prize(), Tournament::chipsForPlace(run.place()));
    EXPECT_EQ(prefs->GetInt("tournamentOver", 0), 1);
    // Summed over the seeds, because a single run may end before the hero is ever moved.
    tableChanges += run.tableChanges();
  }
  // The hero was moved to a new table along the way.
  EXPECT_GT(tableChanges, 0);
}

// The intermission (an ad due at every hand) still moves the hero, as the
// lobby's ad reward does in the game: no table is ever dealt to her alone.
TEST_F(TournamentTest, TheIntermissionMovesTheHeroSoSheIsNeverDealtAlone) {
  Session::Current().restart();
  Prefs::Use(prefs = std::make_shared<Prefs>());
  Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
  useRoster([this](int) { return next++ % 7; });
  // Set after the prefs are replaced, or it would go to the old store.
  prefs->SetInt("timeToShowAd", 1);
  const std::string file = (dir->path() / "intermission.txt").string();
  HeadlessTournament::Options options;
  options.tournament = 1;
  options.seed = 3;
  options.secondsPerHand = 1800;  // the ad is due again at every hand
  options.historyFile = file;
  HeadlessTournament run(options);
  // The cap of 300 hands bounds the run, which need not reach the tournament's end.
  while (run.playHand() && run.hands() < 300) {
  }
  EXPECT_EQ(run.fault(), "");
  EXPECT_GT(run.tableChanges(), 0);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const history::FileCheck check = history::CheckText(text.str());
  // An empty history would have no faults and pass the loop below without proving anything.
  EXPECT_GT(check.hands, 0u);
  for (const history::Fault& f : check.faults) EXPECT_NE(f.text, "a hand is dealt to one player") << "hand #" << f.hand;
}

}  // namespace
}  // namespace lumi::test
