// The seats' looks: the opening fade-in, action messages and their fading,
// a folded seat dimming, a new hand's reset, the replay tint, the number of
// opponents, and the characters seated.
#include <gtest/gtest.h>

#include <set>

#include "TableFixture.h"
#include "platform/Prefs.h"
#include "platform/Util.h"
#include "ai/Opponents.h"

namespace lumi {
namespace {

using test::BoardTest;

// Reads alphas, colours and texts straight from the objects of a headless table while frames of a
// sixtieth of a second go by. Most checks come in pairs, one just before a change is due and one
// after it, so both the wait and the end value are held. Tests start from build(), which has
// already run twelve frames, except where the opening frames are what is measured.
class Seats : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    prefs->SetInt("raise_help4", 1);
  }
  static float alpha(SceneObject* o) { return Util::GetAlpha(o); }
  static float alpha(TextLabel* l) { return l->color.a; }
};

TEST_F(Seats, PicturesFadeInOverTheFirstSecond) {
  // Built by hand because build() would run twelve frames first, and the fade could not be seen
  // from its first step.
  Game::SetTableBlinds(2);
  TableSetup setup = tableSetup();
  Game::SeatCashTable(setup);
  root = GameBoardScene::Build(setup);
  view = root->Get<TableView>();
  frames(1);
  EXPECT_NEAR(alpha(view->opponents[0]->picture), 0.79607844f / 60, 1e-5f);
  frames(29);
  // The fade is linear: after 1 + 29 frames the alpha is half of 0.796, about 0.398. Ten frames
  // past the sixtieth it must rest at the full value and not overshoot.
  EXPECT_NEAR(alpha(view->opponents[0]->picture), 30.0f / 60 * 0.79607844f, 1e-5f);
  frames(40);
  for (Opponent* o : view->opponents) EXPECT_FLOAT_EQ(alpha(o->picture), 0.79607844f);
  EXPECT_LT(view->board->updateCount, 0);
  // Every seat has a character of its own, and 50 big blinds.
  std::set<std::string> pictures;
  for (Opponent* o : view->opponents) {
    pictures.insert(o->picture->Get<Sprite>()->pictureName);
    EXPECT_FALSE(o->nameText->text.empty());
    EXPECT_EQ(o->stackText->text, "$1000");
  }
  EXPECT_EQ(pictures.size(), 5u);
  EXPECT_EQ(view->player->stackText->text, "Stack: $1000");
}

TEST_F(Seats, ActionMessagesFadeAndFoldedSeatsDim) {
  build(1);
  Opponent* o = seat(2);
  o->ShowActionMessage("CALL", true);
  EXPECT_FLOAT_EQ(alpha(o->actionText), 0.8f);
  EXPECT_FLOAT_EQ(alpha(o->blackCircle), 0.65f);
  frames(110);  // under 2 s: still there
  EXPECT_FLOAT_EQ(alpha(o->actionText), 0.8f);
  frames(50);
  EXPECT_FLOAT_EQ(alpha(o->actionText), 0);
  EXPECT_FLOAT_EQ(alpha(o->blackCircle), 0);

  // A newer message is not faded by an older one's timer.
  o->ShowActionMessage("BET", true);
  // At the check below BET is 210 frames old, well past the 160 by which CALL had gone, while FOLD
  // is only 120 frames old. A timer left over from BET would have cleared the text.
  frames(90);
  o->ShowActionMessage("FOLD", false);
  frames(120);
  EXPECT_EQ(o->actionText->text, "FOLD");
  EXPECT_FLOAT_EQ(alpha(o->actionText), 0.8f);

  o->DisableOpponent();
  frames(55);
  EXPECT_FLOAT_EQ(alpha(o->picture), 0.79607844f);  // waits a second first
  frames(40);
  EXPECT_FLOAT_EQ(alpha(o->picture), 0.2f);
  EXPECT_FLOAT_EQ(alpha(o->stackText), 0.2f);
  EXPECT_FLOAT_EQ(alpha(o->actionText), 0);

  // A new hand brings the seat back, even with a dimming on its way.
  o->DisableOpponent();
  // The one-second wait is over by now, so the dimming has to be stopped under way. The 60 frames
  // after EnableOpponent reach 130, past the 95 that a dimming took above, so one still running
  // would show.
  frames(70);
  o->EnableOpponent();
  frames(60);
  EXPECT_FLOAT_EQ(alpha(o->picture), 0.79607844f);
  EXPECT_FLOAT_EQ(alpha(o->stackText), 0.7647059f);
  EXPECT_FALSE(o->actionText->object()->activeSelf());
  EXPECT_FALSE(o->blackCircle->activeSelf());
  EXPECT_FALSE(o->cardsShown);
}

TEST_F(Seats, WithAnimationsOffMessagesGoQuickly) {
  build(1);
  CustomAnimation::noAnimation() = true;
  seat(1)->ShowActionMessage("RAISE", true);
  // 14 frames are 0.23 s and 18 are 0.3 s, against the two seconds and more of the animated case.
  // Dimming likewise drops its one-second wait.
  frames(14);
  EXPECT_FLOAT_EQ(alpha(seat(1)->actionText), 0.8f);
  frames(4);
  EXPECT_FLOAT_EQ(alpha(seat(1)->actionText), 0);
  seat(1)->DisableOpponent();
  frames(2);
  EXPECT_FLOAT_EQ(alpha(seat(1)->picture), 0.2f);
}

TEST_F(Seats, ReplayTintAndBack) {
  build(1);
  view->setReplayTint(true);
  const Color green{0.62f, 1, 0.52f, 1};
  for (TextLabel* l : {player->stackText, player->actionText, player->foldButtonText, player->raiseButtonText}) {
    EXPECT_EQ(l->color, green);
  }
  for (Opponent* o : view->opponents) EXPECT_EQ(o->stackText->color, green);
  EXPECT_LT(player->foldButton->Get<Sprite>()->color.r, 0.5f);  // darkened beneath the tint
  view->setReplayTint(false);
  EXPECT_EQ(player->stackText->color, (Color{1, 1, 1, 0.8f}));
  EXPECT_EQ(player->foldButton->Get<Sprite>()->color.r, 1);
  // The hero's stack and the opponents' stacks go back to different alphas, 0.8 and 0.765, so one
  // shared colour for undoing the tint would not do.
  for (Opponent* o : view->opponents) EXPECT_EQ(o->stackText->color, (Color{1, 1, 1, 0.7647059f}));
}

TEST_F(Seats, TheNumberOfOpponentsComesFromThePreference) {
  // The preference is a choice and not a count: 0 fills all five seats, 2 the middle three and 1
  // only seat 3.
  const std::vector<std::pair<int, std::vector<int>>> cases = {{0, {1, 2, 3, 4, 5}}, {2, {2, 3, 4}}, {1, {3}}};
  for (const auto& [pref, shown] : cases) {
    SCOPED_TRACE(pref);
    // The previous table goes before the next is built, since each case needs seats filled under
    // its own preference.
    Scenes::Reset();
    prefs->SetInt("prefs_opponents", pref);
    build(1);
    for (int s = 1; s <= 5; ++s) {
      const bool expected = std::find(shown.begin(), shown.end(), s) != shown.end();
      EXPECT_EQ(seat(s)->object()->activeSelf(), expected) << s;
      EXPECT_EQ(seat(s)->chipsInStack, expected ? 500 : 0) << s;
    }
  }
}

TEST_F(Seats, GrandmasTableSeatsCatsAndNeverTheSameTwice) {
  // Characters are drawn at random, so a repeat could slip through a single seating; twenty tables
  // make it likely to show. Characters may recur from one table to the next.
  for (int round = 0; round < 20; ++round) {
    Scenes::Reset();
    build(0);
    std::set<int> seated;
    ASSERT_NE(Opponents::singleton(), nullptr);
    for (int s = 1; s <= 5; ++s) {
      const int index = board->seated[static_cast<size_t>(s)];
      EXPECT_GE(index, 0);
      EXPECT_LT(index, static_cast<int>(Opponents::singleton()->cats.size()));
      EXPECT_EQ(seat(s)->name(), Opponents::singleton()->ReturnName(index));
      seated.insert(index);
    }
    // The set drops duplicates, so five entries mean five different cats.
    EXPECT_EQ(seated.size(), 5u);
  }
}

TEST_F(Seats, ARosterTooSmallStillSeatsEveryone) {
  // Every draw gives the same index, so a search for an unused character can never succeed.
  // Seating has to give up, accept the repeat and log it rather than loop for ever. The roster is
  // changed before build(), which hands it to the table.
  roster.RandomOpponentIndex = [](int) { return 7; };
  roster.ReturnName = [](int) { return std::string("Solo"); };
  test::LogCapture log;
  build(1);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(seat(s)->name(), "Solo");
  EXPECT_TRUE(log.contains("too few characters"));
}

}  // namespace
}  // namespace lumi
