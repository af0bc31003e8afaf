// The menu, options and rankings screens: reached and closed through the
// scene stack, the options stored and taken by the next table, and a
// rankings screen that says what it cannot show.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "animation/CustomAnimation.h"
#include "league/LeagueRanking.h"
#include "league/LeagueSignup.h"
#include "league/Networking.h"
#include "league/protocol/LeagueProtocol.h"
#include "ui/Iris.h"
#include "ui/TextEntryBox.h"
#include "platform/Device.h"
#include "platform/Keys.h"
#include "platform/Session.h"
#include "table/Opponent.h"
#include "table/Sounds.h"

namespace lumi {
namespace {

// Drives the menu, options and rankings screens the way a player does: a tap or key press, a few
// frames for the scene change to happen, then a look at the scene, its texts and the stored
// preferences. Screens are reached either by tapping through from the lobby, which builds up the
// scene stack, or by loading one directly, in which case the stack is initialised before it is
// used. The preferences, the league username and the scene stack are the state shared between the
// screens. MenusLeagueTest builds on this fixture with a signed-up player and standings.
class MenusTest : public test::LobbyTest {
 protected:
  // A failed ASSERT in a helper leaves only the helper, so the calling test carries on with
  // whatever screen is up.
  void tapClose() {
    ASSERT_TRUE(tap("RedCloseBox"));
    frames(2);
  }
  void choose(const std::string& button) {
    ASSERT_TRUE(tap(button)) << button;
    frames(1);
  }
};

TEST_F(MenusTest, TheMenuOpensItsScreensAndEachCloseBoxGoesBackOne) {
  test::LogCapture log;
  openLobby();
  ASSERT_TRUE(tap("Menu"));
  frames(2);
  ASSERT_EQ(scene(), Menu::SCENE);
  // The stack is listed from the top: the menu in front, the lobby it will return to behind it.
  EXPECT_EQ(SceneStack::scenes(), (std::vector<std::string>{"Menu", "Tables"}));
  const std::pair<const char*, const char*> entries[] = {
      {"Options", "OPTIONS"},   {"Rankings", "RANKINGS"},     {"LastHands", "LAST HANDS"},
      {"Statistics", "STATISTICS"}, {"Cashier", "CASHIER"},  {"Video", "STRATEGY VIDEO"},
      {"ChangeLeagueName", "CHANGE LEAGUE NAME"}};
  for (const auto& [name, label] : entries) EXPECT_EQ(widgets::ButtonLabel(find(name))->text, label);
  // Its foot says the version and the remote rules' switches (all off by default).
  EXPECT_EQ(text("Version"), "Version " + Device::Version());
  EXPECT_EQ(text("ConfigString"), "000000");
  // Without a league name the name change is dimmed and does nothing.
  EXPECT_TRUE(shown("Dim"));
  // This writes the shared name in place while the menu is open, so the entry has to light up on
  // the next frame without the menu being reopened.
  Networking::username() = "heroine";
  frames(1);
  EXPECT_FALSE(shown("Dim"));

  // The strategy video opens over the menu and its close box comes back.
  ASSERT_TRUE(tap("Video"));
  frames(2);
  ASSERT_EQ(scene(), "Video");
  EXPECT_EQ(SceneStack::scenes(), (std::vector<std::string>{"Video", "Menu", "Tables"}));
  tapClose();
  EXPECT_EQ(scene(), Menu::SCENE);

  ASSERT_TRUE(tap("Options"));
  frames(2);
  ASSERT_EQ(scene(), OptionsScreen::SCENE);
  EXPECT_EQ(SceneStack::scenes(), (std::vector<std::string>{"Options", "Menu", "Tables"}));
  // Esc is the close box's key.
  ASSERT_TRUE(KeyInput::Press(Key::Escape));
  frames(2);
  EXPECT_EQ(scene(), Menu::SCENE);
  ASSERT_TRUE(tap("Rankings"));
  frames(2);
  ASSERT_EQ(scene(), RankingsScreen::SCENE);
  // Nothing held yet: on its way, or offline once the request has failed.
  const std::string standings = text("Standings");
  // Either text may be up, depending on how far the request got in two frames. The
  // missing-username text cannot be right here, since the name was set above.
  EXPECT_TRUE(standings == RankingsScreen::LOADING || standings == LeagueRanking::OFFLINE_TEXT) << standings;
  tapClose();
  // The last hands and the statistics are screens of the stack too; BACK
  // and Esc go back one.
  ASSERT_TRUE(tap("LastHands"));
  frames(2);
  ASSERT_EQ(scene(), "LastHands");
  EXPECT_EQ(SceneStack::scenes(), (std::vector<std::string>{"LastHands", "Menu", "Tables"}));
  ASSERT_TRUE(tap("Back"));
  frames(2);
  // This tap also proves that Back returned to the menu, because the Statistics entry is there.
  ASSERT_TRUE(tap("Statistics"));
  frames(2);
  ASSERT_EQ(scene(), "Statistics");
  ASSERT_TRUE(KeyInput::Press(Key::Escape));
  frames(2);
  EXPECT_EQ(scene(), Menu::SCENE);
  tapClose();
  EXPECT_EQ(scene(), Tables::SCENE);
  EXPECT_EQ(SceneStack::scenes(), (std::vector<std::string>{"Tables"}));
}

// The tournament edition has no leagues: its menu (the same screen) leaves
// out their standings and the change of league name.
TEST_F(MenusTest, TheTournamentEditionsMenuHasNoLeagueEntries) {
  // The edition has to be set before the menu is loaded. The league entries are then expected to
  // be absent altogether, not merely dimmed as they are without a username.
  Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
  ASSERT_TRUE(Scenes::LoadNow(Menu::SCENE));
  frames(2);
  for (const char* name : {"Options", "LastHands", "Statistics", "Cashier", "Video"}) EXPECT_TRUE(shown(name)) << name;
  EXPECT_EQ(find("Rankings"), nullptr);
  EXPECT_EQ(find("ChangeLeagueName"), nullptr);
  EXPECT_EQ(text("ConfigString"), "000000");
}

TEST_F(MenusTest, RankingsSayTheLeagueNeedsAUsername) {
  openLobby();
  ASSERT_TRUE(tap("Rankings"));
  frames(2);
  ASSERT_EQ(scene(), RankingsScreen::SCENE);
  EXPECT_EQ(text("Title"), "Rankings");
  EXPECT_EQ(text("Standings"),
            "Your league standings appear here once you have a league username.\n\nJoin a League from the lobby to get one.");
}

TEST_F(MenusTest, TheOptionsAreStoredAndShownChosen) {
  ASSERT_TRUE(Scenes::LoadNow(OptionsScreen::SCENE));
  frames(1);
  const std::pair<const char*, const char*> rows[] = {{"Row0", "Animations"},  {"Row1", "Sounds"},
                                                      {"Row2", "Blinds double"}, {"Row3", "Opponents"},
                                                      {"Row4", "Name my hand"},  {"Row5", "Opponents play"}};
  for (const auto& [name, title] : rows) EXPECT_EQ(text(name), title);
  EXPECT_EQ(text("Note"), "A table takes these when it opens.");
  // Judges a choice by the picture its button wears, not by the preference, so the loop below
  // checks the stored value and the display separately.
  const auto chosen = [&](const std::string& button) {
    return find(button)->Get<Sprite>()->pictureName == "buttons/button_check_call";
  };
  EXPECT_TRUE(chosen("prefs_animation_0"));
  EXPECT_FALSE(chosen("prefs_animation_2"));
  struct Pick {
    const char* button;
    const char* key;
    int value;
    const char* label;
  };
  // The number ending a button's name is the value it stores: prefs_blinds_3 stores 3 under
  // prefs_blinds and reads "15 min".
  const Pick picks[] = {{"prefs_animation_2", "prefs_animation", 2, "Off"}, {"prefs_sound_1", "prefs_sound", 1, "Off"},
                        {"prefs_blinds_3", "prefs_blinds", 3, "15 min"},    {"prefs_opponents_2", "prefs_opponents", 2, "Three"},
                        {"prefs_hand_name_1", "prefs_hand_name", 1, "On"},  {"prefs_bot_level_1", "prefs_bot_level", 1, "Expert"}};
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.button);
    EXPECT_EQ(widgets::ButtonLabel(find(p.button))->text, p.label);
    choose(p.button);
    // The default of -1 is none of the picked values, so a tap that stores nothing fails here.
    EXPECT_EQ(prefs->GetInt(p.key, -1), p.value);
    EXPECT_TRUE(chosen(p.button));
  }
  // A row has one choice at a time: picking animation 2 must have unmarked 0.
  EXPECT_FALSE(chosen("prefs_animation_0"));
  // A stored value the row does not offer shows as the first choice.
  prefs->SetInt("prefs_sound", 7);
  // The screen was loaded without the stack, hence the initialising before the reload. The loop
  // left sounds at 1, so finding 0 marked shows the fallback for 7 and not a leftover pick.
  SceneStack::EnsureInitialised();
  SceneStack::ReloadScene();
  frames(2);
  EXPECT_TRUE(chosen("prefs_sound_0"));
}

TEST_F(MenusTest, TheNextTableTakesTheOptions) {
  std::vector<int> levels;
  Session::Current().provide<TableBots>(std::make_unique<test::TableBotsOf>([&](int level) -> std::unique_ptr<OpponentBot> {
    levels.push_back(level);
    return std::make_unique<FixedVectorBot>();
  }));
  ASSERT_TRUE(Scenes::LoadNow(OptionsScreen::SCENE));
  SceneStack::EnsureInitialised();
  frames(1);
  choose("prefs_opponents_1");
  choose("prefs_animation_2");
  choose("prefs_bot_level_1");
  // With sounds on, a tap clicks.
  EXPECT_FALSE(audio->played().empty());
  choose("prefs_sound_1");
  // Clearing after the sound is switched off drops the clicks of the earlier taps, so the silence
  // is measured on the blinds tap alone.
  audio->Clear();
  choose("prefs_blinds_0");
  EXPECT_TRUE(audio->played().empty()) << "sounds off: no click";

  // The table is opened only after the picks, as it takes the options when it opens.
  SceneStack::PushScene(Tables::SCENE);
  frames(2);
  sitAt(1);
  ASSERT_EQ(scene(), GameBoardScene::SCENE);
  // Seats count from 1 and the opponents array from 0, so seat 3 is opponents[2].
  TableView* view = TableView::singleton();
  // One opponent, in seat 3.
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(view->opponents[static_cast<size_t>(s - 1)]->object()->activeSelf(), s == 3) << s;
  EXPECT_TRUE(CustomAnimation::noAnimation());
  EXPECT_TRUE(Sounds::state().noSound);
  // Checked first because back() on an empty vector is undefined.
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.back(), 1);
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

class MenusLeagueTest : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    // The name goes into both the stored preferences and the name held in memory, so the two agree
    // from the start.
    prefs->SetString("USERNAME", "heroine");
    Networking::username() = "heroine";
  }
  // The standings as a reply brings them.
  void standings(const std::vector<std::pair<std::string, int64_t>>& rows) {
    protocol::Standings s;
    s.title = "Pro\nLeague Low";
    s.secondsLeft = 600;
    for (const auto& [name, points] : rows) s.rows.push_back({0, name, points});
    Message m;
    // Laid out as a reply: the success byte first, then the encoded standings. The bytes go into a
    // second Message, which is read from its beginning.
    m.writeByte(Networking::SUCCESS);
    m.writeBytes(protocol::encodeStandings(s));
    Message reply(m.returnBytes());
    LeagueRanking::SyncStats0(reply);
    prefs->SetString("LEAGUE", s.title);
  }
  // Rows are objects named by their index, from "0". A missing row gives "(no cell)", which is a
  // readable mismatch and differs from a row that is there but blank.
  std::string cell(int row, const char* label) {
    SceneObject* c = find("leagueSummaries")->FindDeep(std::to_string(row));
    return c != nullptr ? c->Find(label)->Get<TextLabel>()->text : "(no cell)";
  }
};

TEST_F(MenusLeagueTest, RankingsListTheStandingsHeldAndRedrawWhenNewOnesCome) {
  // The player's own points come from this preference, not from the reply. With 300 they rank
  // between Amy's 900 and Bob's 100, which puts "heroine (you)" in row 1.
  prefs->SetString("UserPointsLong", "300");
  standings({{"Amy", 900}, {"Bob", 100}});
  openLobby();
  ASSERT_TRUE(tap("Rankings"));
  frames(3);
  ASSERT_EQ(scene(), RankingsScreen::SCENE);
  EXPECT_EQ(text("League"), "Pro Low Rankings");
  EXPECT_FALSE(shown("Standings"));
  EXPECT_EQ(cell(0, "user"), "Amy");
  EXPECT_EQ(cell(1, "user"), "heroine (you)");
  EXPECT_EQ(cell(1, "reward"), "25.0k");
  EXPECT_EQ(cell(2, "points"), "100");
  // An empty text, not "(no cell)": the row after the last player exists but is blank.
  EXPECT_EQ(cell(3, "place"), "");
  // New standings arrive while the screen is open. Bob's 5000 now beats Amy's 900, so he must move
  // to row 0 without the screen being reopened.
  standings({{"Amy", 900}, {"Bob", 5000}});
  frames(2);
  EXPECT_EQ(cell(0, "user"), "Bob");
}

TEST_F(MenusLeagueTest, TheMenuChangesTheLeagueNameInAFormOfItsOwn) {
  openLobby();
  ASSERT_TRUE(tap("Menu"));
  frames(2);
  ASSERT_TRUE(tap("ChangeLeagueName"));
  frames(2);
  ASSERT_NE(LeagueSignup::changeLeagueNameCanvas(), nullptr);
  // The form hangs under the menu's own root and is not a scene of the stack, so the scene is
  // still the menu once it closes.
  EXPECT_EQ(LeagueSignup::changeLeagueNameCanvas()->Root()->name, Menu::SCENE);
  LeagueSignup* form = LeagueSignup::changeLeagueNameCanvas()->GetInChildren<LeagueSignup>();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->changeName);
  EXPECT_EQ(form->enteredUsername->EnteredText(), "heroine");
  form->enteredUsername->SetText("Queen of Hearts");
  ASSERT_TRUE(tap(find("ChangeNameForm")->FindDeep("Accept")));
  frames(2);
  // Accepting only stores the wanted name under NEW_USERNAME; the name in use stays as it was.
  EXPECT_EQ(prefs->GetString("NEW_USERNAME"), "Queen of Hearts");
  EXPECT_EQ(Networking::username(), "heroine");
  EXPECT_EQ(LeagueSignup::changeLeagueNameCanvas(), nullptr);
  EXPECT_EQ(scene(), Menu::SCENE);
}

TEST_F(MenusLeagueTest, EscClosesTheChangeNameScreenWithTheKeyboardUpOrNot) {
  openLobby();
  ASSERT_TRUE(tap("Menu"));
  frames(2);
  // Both passes run over the same open menu, so the second also shows that the form can be opened
  // again after Esc closed it.
  for (const bool keyboardUp : {true, false}) {
    SCOPED_TRACE(keyboardUp);
    ASSERT_TRUE(tap("ChangeLeagueName"));
    frames(12);  // the box takes the focus a tenth of a second after it opens
    ASSERT_NE(LeagueSignup::changeLeagueNameCanvas(), nullptr);
    // No server here: the suggestions fail with an alert, the topmost thing,
    // which the first Esc closes.
    if (Iris::alertVisible()) {
      ASSERT_TRUE(KeyInput::Press(Key::Escape));
      frames(2);
      EXPECT_FALSE(Iris::alertVisible());
      // Esc must have taken the alert alone and left the form beneath it open.
      ASSERT_NE(LeagueSignup::changeLeagueNameCanvas(), nullptr);
    }
    LeagueSignup* form = LeagueSignup::changeLeagueNameCanvas()->GetInChildren<LeagueSignup>();
    ASSERT_NE(form, nullptr);
    // The wait above lets the box take its focus by itself first; otherwise that could happen
    // after the clearing and bring the keyboard back.
    if (keyboardUp) {
      form->enteredUsername->GainFocus();
    } else {
      TextFocus::Clear();
    }
    EXPECT_EQ(TextFocus::Active(), keyboardUp);
    // One press has to be enough even with the box focused: Esc may not be spent on putting the
    // keyboard away.
    ASSERT_TRUE(KeyInput::Press(Key::Escape));
    frames(2);
    EXPECT_EQ(LeagueSignup::changeLeagueNameCanvas(), nullptr);
    EXPECT_EQ(find("changeLeagueNameCanvas"), nullptr);
    EXPECT_EQ(scene(), Menu::SCENE) << "only the form closes, not the menu";
  }
}

}  // namespace
}  // namespace lumi
