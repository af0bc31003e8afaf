// Chips: the breakdown into denominations, where bet chips and pot piles
// lie, and the pot going to a winner with the stack counting up.
#include <gtest/gtest.h>

#include <set>

#include "TableFixture.h"
#include "platform/Device.h"

namespace lumi {
namespace {

using test::BoardTest;

TEST(ChipBreakdownTest, LargestChipsFirst) {
  struct Case {
    int amount;
    std::vector<std::pair<int, int>> chips;  // value, count
  };
  const std::vector<Case> cases = {
      {0, {}},
      {1, {{1, 1}}},
      {30, {{25, 1}, {5, 1}}},
      {1287, {{1000, 1}, {100, 2}, {25, 3}, {10, 1}, {1, 2}}},
      {5000001, {{5000000, 1}, {1, 1}}},
      {-5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    const auto counts = ChipAnimator::ChipBreakdown(c.amount);
    ChipAnimator::Breakdown expected{};
    for (auto [value, n] : c.chips) {
      for (int i = 0; i < ChipAnimator::DENOMINATIONS; ++i) {
        if (ChipAnimator::DenominationValue(i) == value) expected[static_cast<size_t>(i)] = n;
      }
    }
    EXPECT_EQ(counts, expected);
  }
}

class Chips : public BoardTest {
 protected:
  // A chip of a value lying in front of a seat, as a bet.
  SceneObject* betChip(int seatNum, int value) {
    int index = 0;
    while (ChipAnimator::DenominationValue(index) != value) ++index;
    SceneObject* chip = ChipAnimator::MakeChip(board->chips, index, seat(seatNum)->pushLoc, false, false);
    seat(seatNum)->chipsOnTable.push_back(chip);
    return chip;
  }
};

TEST_F(Chips, TenChipsToABetLieInRowsOfEight) {
  build(1);
  Opponent* o = seat(2);
  o->PushChips("CALL", 1288);  // ten chips: 1000, 100, 100, 25, 25, 25, 10, 1, 1, 1
  ASSERT_EQ(o->chipsOnTable.size(), 10u);
  frames(40);
  EXPECT_EQ(o->pushChips, 1288);
  EXPECT_EQ(o->pushText->text, "$1288");
  for (size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    SceneObject* chip = o->chipsOnTable[i].get();
    ASSERT_NE(chip, nullptr);
    const int column = static_cast<int>(i % 8), row = static_cast<int>(i / 8);
    EXPECT_NEAR(chip->localPosition.x, o->pushLoc.x + 0.05f * column - 0.2f, 0.0401f);
    EXPECT_NEAR(chip->localPosition.y, o->pushLoc.y + 0.25f * row, 0.2001f);
    EXPECT_NEAR(chip->localPosition.z, o->pushLoc.z - 3.01f - 0.01f * static_cast<float>(i), 1e-4f);
    EXPECT_TRUE(chip->activeSelf());
  }
  // Smallest chips go first.
  EXPECT_EQ(ChipAnimator::ChipValue(o->chipsOnTable.front().get()), 1);
  EXPECT_EQ(ChipAnimator::ChipValue(o->chipsOnTable.back().get()), 1000);
}

TEST_F(Chips, PotPilesFillByDenomination) {
  build(1);
  for (int i = 0; i < 30; ++i) betChip(1, 25);
  board->GatherChipsToPot();
  EXPECT_EQ(board->chipCounts[0], 25);
  EXPECT_EQ(board->chipCounts[1], 5);
  EXPECT_EQ(board->chipTypes[0], 3);
  frames(40);
  EXPECT_EQ(board->currentPot, 750);
  EXPECT_EQ(board->potText->text, "$750");
  EXPECT_FLOAT_EQ(board->potText->color.a, GameBoard::POT_ALPHA);
  EXPECT_EQ(seat(1)->pushChips, 0);
  EXPECT_TRUE(seat(1)->chipsOnTable.empty());
  // The 25th chip of slot 0 tops its pile; the first of slot 1 starts the next.
  SceneObject* top = board->chipsInPot[24].get();
  const Vec3 expected = GameBoard::PilePlace(board->potLoc, 0, 25);
  EXPECT_NEAR(top->localPosition.x, expected.x, 1e-4f);
  EXPECT_NEAR(top->localPosition.y, board->potLoc.y + 0.225f + 0.48f, 1e-4f);
  EXPECT_NEAR(top->localPosition.z, board->potLoc.z - 2.5f, 1e-4f);
  EXPECT_NEAR(board->chipsInPot[25]->localPosition.x, board->potLoc.x - 1.375f + 0.55f, 1e-4f);
  EXPECT_FLOAT_EQ(top->Get<Sprite>()->color.a, 0.2f);
}

TEST_F(Chips, ThirteenDenominationsShareTheLastSlot) {
  build(1);
  for (int i = 0; i < 13; ++i) betChip(3, ChipAnimator::DenominationValue(i));
  board->GatherChipsToPot();
  for (int s = 0; s < 11; ++s) EXPECT_EQ(board->chipCounts[static_cast<size_t>(s)], 1) << s;
  EXPECT_EQ(board->chipCounts[11], 2);
  // The second row of piles lies half a unit lower.
  frames(40);
  EXPECT_NEAR(board->chipsInPot[6]->localPosition.y, board->potLoc.y + 0.225f - 0.5f, 1e-4f);
}

TEST_F(Chips, NoBetsGatherNothing) {
  build(1);
  board->SetPot(40);
  const size_t queued = board->chipAnimator->QueueLength();
  board->GatherChipsToPot();
  EXPECT_EQ(board->chipAnimator->QueueLength(), queued);
  frames(30);
  EXPECT_EQ(board->currentPot, 40);
  EXPECT_TRUE(clips().empty());
}

TEST_F(Chips, ThePotGoesToTheWinnerChipByChip) {
  build(1);
  game->setStack(0, 100);
  std::vector<Handle> chips;
  for (int value : {25, 5, 10, 100}) chips.push_back(betChip(4, value));
  seat(4)->chipsOnTable.clear();
  // The hero's stack shown counts up with each chip, from the last in the
  // list, and ends on the stack the table says she has. The first two chips leave together (their
  // idle frames are 0 and 2), the others two frames apart.
  board->CollectChipsForWinner(chips, 0, 200, 300);
  std::vector<int> seen;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    if (seen.empty() || seen.back() != player->chipsInStack) seen.push_back(player->chipsInStack);
  }
  EXPECT_EQ(seen, (std::vector<int>{100, 210, 215, 300}));
  EXPECT_EQ(player->stackText->text, "Stack: $300");
  for (const Handle& h : chips) EXPECT_EQ(h.get(), nullptr);  // gone on arrival

  // An opponent's stack changes once, when the last chip lands.
  game->setStack(2, 300);
  chips.clear();
  for (int value : {100, 100}) chips.push_back(betChip(4, value));
  seat(4)->chipsOnTable.clear();
  board->CollectChipsForWinner(chips, 2, 180, 480);
  seen.clear();
  for (int i = 0; i < 60; ++i) {
    frames(1);
    if (seen.empty() || seen.back() != seat(2)->chipsInStack) seen.push_back(seat(2)->chipsInStack);
  }
  EXPECT_EQ(seen, (std::vector<int>{300, 480}));

  // Without chips the new stack shows at once.
  board->CollectChipsForWinner({}, 5, 70, 570);
  EXPECT_EQ(seat(5)->chipsInStack, 570);
}

TEST_F(Chips, MoneyTexts) {
  struct Case {
    int table;
    bool tournament;
    int amount;
    std::string money, heroStack;
  };
  const std::vector<Case> cases = {
      {0, false, 150, "150¢", "Stack: 150¢"},
      {3, false, 150, "$150", "Stack: $150"},
      {5, false, 12900, "$12.9k", "Stack: $12.9k"},
      {2, true, 2500, "2500", "Stack: 2500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    Device::SetApplicationIdentifier(c.tournament ? AppConfig::ANDROID_MTT : AppConfig::ANDROID_CLASSIC);
    Game::SetTableBlinds(c.table);
    EXPECT_EQ(GameBoard::MoneyText(c.amount), c.money);
    Player p;
    TextLabel label;
    p.stackText = &label;
    p.SetStack(c.amount);
    EXPECT_EQ(label.text, c.heroStack);
  }
  Device::SetApplicationIdentifier(AppConfig::ANDROID_CLASSIC);
}

TEST_F(Chips, GrandmasPotReadsInCents) {
  build(0);
  board->SetPot(150);
  EXPECT_EQ(board->potText->text, "150¢");
  board->SetPot(0);
  EXPECT_FALSE(board->potText->object()->activeSelf());
  EXPECT_TRUE(board->chipsInPot.empty());
}

}  // namespace
}  // namespace lumi
