// What a table opens with: the cash table's seats drawn at the opening, a
// tournament's seats taken as given, and what the table start offers.
#include <set>

#include "support/QuietLobby.h"
#include "TableFixture.h"
#include "platform/Device.h"
#include "platform/Links.h"
#include "platform/Settings.h"

namespace lumi::test {
namespace {

// Records the opening setup at the moment the game board is pushed, so a test can inspect what the
// table would start with, without running it. A refused opening leaves the list empty. The first
// two tests work this way through Game::OpenTable; the last one runs table starts and looks at the
// confirmations they raise.
class OpeningLobby : public QuietLobby {
 public:
  void pushGameBoard() override { opened.push_back(Game::openingSetup()); }
  std::vector<TableSetup> opened;
};

class TableOpening : public TableTest {
 protected:
  TableSetup setupWithRoster() {
    TableSetup setup;
    setup.host = &lobby;
    // Every character comes up twice in a row: a seat must draw again.
    setup.roster.RandomOpponentIndex = [this](int) { return (next++ / 2) % 7; };
    // Name and picture are built from the index, so a seat's texts can be checked against its
    // character.
    setup.roster.ReturnName = [](int i) { return "Name" + std::to_string(i); };
    setup.roster.ReturnSprite = [](int i) { return "face_" + std::to_string(i); };
    return setup;
  }
  OpeningLobby lobby;
  // Counts the draws: 0, 0, 1, 1, 2, 2. The first seat takes 0, the next must refuse the second 0
  // and take 1, the third refuses 1 and takes 2.
  int next = 0;
};

TEST_F(TableOpening, ACashTableIsSeatedWhenItOpens) {
  prefs->SetInt("prefs_opponents", 2);  // three opponents
  prefs->SetString("UserPointsLong", "4200");
  ASSERT_TRUE(Game::OpenTable(2, setupWithRoster()));
  ASSERT_EQ(lobby.opened.size(), 1u);
  const TableSetup& s = lobby.opened[0];
  EXPECT_EQ(s.stacks(), (std::array<int, 6>{1000, 0, 1000, 1000, 1000, 0}));
  // A set drops duplicates, so a size of 3 proves the three characters differ.
  std::set<int> characters;
  for (int seat : {2, 3, 4}) {
    const SeatSetup& at = s.seats[static_cast<size_t>(seat)];
    EXPECT_TRUE(at.occupied);
    EXPECT_EQ(at.name, "Name" + std::to_string(at.character));
    EXPECT_EQ(at.picture, "face_" + std::to_string(at.character));
    characters.insert(at.character);
  }
  EXPECT_EQ(characters.size(), 3u);
  for (int seat : {1, 5}) EXPECT_FALSE(s.seats[static_cast<size_t>(seat)].occupied);
  EXPECT_EQ(prefs->GetString("STARTING_LEAGUE_POINTS"), "4200");
}

TEST_F(TableOpening, ATournamentTableNeedsItsTournament) {
  // The identifier is global, so it is put back at the end; the checks between are EXPECTs, which
  // don't leave the test early.
  Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
  EXPECT_FALSE(Game::OpenTable(1, setupWithRoster()));
  EXPECT_TRUE(lobby.opened.empty());
  Device::SetApplicationIdentifier(Device::DEFAULT_APPLICATION_IDENTIFIER);
}

TEST_F(TableOpening, TheStartOffersTheStrategyVideoTwiceAtMost) {
  AppConfig::params().showVideoPrompt = true;
  Settings::Override("links.strategy_video", "https://videos.example/poker-ai");
  Links::Recorder links;
  table->seat({1000, 1000, 1000, 1000, 1000, 1000});
  table->frames(1);
  ASSERT_EQ(view().confirmations.size(), 1u);
  EXPECT_EQ(view().confirmations[0].button, "Sure!");
  EXPECT_FALSE(view().confirmations[0].forced);
  view().pressConfirmation();
  EXPECT_EQ(links.opened(), std::vector<std::string>{"https://videos.example/poker-ai"});

  // A new table object still counts the offer made at the first one: it asks with another button
  // text, and the third table doesn't ask.
  HeadlessTable second;
  second.frames(1);
  ASSERT_EQ(second.view().confirmations.size(), 1u);
  EXPECT_EQ(second.view().confirmations[0].button, "Yes!");
  HeadlessTable third;
  third.frames(1);
  EXPECT_TRUE(third.view().confirmations.empty());
  Settings::Reset();
}

}  // namespace
}  // namespace lumi::test
