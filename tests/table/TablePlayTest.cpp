// Whole hands on the real table scene, headless: the engine asks, the seats,
// animators and controls answer, and the labels follow the chips.
#include <gtest/gtest.h>

#include "TableFixture.h"

namespace lumi {
namespace {

using test::BoardTest;

class TablePlay : public BoardTest {};

TEST_F(TablePlay, BetLabelsFollowTheEngine) {
  build(1);
  startHand();
  for (int seat = 1; seat <= 5; ++seat) bot->plan(seat, {Game::RAISE_POT});
  ASSERT_TRUE(untilHeroOrEnd());
  frames(60);
  for (int s = 1; s <= 5; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(seat(s)->pushChips, game->investmentInStage[static_cast<size_t>(s)]);
    EXPECT_EQ(seat(s)->chipsInStack, game->stack(s));
  }
}

}  // namespace
}  // namespace lumi
namespace lumi {
