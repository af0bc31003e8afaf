// The last hands: read from the day files newest first, each with her
// result, a damaged file's readable hands and the line that stopped it, the
// list on screen in the scroller, and a hand replayed street by street on
// the table's view while the table underneath keeps its stacks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ReviewFixture.h"
#include "review/HandReplay.h"
#include "review/LastHandsScreen.h"
#include "table/CardAnimator.h"
#include "table/GameBoardScene.h"
#include "ui/Widgets.h"

namespace lumi {
namespace {

using review::HandReplay;
using review::LastHandsScreen;
using test::ReviewTest;

TEST_F(ReviewTest, HandsAreReadNewestFirstWithTheHerosResult) {
  writeDay("2026-12-23", test::foldedHand(5) + test::foldedHand(6));
  writeDay("2026-12-24", test::SIDE_POT_HAND);
  const review::HandList all = review::ReadHands(review::HistoryFolder());
  ASSERT_EQ(all.hands.size(), 3u);
  EXPECT_TRUE(all.problems.empty());
  EXPECT_EQ(all.hands[0].number, 7);
  EXPECT_EQ(all.hands[1].number, 6);
  EXPECT_EQ(all.hands[2].number, 5);
  // Her 500 in, the side pot of 600 back; her big blind lost.
  EXPECT_EQ(review::HeroResult(all.hands[0]), 100);
  EXPECT_EQ(review::HeroResult(all.hands[1]), -10);
  const LastHandsScreen::Row side = LastHandsScreen::RowFor(all.hands[0]);
  EXPECT_EQ(side.result, "+$100");
  EXPECT_EQ(side.cards, "K♠ K♦");
  EXPECT_EQ(side.pot, "pot $1200");
  const LastHandsScreen::Row folded = LastHandsScreen::RowFor(all.hands[1]);
  EXPECT_EQ(folded.result, "-$10");
  EXPECT_EQ(folded.cards, "10♥ 9♥");
  EXPECT_EQ(folded.pot, "pot $25");
  EXPECT_EQ(review::ReadHands(review::HistoryFolder(), 2).hands.size(), 2u);
}

// A file cut in the middle of a hand, and one with a line that is not a
// hand history's: the hands before are listed and the line is named.
TEST_F(ReviewTest, ADamagedFileListsWhatItCanReadAndTheLineThatStoppedIt) {
  const std::string whole = test::foldedHand(5);
  const std::string cut = test::foldedHand(6).substr(0, 300);
  writeDay("2026-12-22", whole + cut);
  std::string garbled = test::foldedHand(8);
  garbled.replace(garbled.find("Rex: folds"), 10, "Rex: juggles");
  writeDay("2026-12-23", test::foldedHand(7) + garbled);
  const review::HandList list = review::ReadHands(review::HistoryFolder());
  ASSERT_EQ(list.hands.size(), 2u);
  EXPECT_EQ(list.hands[0].number, 7);
  EXPECT_EQ(list.hands[1].number, 5);
  ASSERT_EQ(list.problems.size(), 2u);
  EXPECT_EQ(list.problems[0],
            "hands-2026-12-23.txt stopped at line 32: hand starting at line 22: not understood: \"Rex: juggles\"");
  EXPECT_EQ(list.problems[1].rfind("hands-2026-12-22.txt stopped at line ", 0), 0u) << list.problems[1];

  // The screen (from the table's HANDS control) says so above the hands it could read.
  build(1);
  ASSERT_NE(controls->lastHands, nullptr);
  EXPECT_EQ(widgets::ButtonLabel(controls->lastHands)->text, "HANDS");
  ASSERT_TRUE(tap(controls->lastHands));
  frames(3);
  SceneObject* listRoot = Scenes::FindRoot(LastHandsScreen::SCENE);
  ASSERT_NE(listRoot, nullptr);
  auto* screen = listRoot->Find("Canvas/Scroller")->Get<LastHandsScreen>();
  EXPECT_EQ(screen->notice->text, list.problems[0] + "\n" + list.problems[1]);
  EXPECT_EQ(screen->scroller->currentCells.size(), 2u);
}

// What stands in a day file's place without being one (a pipe, a folder)
// is named and never waited on; the other days are read.
TEST_F(ReviewTest, ADayFileThatCannotBeReadIsNamedAndTheOthersRead) {
  writeDay("2026-12-23", test::foldedHand(5));
  ASSERT_EQ(::mkfifo((review::HistoryFolder() / "hands-2026-12-24.txt").c_str(), 0600), 0);
  std::filesystem::create_directory(review::HistoryFolder() / "hands-2026-12-25.txt");
  const review::HandList list = review::ReadHands(review::HistoryFolder());
  ASSERT_EQ(list.hands.size(), 1u);
  EXPECT_EQ(list.hands[0].number, 5);
  EXPECT_EQ(list.problems, (std::vector<std::string>{"hands-2026-12-25.txt stopped at line 1: it is a folder",
                                                      "hands-2026-12-24.txt stopped at line 1: it is not a regular file"}));
}

// Opened over a table in the middle of her decision: the list hides the
// table, a tap on a row replays that hand on a table view of its own, and
// BACK twice finds the table as it was, her decision still waiting.
TEST_F(ReviewTest, AHandIsReplayedStreetByStreetWithoutTouchingTheTable) {
  writeDay("2026-12-23", test::foldedHand(5));
  writeDay("2026-12-24", test::SIDE_POT_HAND);
  build(1);
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(game->waitingForHero());
  std::array<int, 6> stacks{};
  for (int s = 0; s < 6; ++s) stacks[static_cast<size_t>(s)] = game->stack(s);
  const std::string heroStack = player->stackText->text;

  // Key H opens the list over the table.
  EXPECT_TRUE(KeyInput::Press(Key::H));
  frames(2);
  SceneObject* listRoot = Scenes::FindRoot(LastHandsScreen::SCENE);
  ASSERT_NE(listRoot, nullptr);
  EXPECT_FALSE(root->activeSelf());
  auto* screen = listRoot->Find("Canvas/Scroller")->Get<LastHandsScreen>();
  ASSERT_EQ(screen->scroller->currentCells.size(), 2u);
  SceneObject* first = screen->scroller->currentCells[0];
  EXPECT_EQ(first->Find("Result")->Get<TextLabel>()->text, "+$100");
  EXPECT_EQ(first->Find("Cards")->Get<TextLabel>()->text, "K♠ K♦");
  EXPECT_EQ(first->Find("Pot")->Get<TextLabel>()->text, "pot $1200");
  ASSERT_TRUE(tapNow(first->Find("Back")));
  frames(2);
  SceneObject* replayRoot = Scenes::FindRoot(HandReplay::ROOT);
  ASSERT_NE(replayRoot, nullptr);
  EXPECT_FALSE(listRoot->activeSelf());
  auto* replay = replayRoot->Get<HandReplay>();
  TableView* shown = replay->view;
  ASSERT_NE(shown, view);
  EXPECT_EQ(TableView::singleton(), view);
  const auto idle = [&] { return until([&] { return replay->Idle() && shown->Idle(); }, 1200); };
  const auto stackOf = [&](int seat) {
    return seat == 0 ? shown->player->stackText->text : shown->opponents[static_cast<size_t>(seat - 1)]->stackText->text;
  };
  ASSERT_TRUE(idle());
  EXPECT_EQ(replay->streetText->text, "PRE-FLOP");
  EXPECT_EQ(shown->opponents[0]->nameText->text, "Player 1");
  EXPECT_EQ(stackOf(0), "Stack: $500");
  EXPECT_EQ(stackOf(1), "$0");
  EXPECT_EQ(stackOf(2), "$0");
  EXPECT_FALSE(shown->opponents[3]->object()->activeSelf());  // seat 4 was empty
  EXPECT_EQ(shown->cards->dealtCards2[0].get(), nullptr);

  const std::string streets[] = {"FLOP", "TURN", "RIVER", "SHOWDOWN"};
  for (const std::string& street : streets) {
    SCOPED_TRACE(street);
    ASSERT_TRUE(tap(replay->next));
    ASSERT_TRUE(idle());
    EXPECT_EQ(replay->streetText->text, street);
  }
  for (int slot = 0; slot < 5; ++slot) EXPECT_NE(shown->cards->dealtCards2[static_cast<size_t>(slot)].get(), nullptr);
  EXPECT_TRUE(shown->opponents[0]->cardsShown);
  EXPECT_TRUE(shown->opponents[1]->cardsShown);
  EXPECT_EQ(shown->board->message->text, "Player 1 wins $600\nYou win $600\nYour result: +$100");
  EXPECT_EQ(stackOf(1), "$600");
  EXPECT_EQ(stackOf(0), "Stack: $1100");
  EXPECT_FALSE(replay->next->activeSelf());
  EXPECT_FALSE(replay->Next());

  // Back to the list, back to the table: nothing of it changed.
  EXPECT_TRUE(KeyInput::Press(Key::Escape));
  frames(2);
  EXPECT_EQ(Scenes::FindRoot(HandReplay::ROOT), nullptr);
  EXPECT_TRUE(listRoot->activeSelf());
  ASSERT_TRUE(tap(listRoot->Find("Canvas/Back")));
  frames(2);
  EXPECT_EQ(Scenes::FindRoot(LastHandsScreen::SCENE), nullptr);
  EXPECT_TRUE(root->activeSelf());
  EXPECT_TRUE(game->waitingForHero());
  for (int s = 0; s < 6; ++s) EXPECT_EQ(game->stack(s), stacks[static_cast<size_t>(s)]) << "seat " << s;
  EXPECT_EQ(player->stackText->text, heroStack);
  EXPECT_EQ(TableView::singleton(), view);
  heroCallsThrough();
  EXPECT_TRUE(untilHandEnd());
}

}  // namespace
}  // namespace lumi
