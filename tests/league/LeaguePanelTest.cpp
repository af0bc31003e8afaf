// The league panel's own rules, fed with standings replies made here: the
// rank, points and neighbours on the bar, the standings table, bad replies,
// the end of a league and the titles and rewards behind it.
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "engine/Wallet.h"
#include "league/protocol/LeagueProtocol.h"
#include "platform/AppFocus.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "ui/Cursor.h"
#include "ui/CustomScroller.h"
#include "ui/Iris.h"
#include "ui/WaitIndicator.h"

namespace lumi {
namespace {

// What a paid reward does, for this case.
void onRewardPaid(std::function<void()> then) {
  struct Told final : LeagueRewardPaid {
    std::function<void()> then;
    explicit Told(std::function<void()> f) : then(std::move(f)) {}
    void rewardPaid() override { then(); }
  };
  Session::Current().provide<LeagueRewardPaid>(std::make_unique<Told>(std::move(then)));
}

namespace p = protocol;

TEST(LeagueTitles, RewardsByTitleAndPlace) {
  struct Case {
    const char* title;
    int place, chips;
  } cases[] = {
      {"Elite\nLeague High", 1, 10000000}, {"Elite\nLeague High", 5, 75000}, {"Amateur\nLeague Low", 5, 100},
      {"Amateur\nLeague Low", 1, 500},     {"Pro\nLeague Mid", 3, 25000},    {"Amateur\nLeague Mid", 2, 500},
      {"Pro\nLeague Mid", 6, 0},           {"Pro\nLeague Mid", 0, 0},        {"Pro League Mid", 1, 0},
      {"", 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LeagueSummary::Reward(c.title, c.place), c.chips) << c.title << " " << c.place;
}

class LeagueTitlesMove : public test::WorldTest {};

TEST_F(LeagueTitlesMove, OneStepAtATimeStoppingAtTheEnds) {
  struct Case {
    const char* from;
    bool up;
    const char* to;
  } cases[] = {
      {"Intermediate\nLeague High", true, "Expert\nLeague Low"},
      {"Expert\nLeague High", true, "Pro\nLeague Low"},
      {"Pro\nLeague Low", false, "Expert\nLeague High"},
      {"Elite\nLeague High", true, "Elite\nLeague High"},
      {"Amateur\nLeague Low", false, "Amateur\nLeague Low"},
      {"Some other league", true, "Some other league"},
  };
  for (const Case& c : cases) {
    prefs->SetString("LEAGUE", c.from);
    c.up ? LeagueNames::MoveUp() : LeagueNames::MoveDown();
    EXPECT_EQ(prefs->GetString("LEAGUE"), c.to) << c.from;
  }
  prefs->SetString("LEAGUE", "Elite\nLeague High");
  EXPECT_FALSE(LeagueNames::CanMoveUp());
  EXPECT_TRUE(LeagueNames::CanMoveDown());
  prefs->SetString("LEAGUE", "Amateur\nLeague Low");
  EXPECT_FALSE(LeagueNames::CanMoveDown());
  // A fresh install moves from the default title, never to an empty one.
  prefs->DeleteKey("LEAGUE");
  LeagueNames::MoveUp();
  EXPECT_EQ(prefs->GetString("LEAGUE"), "Amateur\nLeague High");
}

TEST(LeagueNamesCheck, NamesAreKeptExactlyOrRefusedWithAReason) {
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";          // shalom, right to left
  const std::string emoji = "Ace\xEE\x80\x81\xEE\x80\x82";                 // two of the game's emoji characters
  const std::string accents = "Ren\xC3\xA9\xC3\xA9";
  struct Case {
    std::string raw, name;
    const char* refusal;
  } cases[] = {
      {"  ab  ", "ab", LeagueSignup::TOO_SHORT_TEXT},
      {"ab" + Cursor::END_HACK, "ab", LeagueSignup::TOO_SHORT_TEXT},
      {" \xC3\xA9\xC3\xA9 ", "\xC3\xA9\xC3\xA9", LeagueSignup::TOO_SHORT_TEXT},  // two characters, four bytes
      {"  Lucky Otter " + Cursor::END_HACK, "Lucky Otter", nullptr},
      {hebrew, hebrew, nullptr},
      {emoji, emoji, nullptr},
      {accents, accents, nullptr},
      {"Bad\tName", "Bad\tName", LeagueSignup::CONTROL_TEXT},
      {"Two\nLines", "Two\nLines", LeagueSignup::CONTROL_TEXT},
      {"abc\xE2\x80\xAEgpj", "abc\xE2\x80\xAEgpj", LeagueSignup::CONTROL_TEXT},  // a direction override
      {"Bell\x07", "Bell\x07", LeagueSignup::CONTROL_TEXT},
      {"caf\xC3", "caf\xC3", LeagueSignup::NOT_TEXT},
      {std::string(24, 'x'), std::string(24, 'x'), nullptr},
      {std::string(25, 'x'), std::string(25, 'x'), LeagueSignup::TOO_LONG_TEXT},
  };
  for (const Case& c : cases) {
    const LeagueSignup::Checked checked = LeagueSignup::CheckName(c.raw);
    EXPECT_EQ(checked.name, c.name) << c.raw;
    if (c.refusal == nullptr) {
      EXPECT_FALSE(checked.refusal) << c.raw << ": " << checked.refusal.value_or("");
    } else {
      EXPECT_EQ(checked.refusal.value_or(""), c.refusal) << c.raw;
    }
  }
}

// The panel with a hero named "hero" and no server answering: replies are
// handed to it as the transport would.
class PanelRules : public test::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // A loopback port nobody serves: what the panel sends itself fails at once.
    NetworkTools::SetServers({"127.0.0.1:1"});
    skipIntroduction();
    prefs->SetString("USERNAME", "hero");
    openLobby();
    settleAll();
  }
  // A standings reply: the rows as (name, points).
  void reply(int64_t base, const std::vector<std::pair<std::string, int64_t>>& rows, bool frozen = false,
             const std::string& title = "Amateur\nLeague Mid", int32_t seconds = 3600) {
    p::Standings s;
    s.title = title;
    s.secondsLeft = seconds;
    s.basePoints = base;
    for (const auto& [name, points] : rows) s.rows.push_back({7, name, points});
    s.frozen = frozen;
    Message m;
    m.writeByte(Networking::SUCCESS);
    m.writeBytes(p::encodeStandings(s));
    Message response(m.returnBytes());
    LeagueRanking::SyncStats0(response);
    frames(1);
  }
  void points(int64_t total) {
    prefs->SetString("UserPointsLong", std::to_string(total));
    frames(1);
  }
  std::string text(TextLabel* l) { return l->text; }
};

TEST_F(PanelRules, RankPointsAndTheTwoNearestOpponents) {
  points(1500);
  reply(500, {{"Zed", 400}, {"Amy", 1000}, {"Bob", 1200}, {"Cat", 990}, {"Dan", 3000}, {"Eve", 1100}});
  EXPECT_EQ(panel().StateName(), "live");
  // 1000 league points; Amy's tie ranks her ahead, Eve, Bob and Dan are ahead too.
  EXPECT_EQ(text(panel().rankText), "5th");
  EXPECT_EQ(prefs->GetInt("LAST_RANK"), 5);
  EXPECT_EQ(text(panel().heroPoints), "1000 points");
  EXPECT_EQ(text(panel().nameAbove), "Eve");
  EXPECT_EQ(text(panel().pointsAbove), "+100");
  EXPECT_EQ(text(panel().nameBelow), "Cat");
  EXPECT_EQ(text(panel().pointsBelow), "-10");
  EXPECT_EQ(text(panel().initialBelow), "C");
  EXPECT_TRUE(shown(panel().opponentAbove));
  EXPECT_FALSE(shown(panel().tapToSeeRankings1));
  EXPECT_EQ(prefs->GetString("LEAGUE"), "Amateur\nLeague Mid");
  EXPECT_EQ(text(panel().leagueTitle), "Amateur\nLeague Mid");
  EXPECT_EQ(text(panel().remainingTime), "01:00:00");
}

TEST_F(PanelRules, PointsTotalsBasesAndTheirAbbreviation) {
  struct Case {
    int32_t oldPoints;
    std::string longPoints;
    int64_t base;
    const char* shown;
  } cases[] = {
      {2000, "1500", 0, "2000 points"},    // the larger of the two stored totals
      {0, "700", 900, "700 points"},       // a base above the total shows the whole total
      {0, "9999", 0, "9999 points"},
      {0, "10000", 0, "10.0k"},
      {0, "not a number", 0, "0 points"},
  };
  for (const Case& c : cases) {
    prefs->SetInt("UserPoints", c.oldPoints);
    prefs->SetString("UserPointsLong", c.longPoints);
    reply(c.base, {{"Amy", 5}});
    EXPECT_EQ(text(panel().heroPoints), c.shown) << c.longPoints;
  }
}

TEST_F(PanelRules, HintsTakeTheSlotsOfMissingOpponentsUntilTheTableIsOpened) {
  points(100);
  reply(0, {{"Amy", 500}});
  EXPECT_TRUE(shown(panel().opponentAbove));
  EXPECT_FALSE(shown(panel().opponentBelow));
  EXPECT_TRUE(shown(panel().tapToSeeRankings1));
  EXPECT_EQ(text(panel().nameBelow), "");
  panel().ShowLeagueSummary();
  panel().HideLeagueSummary();
  reply(0, {{"Amy", 600}});
  EXPECT_FALSE(shown(panel().tapToSeeRankings1));
  EXPECT_FALSE(shown(panel().opponentBelow));
  // Alone at the top: the above slot's hint, had the table not been opened.
  prefs->SetInt("LEAGUE_SUMMARY_SEEN", 0);
  reply(0, {{"Amy", 5}});
  EXPECT_FALSE(shown(panel().opponentAbove));
  EXPECT_TRUE(shown(panel().tapToSeeRankings2));
  EXPECT_EQ(text(panel().rankText), "1st");
}

TEST_F(PanelRules, TheStandingsTableListsTiesAheadAndMarksTheHero) {
  prefs->SetString("NEW_USERNAME", "Shown Name");
  points(300);
  reply(0, {{"Amy", 300}, {"Bob", 900}, {"hero", 300}, {"Cat", 10}, {"Dan", 250}, {"Eve", 200}, {"Fay", 100}});
  panel().ShowLeagueSummary();
  EXPECT_TRUE(shown(panel().leagueSummaryCanvas));
  EXPECT_EQ(text(panel().leagueSummaryTitle), "Amateur Mid Rankings");
  EXPECT_TRUE(shown(panel().promotion));
  EXPECT_TRUE(shown(panel().demotion));
  const auto& rows = panel().summaryRows;
  ASSERT_EQ(rows.size(), 25U);
  const char* users[] = {"Bob", "Amy", "Shown Name (you)", "Shown Name (you)", "Dan", "Eve", "Fay", "Cat"};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(rows[i].user, users[i]) << i;
  EXPECT_EQ(rows[0].place, "1st");
  EXPECT_EQ(rows[0].reward, "1000");
  EXPECT_EQ(rows[4].reward, "200");
  EXPECT_EQ(rows[5].reward, "");
  EXPECT_TRUE(rows[2].isUser);
  EXPECT_FALSE(rows[1].isUser);
  EXPECT_EQ(rows[8].place, "");
  EXPECT_EQ(rows[24].user, "");
  frames(2);
  // The scroller's cells show the rows: the first cell's labels and the hero's highlight.
  SceneObject* content = panel().leagueSummaries->scrollContent->object();
  SceneObject* first = content->Find("0");
  SceneObject* third = content->Find("2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(first->Find("user")->Get<TextLabel>()->text, "Bob");
  EXPECT_EQ(first->Find("reward")->Get<TextLabel>()->text, "1000");
  EXPECT_FLOAT_EQ(third->Find("background")->Get<Sprite>()->color.a, 0.37f);
  EXPECT_FLOAT_EQ(first->Find("background")->Get<Sprite>()->color.a, 0.24f);
  EXPECT_FLOAT_EQ(first->Find("user")->Get<TextLabel>()->color.a, 0.64f);

  // A reply while the table is open draws it again.
  reply(0, {{"Amy", 5000}});
  EXPECT_EQ(panel().summaryRows[0].user, "Amy");
  EXPECT_EQ(content->Find("0")->Find("user")->Get<TextLabel>()->text, "Amy");
}

TEST_F(PanelRules, ATitleAtEitherEndHidesItsMarker) {
  reply(0, {}, false, "Elite\nLeague High");
  panel().ShowLeagueSummary();
  EXPECT_FALSE(shown(panel().promotion));
  EXPECT_TRUE(shown(panel().demotion));
  reply(0, {}, false, "Amateur\nLeague Low");
  EXPECT_TRUE(shown(panel().promotion));
  EXPECT_FALSE(shown(panel().demotion));
}

TEST_F(PanelRules, BadRepliesAreLoggedNotDrawnTwiceAndNeverCrash) {
  points(100);
  reply(0, {{"Amy", 500}});
  ASSERT_EQ(text(panel().nameAbove), "Amy");
  // A block that ends inside the rows: the error is logged with the name and the bar keeps its last drawing.
  p::Standings s;
  s.title = "Amateur\nLeague Mid";
  s.secondsLeft = 3600;
  s.rows = {{1, "Bob", 900}, {2, "Cat", 800}};
  Bytes block = p::encodeStandings(s);
  block.resize(block.size() - 12);
  Message m;
  m.writeByte(Networking::SUCCESS);
  m.writeBytes(block);
  Message response(m.returnBytes());
  test::LogCapture log;
  Util::forceLog() = true;
  LeagueRanking::SyncStats0(response);
  frames(3);
  Util::forceLog() = false;
  EXPECT_TRUE(log.contains("ERROR PROCESSING LEAGUE STATS: #hero#"));
  int errors = 0;
  for (const auto& line : log.lines()) errors += line.find("ERROR PROCESSING LEAGUE STATS") != std::string::npos ? 1 : 0;
  // Once when drawn (the Util log and the warning line), not again every frame.
  EXPECT_LE(errors, 2);
  EXPECT_EQ(text(panel().nameAbove), "Amy");
  // A cut-short reply without its block at all, and a bad status: the offline message, no alert.
  Message cut;
  cut.writeByte(Networking::SUCCESS);
  cut.write2Bytes(5);
  Message cutReply(cut.returnBytes());
  LeagueRanking::SyncStats0(cutReply);
  Message bad;
  bad.writeByte(Networking::ERROR);
  Message badReply(bad.returnBytes());
  LeagueRanking::SyncStats0(badReply);
  frames(1);
  EXPECT_EQ(panel().StateName(), "offline");
  EXPECT_TRUE(ui->alerts.empty());
  // A good reply brings the bar back.
  reply(0, {{"Amy", 500}});
  EXPECT_EQ(panel().StateName(), "live");
}

TEST_F(PanelRules, FrozenStandingsAreNotAskedForAgain) {
  reply(0, {{"Amy", 500}}, true);
  EXPECT_EQ(panel().StateName(), "frozen");
  const int sent = LeagueRanking::state().statsRequests;
  for (int i = 0; i < 5; ++i) {
    advance(11);
    frames(1);
  }
  EXPECT_EQ(LeagueRanking::state().statsRequests, sent);
  // Live standings are asked for every 10 seconds, whatever came back.
  reply(0, {{"Amy", 500}});
  const int live = LeagueRanking::state().statsRequests;
  EXPECT_EQ(live, sent + 1);  // at once: the last request is long past
  for (int i = 0; i < 5; ++i) {
    advance(11);
    frames(1);
  }
  EXPECT_EQ(LeagueRanking::state().statsRequests, live + 5);
}

TEST_F(PanelRules, TheEndOfALeaguePaysOnceAndMovesUp) {
  int64_t paid = 0;
  int payments = 0;
  onRewardPaid([&] {
    paid += Wallet::lastMove().chips;
    ++payments;
  });
  points(5000);
  reply(0, {{"Amy", 9000}, {"Bob", 8000}, {"Cat", 10}}, false, "Pro\nLeague Mid", 100);
  EXPECT_EQ(prefs->GetInt("LAST_RANK"), 3);
  advance(100);
  frames(1);
  EXPECT_EQ(panel().StateName(), "ended");
  EXPECT_TRUE(LeagueSummary::leagueHasEnded());
  EXPECT_EQ(text(panel().leagueEndedInfo1), "The Pro Mid League has ended.");
  EXPECT_EQ(text(panel().leagueEndedInfo2), "You wound up ranking 3rd in the League!");
  EXPECT_EQ(text(panel().leagueEndedInfo3), "You've won 25.0k chips and moved up to the next League!");
  EXPECT_EQ(text(panel().leagueEndedOKButton), "Cool!");
  EXPECT_TRUE(shown(panel().fallingChips));
  // The chips fall.
  SceneObject* chip = panel().fallingChips->child(0);
  const float top = chip->Get<RectTransform>()->AnchoredPosition().y;
  frames(10);
  EXPECT_LT(chip->Get<RectTransform>()->AnchoredPosition().y, top);
  EXPECT_EQ(prefs->GetInt("LEAGUE_CHIPS_WON"), 25000);
  // Nothing more is asked for while the result shows.
  const int sent = LeagueRanking::state().statsRequests;
  advance(30);
  frames(3);
  EXPECT_EQ(LeagueRanking::state().statsRequests, sent);

  panel().LeagueEndedButton();
  EXPECT_EQ(paid, 25000);
  EXPECT_EQ(prefs->GetInt("LEAGUE_CHIPS_WON"), 0);
  EXPECT_EQ(prefs->GetString("LEAGUE"), "Pro\nLeague High");
  EXPECT_EQ(prefs->GetInt("LEAGUE_END_TIME"), 0);
  EXPECT_EQ(LeagueRanking::state().newLeagueRequests, 1);
  EXPECT_FALSE(LeagueSummary::leagueHasEnded());
  // The step runs only once per end.
  LeagueSummary::LeagueHasPossiblyEnded0();
  EXPECT_EQ(payments, 1);
  EXPECT_EQ(prefs->GetString("LEAGUE"), "Pro\nLeague High");
  // The new league could not be made (no server): the alert, and a retry at the next start.
  settleAll();
  EXPECT_EQ(ui->alerts, std::vector<std::string>{LeagueRanking::NEW_LEAGUE_FAILED_TEXT});
  EXPECT_EQ(prefs->GetInt("NEED_TO_CREATE_LEAGUE"), 1);
}

TEST_F(PanelRules, LowRanksAtTheEnd) {
  struct Case {
    int rank;
    const char* title;
    const char* info3;
    const char* button;
    const char* after;
  } cases[] = {
      {21, "Amateur\nLeague Low", "Next time, rank top 5 and win free chips and a promotion to the next League!", "Got It!",
       "Amateur\nLeague Low"},
      {22, "Expert\nLeague Mid", "As one of the lowest five ranks, you've dropped down to the next League.", "Got It!",
       "Expert\nLeague Low"},
      {9, "Expert\nLeague Mid", "Next time, rank top 5 and win free chips and a promotion to the next League!", "Got It!",
       "Expert\nLeague Mid"},
      // Never ranked: a top-five place worth nothing.
      {0, "Elite\nLeague High", "You've won 0 chips!", "Cool!", "Elite\nLeague High"},
  };
  int payments = 0;
  onRewardPaid([&] { ++payments; });
  for (const Case& c : cases) {
    prefs->SetString("LEAGUE", c.title);
    prefs->SetInt("LAST_RANK", c.rank);
    panel().LeagueEnded();
    EXPECT_EQ(text(panel().leagueEndedInfo3), c.info3) << c.rank;
    EXPECT_EQ(text(panel().leagueEndedOKButton), c.button) << c.rank;
    EXPECT_EQ(shown(panel().fallingChips), c.rank < 6) << c.rank;
    panel().LeagueEndedButton();
    EXPECT_EQ(prefs->GetString("LEAGUE"), c.after) << c.rank;
  }
  EXPECT_EQ(payments, 0);
}

TEST_F(PanelRules, AnEndPassedWhileHiddenShowsWhenThePanelIsShownAgain) {
  reply(0, {{"Amy", 500}}, false, "Amateur\nLeague Mid", 50);
  LeagueRanking::HideLeagueRanking();
  advance(60);
  frames(2);
  EXPECT_FALSE(LeagueSummary::leagueHasEnded());
  LeagueRanking::ShowLeagueRanking();
  frames(1);
  EXPECT_EQ(panel().StateName(), "ended");
}

TEST_F(PanelRules, AResultLeftUpWhileAtATableIsStillThereOnReturn) {
  int payments = 0;
  onRewardPaid([&] { ++payments; });
  points(100);
  reply(0, {{"Amy", 5}}, false, "Amateur\nLeague Mid", 20);
  advance(30);
  frames(1);
  ASSERT_EQ(panel().StateName(), "ended");
  // Off to a table and back: the lobby's screen is built anew.
  openLobby();
  frames(1);
  EXPECT_EQ(panel().StateName(), "ended");
  EXPECT_EQ(panel().leagueEndedInfo3->text, "You've won 1000 chips and moved up to the next League!");
  panel().LeagueEndedButton();
  EXPECT_EQ(payments, 1);
  EXPECT_EQ(prefs->GetString("LEAGUE"), "Amateur\nLeague High");
}

TEST_F(PanelRules, OpeningTheTableWithNoStandingsHeldRunsTheEndStep) {
  // While a new league is being made the standings are dropped each frame.
  reply(0, {{"Amy", 500}});
  LeagueRanking::state().creatingNewLeague = true;
  frames(1);
  EXPECT_FALSE(LeagueRanking::state().leagueStats);
  prefs->SetInt("LAST_RANK", 2);
  panel().ShowLeagueSummary();
  EXPECT_EQ(prefs->GetString("LEAGUE"), "Amateur\nLeague High");
  EXPECT_EQ(LeagueRanking::state().newLeagueRequests, 1);
  EXPECT_FALSE(shown(panel().leagueSummaryCanvas));
}

TEST_F(PanelRules, TheRewardIsPaidIntoTheWalletOnceWithoutTheScreen) {
  prefs->SetInt("LEAGUE_CHIPS_WON", 700);
  const int64_t before = Wallet::Current().bankroll();
  for (int step = 0; step < 2; ++step) {
    LeagueSummary::leagueHasEnded() = true;
    LeagueSummary::LeagueHasPossiblyEnded0();
  }
  EXPECT_EQ(Wallet::Current().bankroll(), before + 700);
  EXPECT_EQ(Wallet::lastMove().reason, ChipReason::LeagueReward);
  EXPECT_EQ(prefs->GetInt("LEAGUE_CHIPS_WON"), 0);
}

TEST_F(PanelRules, ComingBackToTheForegroundAsksForStandingsAtOnce) {
  reply(0, {{"Amy", 500}});
  frames(1);
  const int sent = LeagueRanking::state().statsRequests;
  frames(3);
  EXPECT_EQ(LeagueRanking::state().statsRequests, sent);
  AppFocus::Changed(false);
  AppFocus::Changed(true);
  frames(1);
  EXPECT_EQ(LeagueRanking::state().statsRequests, sent + 1);
}

TEST_F(PanelRules, ALaterVisitDrawsTheStandingsHeldWithoutASpinner) {
  points(100);
  reply(0, {{"Amy", 500}});
  EXPECT_FALSE(panel().waitIndicator->Showing());
  openLobby();
  frames(1);
  EXPECT_EQ(panel().StateName(), "live");
  EXPECT_EQ(panel().nameAbove->text, "Amy");
  EXPECT_FALSE(panel().waitIndicator->Showing());
}

TEST_F(PanelRules, AlertsReachTheOneAlertExactly) {
  // With the game's own alert side, a refused name shows its text in the alert's label.
  Networking::SetUi(nullptr);
  signup().enteredUsername->SetText(" x ");
  signup().AcceptName();
  frames(1);
  EXPECT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, LeagueSignup::TOO_SHORT_TEXT);
  EXPECT_EQ(signup().enteredUsername->EnteredText(), "");
}

}  // namespace
}  // namespace lumi
