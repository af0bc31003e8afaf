// The raise presets beside the drag-to-raise control: what each stages,
// by pointer and by keys 1 to 4, what the action control then bets, and
// the presets the table's rule does not allow.
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "platform/Prefs.h"
#include "platform/Util.h"
#include "table/RaisePresets.h"
#include "ui/Widgets.h"

namespace lumi {
namespace {

using test::BoardTest;

class Presets : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    prefs->SetInt("raise_help4", 1);
  }
  void heroTurn() {
    ASSERT_TRUE(untilHeroOrEnd());
    ASSERT_TRUE(game->waitingForHero());
    ASSERT_TRUE(until([&] { return presets()->row->activeSelf(); }, 90));
  }
  RaisePresets* presets() const { return controls->presets; }
  SceneObject* button(int p) const { return presets()->buttons[static_cast<size_t>(p)]; }
  std::string label(int p) const { return widgets::ButtonLabel(button(p))->text; }
};

TEST_F(Presets, EachStagesItsSizeByPointerOrKeyAndTheActionControlBetsIt) {
  struct Case {
    int preset;
    bool byKey;
    std::string action;  // what the action control reads once it is staged
    int bet;             // her bet in the round after pressing it
  };
  // Blinds 5/10, seat 4 raises to 40 and seat 5 calls: she owes 40 into a
  // pot of 95, which is 135 once she has called. The last raise was 30.
  const Case cases[] = {
      {RaisePresets::MIN, false, "RAISE $70", 70},
      {RaisePresets::HALF_POT, true, "RAISE $105", 105},  // 67.5 over the call, down to the unit of 5
      {RaisePresets::POT, false, "RAISE $175", 175},
      {RaisePresets::ALL_IN, true, "ALL IN", 500},
  };
  const Key keys[] = {Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4};
  for (const Case& c : cases) {
    SCOPED_TRACE(RaisePresets::Text(static_cast<RaisePresets::Preset>(c.preset)));
    build(1);
    game->placeButton(0);
    bot->plan(4, {Game::RAISE_3BB});
    startHand();
    heroTurn();
    if (c.byKey) {
      EXPECT_TRUE(KeyInput::Press(keys[c.preset]));
    } else {
      ASSERT_TRUE(tap(button(c.preset)));
    }
    EXPECT_EQ(player->actionText->text, c.action);
    // The preset staged reads in gold, the others in white.
    frames(1);
    for (int p = 0; p < RaisePresets::COUNT; ++p) {
      const Color want = p == c.preset ? widgets::GOLD : widgets::WHITE;
      EXPECT_EQ(widgets::ButtonLabel(button(p))->color.g, want.g) << label(p);
      EXPECT_EQ(widgets::ButtonLabel(button(p))->color.b, want.b) << label(p);
    }
    ASSERT_TRUE(tap(controls->actionButton));
    ASSERT_TRUE(until([&] { return !game->waitingForHero(); }, 30));
    EXPECT_EQ(game->investmentInStage[0], c.bet);
    Scenes::Reset();
  }
}

// Short of a full raise, her stack is the only raise: half the pot and the
// pot are dimmed and do nothing, by pointer or key, and the minimum is all
// in. The presets stand aside while she drags and once she has acted.
TEST_F(Presets, SizesTheRuleDoesNotAllowAreDimmedAndDoNothing) {
  build(1);
  game->setStack(0, 50);
  game->placeButton(0);
  bot->plan(4, {Game::RAISE_3BB});
  startHand();
  heroTurn();
  frames(2);
  EXPECT_EQ(label(RaisePresets::HALF_POT), "½ POT");
  for (int p : {RaisePresets::HALF_POT, RaisePresets::POT}) {
    EXPECT_FLOAT_EQ(Util::GetAlpha(button(p)), RaisePresets::DIMMED);
    ASSERT_TRUE(tap(button(p)));
    EXPECT_TRUE(KeyInput::Press(p == RaisePresets::POT ? Key::Digit3 : Key::Digit2));
    EXPECT_EQ(raise->raiseAmount, 0);
    EXPECT_EQ(player->actionText->text, "CALL $40");
  }
  EXPECT_FLOAT_EQ(Util::GetAlpha(button(RaisePresets::MIN)), 1.0f);
  ASSERT_TRUE(tap(button(RaisePresets::MIN)));
  EXPECT_EQ(player->actionText->text, "ALL IN");
  EXPECT_EQ(player->amountToPush, 50);

  // Dragging the raise control hides them; released, they are back.
  PointerInput& input = PointerInput::Main();
  const Vec2 start = input.ScreenPositionOf(raise->object());
  input.Press(start);
  input.Move(start + Vec2{0, -40});
  frames(1);
  EXPECT_FALSE(presets()->row->activeSelf());
  input.Release(start + Vec2{0, -40});
  frames(1);
  EXPECT_TRUE(presets()->row->activeSelf());

  ASSERT_TRUE(tap(controls->actionButton));
  ASSERT_TRUE(until([&] { return !game->waitingForHero(); }, 30));
  frames(1);
  EXPECT_FALSE(presets()->row->activeSelf());
  EXPECT_FALSE(presets()->Choose(RaisePresets::ALL_IN));
}

}  // namespace
}  // namespace lumi
