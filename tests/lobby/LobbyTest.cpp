// The classic lobby: the way in through start-up, the tables and what they
// cost, the chips that come back, grandma's cookies and their timer, the
// offers and messages of a lobby start, and the table the command line asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/MemoryWallet.h"
#include "LobbyFixture.h"
#include "ai/AIData.h"
#include "league/FakePeer.h"
#include "league/NetworkRequest.h"
#include "league/NetworkTools.h"
#include "league/Networking.h"
#include "league/protocol/LeagueProtocol.h"
#include "lobby/AdManager.h"
#include "lobby/LobbyWidgets.h"
#include "platform/AppServices.h"
#include "platform/Keys.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "platform/Links.h"
#include "platform/Resources.h"
#include "platform/RewardedAds.h"

namespace lumi {
namespace {

using test::LobbyTest;

// The whole way in, from services not yet initialised to a lobby ready for play. The lobby goes on
// top of the start-up scene instead of replacing it, so the stack lists Tables first and Startup
// second.
TEST_F(LobbyTest, StartUpLoadsTheDataAndOpensTheLobbyOnTopOfItself) {
  // Back to the state before initialisation, so that Initialized below is the work of this
  // start-up and not of an earlier test.
  AppServices::Reset();
  ASSERT_TRUE(Scenes::LoadNow(GameStartup::SCENE));
  frames(4);
  EXPECT_EQ(AppServices::state(), AppServices::State::Initialized);
  EXPECT_EQ(AppServices::environment(), "production");
  EXPECT_TRUE(AIData::loaded());
  ASSERT_EQ(scene(), Tables::SCENE);
  EXPECT_EQ(SceneStack::scenes(), (std::vector<std::string>{"Tables", "Startup"}));
  // First launch: the bankroll of a fresh install, three cookies, no timer.
  EXPECT_EQ(text("Bankroll"), "Bankroll: 1000 chips");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Util::GetAlpha(find("Cookie" + std::to_string(i))), 1.0f) << i;
  EXPECT_FALSE(shown("CookieTimer"));
  EXPECT_TRUE(shown("Table0"));
  EXPECT_EQ(find("CookiePicture")->Get<Sprite>()->pictureName, "lobby/cookie");
}

// The shipped resources with the roster replaced (or left out), for as long
// as the test runs; the shipped data is read again afterwards.
class RosterResources {
 public:
  // Every entry of the shipped folder but the roster is linked into a temporary folder, which then
  // becomes the root. A null pointer leaves the roster out, while a pointer to an empty string
  // writes a file of no bytes: two different failures for the loader.
  explicit RosterResources(const std::string* roster) : previous_(Resources::Root()) {
    for (const auto& entry : std::filesystem::directory_iterator(previous_)) {
      if (entry.path().filename() == "roster.txt") continue;
      std::filesystem::create_symlink(entry.path(), dir_.path() / entry.path().filename());
    }
    // Binary mode keeps the bytes as given, which matters for a roster damaged on purpose.
    if (roster != nullptr) std::ofstream(dir_.path() / "roster.txt", std::ios::binary) << *roster;
    Resources::SetRoot(dir_.path());
  }
  // The root goes back first, because load reads from whatever root is set. The temporary folder
  // is a member, so it still exists while this body runs.
  ~RosterResources() {
    Resources::SetRoot(previous_);
    AIData::load();
  }
  // A copy would put the root back a second time when it is destroyed, so copying is ruled out.
  RosterResources(const RosterResources&) = delete;
  RosterResources& operator=(const RosterResources&) = delete;

 private:
  test::TempDir dir_;
  std::filesystem::path previous_;
};

// Each way the roster can fail gives its own reason, and start-up must show that reason and stay
// on its own screen instead of going on to the lobby.
TEST_F(LobbyTest, ARosterThatCannotBeReadStopsStartUpOnTheDataScreen) {
  // The damaged roster is refused at its first line already, before the unreadable bytes of its
  // second.
  const std::string empty, damaged = "cats\tcat_00\n\x01\xff\xfe garbage\n";
  const struct {
    const char* what;
    const std::string* roster;
    const char* reason;
  } cases[] = {{"missing", nullptr, "is missing"}, {"empty", &empty, "21 women"}, {"damaged", &damaged, "roster line 1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Lives for one turn of the loop, so the shipped data is back before the next case replaces
    // the roster again.
    RosterResources resources(c.roster);
    std::string error;
    // Loading directly first gives the exact error text, which the status label must repeat word
    // for word further down.
    ASSERT_FALSE(AIData::tryLoad(error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Start-up is run once per case within one process, so its mark of having run is cleared each
    // time.
    GameStartup::ran() = false;
    ASSERT_TRUE(Scenes::LoadNow(GameStartup::SCENE));
    frames(4);
    EXPECT_EQ(scene(), GameStartup::SCENE);
    EXPECT_EQ(text("Status"), "The game's data could not be loaded, so no table can open:\n" + error);
    // Both the scenes and the stack are emptied, so the next case does not start on top of this
    // one's screen.
    Scenes::Reset();
    SceneStack::Reset();
  }
}

// The edition follows from the application identifier alone. The fixture's TearDown sets the
// classic one again, so later tests are not affected.
TEST_F(LobbyTest, TheTournamentEditionSaysItsLobbyIsMissing) {
  Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
  ASSERT_TRUE(Scenes::LoadNow(GameStartup::SCENE));
  frames(4);
  EXPECT_EQ(scene(), GameStartup::SCENE);
  EXPECT_EQ(text("Status"), "The tournament edition's lobby is not part of this build yet.");
}

TEST_F(LobbyTest, TheTablesShowTheirBlindsAndBuyInsOnOneLineEach) {
  openLobby();
  const char* blinds[] = {"1¢/2¢", "$5/$10", "$10/$20", "$50/$100", "$100/$200", "$1000/$2000", "$10.0k/$20.0k", "$100k/$200k"};
  // From table 1 on the buy-in is 50 big blinds: table 1 asks 50 x $10 = $500, table 6 asks 50 x
  // $20k = $1.0M. Table 0 takes no chips, so its entry is empty and is not compared.
  const char* buyIns[] = {"", "Buy-in $500", "Buy-in $1000", "Buy-in $5000", "Buy-in $10.0k", "Buy-in $100k", "Buy-in $1.0M",
                          "Buy-in $10.0M"};
  for (int t = 0; t < Tables::NUM_TABLES; ++t) {
    SCOPED_TRACE(t);
    SceneObject* card = find("Table" + std::to_string(t));
    ASSERT_NE(card, nullptr);
    const auto* b = card->Find("Blinds")->Get<TextLabel>();
    EXPECT_EQ(b->text, blinds[t]);
    EXPECT_EQ(lobbyui::LinesOf(b), 1);
    EXPECT_EQ(lobbyui::LinesOf(card->Find("Name")->Get<TextLabel>()), 1);
    if (t > 0) {
      EXPECT_EQ(card->Find("BuyIn")->Get<TextLabel>()->text, buyIns[t]);
    }
  }
  // Every card has a label called Name; the search returns the first it meets, which is table 0's.
  EXPECT_EQ(text("Name"), "Grandma's Table");
}

TEST_F(LobbyTest, ATableTakesItsBuyInAndTheLobbyTakesBackWhatIsLeft) {
  // One chip under table 3's price of 50 x $100 = 5000. The second half of the test has exactly
  // 5000, so the two together fix the limit: equal is enough.
  test::storeBankroll(4999);
  openLobby();
  sitAt(3);
  // Not enough for 50 big blinds: refused with the alert, the lobby reloaded when it closes.
  EXPECT_EQ(scene(), Tables::SCENE);
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text,
            "Your bankroll is not large enough to join this table.\n\nVisit the Cashier to add more chips instantly.");
  EXPECT_TRUE(Iris::reloadSceneOnNextAlertClose());
  Iris::PressCloseBox();
  frames(2);
  // A refusal takes nothing, not even a part of the buy-in.
  EXPECT_EQ(Bankroll::ReturnBankroll(), 4999);

  test::storeBankroll(5000);
  sitAt(3);
  ASSERT_EQ(scene(), GameBoardScene::SCENE);
  EXPECT_EQ(SceneStack::scenes().front(), GameBoardScene::SCENE);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 0);
  EXPECT_EQ(prefs->GetInt("chips_on_table"), 5000);
  EXPECT_EQ(Game::singleton()->stack(0), 5000);

  // She leaves with 137 chips: the lobby credits them silently and stores 0.
  Game::singleton()->setStack(0, 137);
  // A change of her stack is stored at once, not when she leaves. The lobby then pays back this
  // stored number, 137, and not the 5000 she sat down with.
  EXPECT_EQ(prefs->GetInt("chips_on_table"), 137);
  leave();
  ASSERT_EQ(scene(), Tables::SCENE);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 137);
  EXPECT_EQ(prefs->GetInt("chips_on_table"), 0);
  EXPECT_FALSE(Iris::alertVisible());
  EXPECT_EQ(text("Bankroll"), "Bankroll: 137 chips");
  // Nothing is credited twice.
  reloadLobby();
  EXPECT_EQ(Bankroll::ReturnBankroll(), 137);
}

// Follows one stock of cookies from three to none and back: each visit to grandma eats one, the
// last one starts the hour, and the stored time brings all three back. The steps share one clock
// and one store, so a step added in between can shift the times checked at the end.
TEST_F(LobbyTest, GrandmasCookiesRunOutOfferAnAdOnceAndComeBackAfterAnHour) {
  openLobby();
  for (int visit = 1; visit <= 3; ++visit) {
    SCOPED_TRACE(visit);
    sitAt(0);
    ASSERT_EQ(scene(), GameBoardScene::SCENE);
    // The cookie is gone as soon as the table is open, not when she leaves it: 2, 1 and then 0
    // over the three visits.
    EXPECT_EQ(Tables::NumCookies(), 3 - visit);
    EXPECT_EQ(prefs->GetInt("chips_on_table"), 0) << "grandma's table takes no chips";
    leave();
    ASSERT_EQ(scene(), Tables::SCENE);
    const int n = 3 - visit;
    if (visit == 1) {
      // After the first visit grandma says goodbye, once.
      ASSERT_TRUE(shown("GrandmasOutro"));
      // Return presses the panel's button (OK), as in every message.
      ASSERT_TRUE(KeyInput::Press(Key::Return));
    }
    EXPECT_FALSE(shown("GrandmasOutro"));
    // Cookies vanish from the highest number down. After the first visit n is 2, so Cookie1 and
    // Cookie2 are opaque and Cookie3 is fully transparent; the object itself stays in the scene.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(Util::GetAlpha(find("Cookie" + std::to_string(i))), n >= i ? 1.0f : 0.0f);
  }
  EXPECT_EQ(Bankroll::ReturnBankroll(), 1000);
  EXPECT_EQ(prefs->GetInt("NUM_COOKIES", -1), 0);
  EXPECT_EQ(prefs->GetInt("cookies_gone_time", -1), Util::NowInSeconds());
  // The first lobby start without cookies offers the ad (the outro of the first visit came before).
  EXPECT_TRUE(shown("AdForCookies"));
  // This mark records that the offer was made, so the reload below does not bring it up again. It
  // returns to 0 when the cookies do.
  EXPECT_EQ(prefs->GetInt("JUST_OUT_OF_COOKIES"), 1);
  EXPECT_TRUE(shown("CookieTimer"));
  EXPECT_EQ(text("CookieTimer"), "01:00:00");
  reloadLobby();
  EXPECT_FALSE(shown("AdForCookies"));
  // A table's number is its key, but not while a panel is up.
  find("GrandmasOutro")->SetActive(true);
  ASSERT_TRUE(KeyInput::Press(Key::Digit1));
  frames(2);
  EXPECT_EQ(scene(), Tables::SCENE);
  // Esc closes a panel of the lobby, and with none up it does nothing.
  ASSERT_TRUE(KeyInput::Press(Key::Escape));
  EXPECT_FALSE(shown("GrandmasOutro"));
  KeyInput::Press(Key::Escape);
  EXPECT_EQ(scene(), Tables::SCENE);
  // A key press does not move the clock as sitAt does, so the pause between two openings of a
  // table is made by hand.
  clock->Advance(2);
  ASSERT_TRUE(KeyInput::Press(Key::Digit1));
  frames(2);
  ASSERT_EQ(scene(), GameBoardScene::SCENE);
  leave();
  // Without cookies the table shows the offer instead of opening; no ad loaded says so.
  sitAt(0);
  EXPECT_EQ(scene(), Tables::SCENE);
  ASSERT_TRUE(shown("AdForCookies"));
  ASSERT_TRUE(tap(find("AdForCookies")->FindDeep("Button0")));
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().title->text, "No Ads");
  EXPECT_EQ(Iris::Get().message->text, "There are no ads available at the moment.  Please try again later. ");
  EXPECT_TRUE(shown("AdForCookies")) << "the panel stays as it was";
  Iris::PressCloseBox();

  // The timer, counted from the stored time, survives a restart of the game.
  clock->Advance(3599 - 4);
  // Since the last cookie went, 2 seconds passed before the digit key and 2 in sitAt; the 3595
  // just added make 3599 of 3600, which leaves the 00:01 expected below. After the restart the
  // scenes needed here are registered again before the lobby is loaded.
  Session::Current().restart();
  Tables::Register();
  GameBoardScene::Register();
  openLobby();
  EXPECT_EQ(text("CookieTimer"), "00:01");
  // Two seconds carry the clock past the end of the hour. One frame then restores the cookies and
  // clears the mark of the offer; the timer's disappearance is checked a frame later.
  clock->Advance(2);
  frames(1);
  EXPECT_EQ(Tables::NumCookies(), 3);
  EXPECT_EQ(prefs->GetInt("JUST_OUT_OF_COOKIES"), 0);
  frames(1);
  EXPECT_FALSE(shown("CookieTimer"));
}

TEST_F(LobbyTest, TheCookieTimerReadsHoursMinutesAndSeconds) {
  // Hours appear only from 3600 seconds up: 3599 is 59:59, with no leading 00. For all three
  // parts, 7322 = 2 x 3600 + 2 x 60 + 2 gives 02:02:02.
  const std::pair<int, const char*> cases[] = {{3600, "01:00:00"}, {3599, "59:59"}, {65, "01:05"}, {0, "00:00"}, {7322, "02:02:02"}};
  for (const auto& [seconds, shown] : cases) EXPECT_EQ(CookieTimer::TimerText(seconds), shown) << seconds;
}

TEST_F(LobbyTest, TheCommandLinesTableOpensThroughTheLobbyOncePerRun) {
  // Table 2 costs 50 x $20 = 1000, exactly a new player's bankroll, so opening it this way pays
  // the ordinary buy-in and leaves 0.
  Settings::Override(Tables::TABLE_SETTING, "2");
  openLobby();
  frames(1);
  ASSERT_EQ(scene(), GameBoardScene::SCENE);
  EXPECT_EQ(Game::shared().tableNum, 2);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 0);
  EXPECT_EQ(prefs->GetInt("chips_on_table"), 1000);
  leave();
  ASSERT_EQ(scene(), Tables::SCENE);
  // The setting is still in force here. These extra frames give the lobby time to open the table
  // again if it were going to.
  frames(3);
  EXPECT_EQ(scene(), Tables::SCENE) << "back in the lobby she stays there";
  EXPECT_EQ(Bankroll::ReturnBankroll(), 1000);
}

// With autoplay on, the table from the settings is not limited to one opening per run. The
// bankroll shows each step at table 1's price of 500: 1000 again after leaving, then 500 once the
// demo is seated a second time.
TEST_F(LobbyTest, ADemoSitsDownAgainAfterItLeft) {
  Settings::Override(Tables::TABLE_SETTING, "1");
  Settings::Override(GameBoardScene::AUTOPLAY_SETTING, "1");
  openLobby();
  frames(1);
  ASSERT_EQ(scene(), GameBoardScene::SCENE);
  leave();
  ASSERT_EQ(scene(), Tables::SCENE);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 1000);
  clock->Advance(2);
  // The return is not immediate: the lobby was still up after the frames run by leave, so the test
  // allows it a longer wait.
  frames(70);
  EXPECT_EQ(scene(), GameBoardScene::SCENE);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 500);
}

TEST_F(LobbyTest, WonLeaguePointsCountOnlyWithAUsernameAndTheLobbyOffersToDoubleThem) {
  // An ad that loads at once.
  Settings::Override(LocalRewardedAds::LOAD_SECONDS, "0");
  Settings::Override(LocalRewardedAds::FILL_PERCENT, "100");
  openLobby();
  frames(60);
  ASSERT_TRUE(AdManager::AdExists());
  // Records a won hand without playing one. The points earned equal the chips that came from the
  // other players, so each call below sets its own number of points.
  const auto winAHand = [&](int chipsFromOthers) {
    Game* game = Game::singleton();
    game->playerJustWon = true;
    game->nonHeroChipsOnTable = chipsFromOthers;
    game->recordHand();
  };
  sitAt(1);
  ASSERT_EQ(scene(), GameBoardScene::SCENE);
  winAHand(40);
  // The 40 points are lost and not kept for later: the total at the end is 3, from the hands of 1
  // and 2 won after the name was set.
  EXPECT_EQ(PlayerStats::currentLeaguePoints(), 0) << "no username, no points";
  leave();
  EXPECT_FALSE(shown("AdForLeague"));

  Networking::username() = "heroine";
  sitAt(1);
  winAHand(1);
  leave();
  EXPECT_FALSE(shown("AdForLeague")) << "one point is not worth an ad";
  sitAt(1);
  winAHand(2);
  leave();
  ASSERT_TRUE(shown("AdForLeague"));
  // The offer counts this visit alone, so it says 2, while the stored total also holds the 1 point
  // of the visit before.
  EXPECT_EQ(find("AdForLeague")->FindDeep("Message")->Get<TextLabel>()->text,
            "You earned 2 league points while at this table.");
  EXPECT_EQ(PlayerStats::currentLeaguePoints(), 3);
}

TEST_F(LobbyTest, ReviewChipsNotYetAnnouncedAreAnnouncedOnceAndNotPaidAgain) {
  Tables::addReviewChips() = true;
  openLobby();
  // The mark is already cleared while the alert is still open, so a later lobby start finds
  // nothing left to announce.
  EXPECT_FALSE(Tables::addReviewChips());
  EXPECT_EQ(Bankroll::ReturnBankroll(), 1000) << "paid when she went to rate, not here";
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, "2000 chips have been added to your bankroll.");
  Iris::PressCloseBox();
  frames(2);
  EXPECT_FALSE(Iris::alertVisible()) << "said once";
  EXPECT_TRUE(Tables::feedbackAlertPossible());
}

TEST_F(LobbyTest, TheDownloadMessageComesOncePerLink) {
  // Collects the links the game opens, so the press of the button can be checked by the address it
  // led to.
  Links::Recorder links;
  AppConfig::params().androidDownloadMessage = "Try our tournament game!";
  AppConfig::params().androidDownloadLink = "https://example.com/a";
  openLobby();
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, "Try our tournament game!");
  EXPECT_EQ(Iris::ButtonLabels(), std::vector<std::string>{"OK!"});
  ASSERT_TRUE(Iris::PressButton(0));
  EXPECT_EQ(links.opened(), std::vector<std::string>{"https://example.com/a"});
  // The link is unchanged and has been announced, so this visit stays silent. Changing the link
  // alone, with the same message, is enough to bring the alert back.
  reloadLobby();
  EXPECT_FALSE(Iris::alertVisible());
  AppConfig::params().androidDownloadLink = "https://example.com/b";
  reloadLobby();
  EXPECT_TRUE(Iris::alertVisible());
  // What was announced is stored under a key made from the link. Two links must give different
  // keys, or the first would silence the second.
  EXPECT_EQ(prefs->GetInt(Tables::DownloadKey("https://example.com/a")), 1);
  EXPECT_NE(Tables::DownloadKey("https://example.com/a"), Tables::DownloadKey("https://example.com/b"));
  // A short link announces nothing.
  Iris::PressCloseBox();
  AppConfig::params().androidDownloadLink = "x.io";
  reloadLobby();
  EXPECT_FALSE(Iris::alertVisible());
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST_F(LobbyTest, OnlyAnAdWatchedToTheEndBakesTheCookies) {
  Settings::Override(LocalRewardedAds::LOAD_SECONDS, "0");
  Settings::Override(LocalRewardedAds::FILL_PERCENT, "100");
  Settings::Override(LocalRewardedAds::AD_SECONDS, "3");
  prefs->SetInt("NUM_COOKIES", 0);
  // Marks the offer as already made, so the lobby does not open the panel by itself and it is the
  // tap on grandma's table that brings it up.
  prefs->SetInt("JUST_OUT_OF_COOKIES", 1);
  prefs->SetInt("cookies_gone_time", Util::NowInSeconds());
  openLobby();
  frames(60);
  ASSERT_TRUE(AdManager::AdExists());
  // The order matters: the ad closed early pays nothing, so there are still no cookies and
  // grandma's table makes the offer again for the second turn. The other way round, the table
  // would simply open.
  for (bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "watched" : "closed early");
    sitAt(0);
    ASSERT_TRUE(shown("AdForCookies"));
    ASSERT_TRUE(tap(find("AdForCookies")->FindDeep("Button0")));
    frames(2);
    EXPECT_FALSE(shown("AdForCookies"));
    SceneObject* ad = Scenes::FindRoot(LocalRewardedAds::PANEL);
    ASSERT_NE(ad, nullptr);
    // 240 frames outlast the 3-second ad and 60 do not, which is the only difference between the
    // two turns.
    frames(watched ? 4 * 60 : 60);
    EXPECT_EQ(Tables::NumCookies(), 0) << "nothing is paid before the ad is closed";
    ASSERT_TRUE(tap(ad->FindDeep("Close")));
    // Time for the result of the ad to be handled and for the next one to load, which the second
    // turn depends on.
    frames(60);
    EXPECT_EQ(Tables::NumCookies(), watched ? 3 : 0);
    EXPECT_EQ(scene(), Tables::SCENE);
    ASSERT_TRUE(AdManager::AdExists()) << "the next ad is loading again";
  }
  EXPECT_FALSE(shown("CookieTimer"));
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST_F(LobbyTest, PointsWonAtALobbysTableReachTheLeagueServerWithAName) {
  test::FakePeer peer(test::FakePeer::Replying(protocol::SUCCESS));
  NetworkTools::SetServers({peer.address()});
  GameStartup::Start0();
  openLobby();
  // The name is set after the lobby has opened but before the hand is recorded, which is when it
  // counts.
  Networking::username() = "heroine";
  sitAt(1);
  ASSERT_EQ(scene(), GameBoardScene::SCENE);
  Game* game = Game::singleton();
  game->playerJustWon = true;
  game->nonHeroChipsOnTable = 120;
  game->recordHand();
  ASSERT_TRUE(NetworkRequest::WaitForIdle(10000));
  frames(2);
  // Besides the lobby's start-up request, one points report.
  std::vector<Bytes> reports;
  for (const Bytes& r : peer.requests()) {
    // A request begins with a 2-byte code saying what it is. Reading it from a Message of its own
    // leaves the stored bytes whole, to be read from the start again below.
    if (Message(r).read2Bytes() == protocol::UPDATE_USER_POINTS2) reports.push_back(r);
  }
  ASSERT_EQ(reports.size(), 1u);
  Message request(reports[0]);
  EXPECT_EQ(request.read2Bytes(), protocol::UPDATE_USER_POINTS2);
  const auto record = protocol::decodePointsRecord(request.readBytes(), Networking::DAEDALUS_KEY());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->username, "heroine");
  EXPECT_EQ(record->total, 120);
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

// A win of 700 followed by an ad watched to its end gives 1400. Each record carries the total so
// far and not the gain, so the server must see 700 and 1400, not 700 twice.
TEST_F(LobbyTest, DoubledLeaguePointsReachTheServerInThePointsRecord) {
  test::FakePeer peer(test::FakePeer::Replying(protocol::SUCCESS));
  NetworkTools::SetServers({peer.address()});
  Settings::Override(LocalRewardedAds::LOAD_SECONDS, "0");
  Settings::Override(LocalRewardedAds::FILL_PERCENT, "100");
  Settings::Override(LocalRewardedAds::AD_SECONDS, "3");
  GameStartup::Start0();
  openLobby();
  frames(60);
  Networking::username() = "heroine";
  sitAt(1);
  Game* game = Game::singleton();
  game->playerJustWon = true;
  game->nonHeroChipsOnTable = 700;
  game->recordHand();
  leave();
  ASSERT_TRUE(shown("AdForLeague"));
  ASSERT_TRUE(tap(find("AdForLeague")->FindDeep("Button0")));
  frames(2);
  SceneObject* ad = Scenes::FindRoot(LocalRewardedAds::PANEL);
  ASSERT_NE(ad, nullptr);
  // Longer than the 3 seconds of the ad, since closing it early would not earn the reward.
  frames(4 * 60);
  ASSERT_TRUE(tap(ad->FindDeep("Close")));
  frames(60);
  EXPECT_EQ(PlayerStats::currentLeaguePoints(), 1400);
  EXPECT_TRUE(shown("LeagueDoubled"));
  // The doubled total is reported only after the ad is closed, so the wait comes after those
  // frames; before them it would cover the first report alone.
  ASSERT_TRUE(NetworkRequest::WaitForIdle(10000));
  frames(2);
  // The win's report and the doubled total's (each request has a thread of its own: any order).
  std::vector<int64_t> totals;
  for (const Bytes& r : peer.requests()) {
    Message request(r);
    if (request.read2Bytes() != protocol::UPDATE_USER_POINTS2) continue;
    const auto record = protocol::decodePointsRecord(request.readBytes(), Networking::DAEDALUS_KEY());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->username, "heroine");
    totals.push_back(record->total);
  }
  // Sorted because the reports may arrive in either order. The comparison also fixes their number
  // at two.
  std::sort(totals.begin(), totals.end());
  EXPECT_EQ(totals, (std::vector<int64_t>{700, 1400}));
}

}  // namespace
}  // namespace lumi
