// The hero's controls: drag-to-raise through the pointer, its rounding and
// limits, the tap reminder, the hint, the dimmed fold, and the staged chips.
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "platform/Prefs.h"
#include "platform/Util.h"
#include "support/EditHand.h"

namespace lumi {
namespace {

using test::BoardTest;

class Raise : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    prefs->SetInt("raise_help4", 1);
  }
  // The hero's turn with the button moved on to `dealer`; seats act first by plan.
  void heroTurn(int table, int dealer) {
    build(table);
    game->placeButton((dealer + 5) % 6);
    startHand();
    ASSERT_TRUE(untilHeroOrEnd());
    ASSERT_TRUE(game->waitingForHero());
    ASSERT_TRUE(until([&] { return raise->object()->ActiveInHierarchy(); }, 60));
  }
  // Screen pixels of a height (canvas units from the bottom) on the 720 x 1280 screen.
  static float screenY(float fromBottom) { return 1280 - fromBottom; }
  // Drags the raise control so that it stops at a height; returns the box's text.
  std::string dragTo(float fromBottom, bool release = true) {
    PointerInput& input = PointerInput::Main();
    const Vec2 start = input.ScreenPositionOf(raise->object());
    input.Press(start);
    // The drag begins 11 pixels up; from then on the control keeps that offset.
    input.Move(start + Vec2{0, -11});
    input.Move({start.x, screenY(fromBottom) - 11});
    const std::string text = raise->amountText->text;
    if (release) input.Release({start.x, screenY(fromBottom) - 11});
    return text;
  }
};

TEST_F(Raise, FromTheMinimumAtHomeToAllInAtTheTop) {
  bot->plan(4, {Game::RAISE_3BB});  // raises to 40; the last raise is 30
  heroTurn(1, 1);
  EXPECT_EQ(game->lastRaiseAmount, 30);
  EXPECT_EQ(player->actionText->text, "CALL $40");
  EXPECT_EQ(player->amountToPush, 40);

  // The figure is what her bet becomes: the call of 40 and the raise of 30.
  EXPECT_EQ(dragTo(raise->HomeHeight(), false), "$70");
  EXPECT_EQ(raise->raiseAmount, 30);
  EXPECT_EQ(player->actionText->text, "RAISE $70");
  EXPECT_TRUE(raise->dragging);
  EXPECT_TRUE(view->heroInput().isRaising);
  EXPECT_TRUE(raise->amount->activeSelf());
  EXPECT_EQ(raise->buttonText->text, "");
  PointerInput::Main().Move({360, screenY(1100)});
  EXPECT_EQ(raise->amountText->text, "ALL IN");
  EXPECT_EQ(raise->raiseAmount, 460);
  EXPECT_NEAR(raise->object()->localPosition.y + 640, 0.8f * 1280, 1e-3f);  // held at the top
  PointerInput::Main().Move({360, screenY(raise->HomeHeight() - 60)});
  EXPECT_EQ(raise->amountText->text, "NO RAISE");
  EXPECT_EQ(raise->raiseAmount, 0);
  EXPECT_EQ(player->actionText->text, "CALL $40");
  PointerInput::Main().Move({360, screenY(1100)});
  PointerInput::Main().Release({360, screenY(1100)});

  // Released: home again, and the all-in's chips are staged beside the stack.
  EXPECT_NEAR(raise->HomeHeight(), 252, 1e-3f);
  EXPECT_NEAR(raise->object()->localPosition.y + 640, 252, 1e-3f);
  EXPECT_EQ(raise->buttonText->text, "SET RAISE");
  EXPECT_FALSE(raise->amount->activeSelf());
  EXPECT_EQ(player->actionText->text, "ALL IN");
  EXPECT_EQ(player->amountToPush, 500);
  EXPECT_EQ(player->pushedChipsAndChipsToPush, 500);
  ASSERT_EQ(player->chipsToPush2.size(), 1u);  // one 500
  for (const Handle& h : player->chipsToPush2) EXPECT_NEAR(h->localScale.x, 1 / 0.75f, 1e-5f);

  // Pressing the action control puts her all in.
  ASSERT_TRUE(tap(controls->actionButton));
  ASSERT_TRUE(until([&] { return !game->waitingForHero(); }, 30));
  EXPECT_EQ(game->stack(0), 0);
  EXPECT_EQ(game->investmentInStage[0], 500);
  frames(60);
  EXPECT_EQ(player->pushedChips, 500);
  EXPECT_EQ(player->pushText->text, "$500");
  for (const Handle& h : player->chipsOnTable) EXPECT_NEAR(h->localScale.x, 1.0f, 1e-5f);
}

TEST_F(Raise, StagedChipsStandInColumnsByDenomination) {
  bot->plan(4, {Game::RAISE_3BB});
  heroTurn(1, 1);
  // A raise of 95 over the call of 40: 135 in chips, 100 + 25 + 10.
  player->SetChips("RAISE", 95, true);
  ASSERT_EQ(player->chipsToPush2.size(), 3u);
  const Vec3 stack = player->playerStack;
  const Vec3 expected[] = {{0, 0.18f, 0}, {0.6f, 0.18f, 0}, {1.2f, 0.18f, 0}};
  for (size_t i = 0; i < 3; ++i) {
    SceneObject* chip = player->chipsToPush2[i].get();
    EXPECT_NEAR(chip->localPosition.x, stack.x + expected[i].x, 1e-4f);
    EXPECT_NEAR(chip->localPosition.y, stack.y + expected[i].y, 1e-4f);
  }
  EXPECT_EQ(ChipAnimator::ChipValue(player->chipsToPush2[0].get()), 10);
  EXPECT_EQ(player->actionText->text, "RAISE $135");
  // Six denominations: the fifth and sixth share the fourth column's place.
  player->SetChips("RAISE", 1141 - 40, true);  // 1000 + 100 + 25 + 10 + 5 + 1
  ASSERT_EQ(player->chipsToPush2.size(), 6u);
  EXPECT_NEAR(player->chipsToPush2[3]->localPosition.x, stack.x + 1.8f, 1e-4f);
  EXPECT_NEAR(player->chipsToPush2[5]->localPosition.x, stack.x + 1.8f, 1e-4f);
  EXPECT_NEAR(player->chipsToPush2[5]->localPosition.y, stack.y + 0.18f, 1e-4f);
  // Chips of one denomination stack 0.03 apart.
  player->SetChips("CALL", 3, true);
  ASSERT_EQ(player->chipsToPush2.size(), 3u);
  EXPECT_NEAR(player->chipsToPush2[2]->localPosition.y - player->chipsToPush2[0]->localPosition.y, 0.06f, 1e-4f);
}

// A raise chosen for one decision is gone at the next, whether it was
// dragged or keyed, made or not: one R is always the smallest raise.
TEST_F(Raise, EveryDecisionStartsFromNoRaise) {
  struct Case {
    const char* name;
    bool drag;
    bool fold;  // she folds instead of raising: the next hand's first decision
  };
  for (const Case c : {Case{"dragged, then called", true, false}, Case{"keyed, then folded", false, true}}) {
    SCOPED_TRACE(c.name);
    heroTurn(7, 3);
    const int min = raise->RaiseRange().min;
    if (c.drag) {
      dragTo(1100);
    } else {
      for (int i = 0; i < 60; ++i) KeyInput::Press(Key::R);
    }
    EXPECT_EQ(player->actionText->text, "ALL IN");
    if (c.fold) {
      ASSERT_TRUE(tap(player->foldButton));
      ASSERT_TRUE(untilHandEnd());
      startHand();
    } else {
      // Her call of the big blind stands; the raise she had chosen is undone.
      dragTo(raise->HomeHeight() - 60);
      ASSERT_TRUE(tap(controls->actionButton));
      ASSERT_TRUE(until([&] { return !game->waitingForHero(); }, 30));
    }
    ASSERT_TRUE(untilHeroOrEnd());
    ASSERT_TRUE(game->waitingForHero());
    ASSERT_TRUE(until([&] { return raise->object()->ActiveInHierarchy(); }, 60));
    EXPECT_EQ(raise->raiseAmount, 0);
    EXPECT_TRUE(KeyInput::Press(Key::R));
    EXPECT_EQ(raise->raiseAmount, std::max(min, raise->RaiseRange().min));
    EXPECT_NE(player->actionText->text, "ALL IN");
    Scenes::Reset();
  }
}

TEST_F(Raise, RaisesRoundDownToTheUnitExceptAllIn) {
  heroTurn(2, 3);  // blinds 10/20, the hero first to act
  const RaiseButton::Range r = raise->RaiseRange();
  EXPECT_EQ(r.min, 20);
  EXPECT_EQ(r.allIn, 980);
  const float home = raise->HomeHeight(), top = raise->TopHeight();
  // 87.5 chips computed: 80 after rounding to the unit of 10.
  EXPECT_EQ(raise->RaiseForHeight(home + (87.5f - 20) / 960 * (top - home)), 80);
  EXPECT_EQ(raise->RaiseForHeight(home), 20);
  EXPECT_EQ(raise->RaiseForHeight(top), 980);
  // After an all-in of an odd size the smallest raise is not a whole number
  // of units; rounding down would make it too small, and the table would
  // turn her raise into a call.
  test::editHand(*game, [&](HandState& h) { h.lastRaise = 37; });
  EXPECT_EQ(raise->RaiseForHeight(home), 37);
  EXPECT_EQ(raise->RaiseForHeight(home + 0.1f * (top - home)), 130);
}

TEST_F(Raise, AShortStackReachesAllOfItAtTheTop) {
  build(1);
  game->setStack(0, 50);
  game->placeButton(0);
  bot->plan(4, {Game::RAISE_3BB});
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(until([&] { return raise->object()->ActiveInHierarchy(); }, 60));
  const RaiseButton::Range r = raise->RaiseRange();
  EXPECT_EQ(r.max, 50);  // less than twice the last raise of 30
  EXPECT_EQ(dragTo(1100), "ALL IN");
  EXPECT_EQ(player->actionText->text, "ALL IN");
  EXPECT_EQ(player->amountToPush, 50);
}

TEST_F(Raise, AfterAShoveTheSmallestRaiseIsTheRaiseMade) {
  build(1);
  game->setStack(4, 65);
  game->placeButton(0);
  bot->plan(4, {Game::ALL_IN});  // to 65 over the big blind of 10: a raise of 55
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(until([&] { return raise->object()->ActiveInHierarchy(); }, 60));
  const RaiseButton::Range r = raise->RaiseRange();
  const Game::RaiseOptions o = game->raiseOptions(0);
  EXPECT_EQ(r.min, 55);
  EXPECT_EQ(r.min, o.minRaise);
  EXPECT_EQ(r.allIn, o.maxRaise);
  EXPECT_EQ(raise->RaiseForHeight(raise->HomeHeight()), 55);
}

TEST_F(Raise, ATapRemindsToDragOnlyTheFirstTime) {
  heroTurn(1, 3);
  ASSERT_TRUE(tap(raise->object()));
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, "Drag the 'Set Raise' button up and down to adjust your raise");
  EXPECT_TRUE(tap(Iris::Get().closebox));
  ASSERT_TRUE(tap(raise->object()));
  EXPECT_FALSE(Iris::alertVisible());
}

TEST_F(Raise, NothingOwedDimsTheFoldAndARaiseIsABet) {
  // The hero in the small blind: she completes, and acts first on the flop.
  heroTurn(1, 5);
  ASSERT_TRUE(tap(controls->actionButton));
  ASSERT_TRUE(until([&] { return game->determineActionsStage == Game::FLOP && game->waitingForHero(); }, 2000));
  frames(2);
  EXPECT_TRUE(player->foldDimmed);
  EXPECT_FLOAT_EQ(player->foldButton->Get<Sprite>()->color.a, 0.4f);
  EXPECT_FLOAT_EQ(player->foldButtonText->color.a, 0.4f);
  EXPECT_TRUE(controls->CheckMarkShowing());
  EXPECT_EQ(player->actionText->text, "CHECK");
  ASSERT_TRUE(tap(player->foldButton));
  frames(15);
  EXPECT_FALSE(game->folded[0]);
  dragTo(raise->HomeHeight() + 100);
  EXPECT_EQ(player->actionText->text.rfind("BET $", 0), 0u) << player->actionText->text;
  EXPECT_FALSE(controls->CheckMarkShowing());
  // Back below home: a check again.
  dragTo(raise->HomeHeight() - 80);
  EXPECT_TRUE(controls->CheckMarkShowing());
  EXPECT_EQ(player->amountToPush, 0);
}

TEST_F(Raise, TheFoldButtonFoldsWhenSomethingIsOwed) {
  heroTurn(1, 3);
  EXPECT_FALSE(player->foldDimmed);
  EXPECT_FLOAT_EQ(player->foldButton->Get<Sprite>()->color.a, 1);
  EXPECT_FLOAT_EQ(player->foldButtonText->color.a, 0.8f);
  ASSERT_TRUE(tap(player->foldButton));
  EXPECT_TRUE(game->folded[0]);
  EXPECT_FALSE(player->foldButton->activeSelf());
  frames(2);
  EXPECT_FALSE(raise->object()->activeSelf());
  EXPECT_TRUE(controls->fastForward->activeSelf());
  EXPECT_FALSE(controls->actionButton->activeSelf());
  frames(40);
  // Her cards went to the middle, face down and gone.
  SceneObject* card = view->cards->dealtCards2[5].get();
  EXPECT_EQ(card->Get<Sprite>()->pictureName, "cards/back");
  EXPECT_FLOAT_EQ(card->Get<Sprite>()->color.a, 0);
  EXPECT_NEAR(card->localPosition.y, 0.4f, 1e-4f);
  // The turn passes ten frames after she folded on it.
  EXPECT_FALSE(game->waitingForHero());
}

TEST_F(Raise, TheHintPlaysOnceUntilTheControlIsPressed) {
  prefs->SetInt("raise_help4", 0);
  heroTurn(1, 3);
  ASSERT_TRUE(player->raiseHelpShowing());
  EXPECT_TRUE(view->heroInput().raiseHintShowing);
  const float home = player->raiseHelp->localPosition.y;
  frames(60);
  EXPECT_NEAR(player->raiseHelp->localPosition.y, home + 400, 1e-3f);
  // While it shows, the action control does nothing.
  game->TakeAction();
  frames(20);
  EXPECT_TRUE(game->waitingForHero());
  frames(100);
  EXPECT_FALSE(player->raiseHelpShowing());
  // It does not play again in this process, and a press ends it for good.
  player->ShowRaiseButton();
  EXPECT_FALSE(player->raiseHelpShowing());
  tap(raise->object());
  EXPECT_EQ(prefs->GetInt("raise_help4"), 1);
  Player::raiseHelpCount() = 0;
  player->ShowRaiseButton();
  EXPECT_FALSE(player->raiseHelpShowing());
}

TEST_F(Raise, KeysDriveTheHerosControls) {
  heroTurn(1, 3);
  EXPECT_TRUE(KeyInput::Press(Key::R));
  EXPECT_EQ(raise->raiseAmount, 10);
  EXPECT_EQ(player->actionText->text, "RAISE $20");
  EXPECT_TRUE(KeyInput::Press(Key::R));
  EXPECT_EQ(player->actionText->text, "RAISE $30");
  EXPECT_TRUE(KeyInput::Press(Key::C));
  ASSERT_TRUE(until([&] { return !game->waitingForHero(); }, 30));
  EXPECT_EQ(game->investmentInStage[0], 30);
  frames(30);
  EXPECT_EQ(player->pushText->text, "$30");  // the bet label reads what the control read
  ASSERT_TRUE(untilHeroOrEnd());
  if (game->waitingForHero()) {
    EXPECT_TRUE(KeyInput::Press(Key::F));
    EXPECT_TRUE(game->folded[0] || game->callLevel == game->investmentInStage[0]);
  }
}

// A text box elsewhere on the screen (the league's name field, say).
struct NameBox : TextReceiver {
  void OnTextInput(const std::string& utf8) override { typed += utf8; }
  void OnEditingKey(Key /*key*/) override { ++editingKeys; }
  void OnFocusLost() override {}
  std::string typed;
  int editingKeys = 0;
};

TEST_F(Raise, CTakesNoReplayAndPDoes) {
  heroTurn(1, 3);
  const int handsBefore = game->handsCompleted();
  // She checks or calls to the end of the hand.
  ASSERT_TRUE(until([&] {
    if (game->waitingForHero() && !game->folded[0]) KeyInput::Press(Key::C);
    return game->handsCompleted() > handsBefore;
  }, 6000));
  prefs->SetInt("REPLAY_GEMS", 3);
  game->offerReplay();
  ASSERT_TRUE(until([&] { return game->replayOfferShowing(); }, 60));
  frames(30);
  // A C pressed once too often leaves the replay offered and the gems alone.
  KeyInput::Press(Key::C);
  frames(60);
  EXPECT_TRUE(game->replayOfferShowing());
  EXPECT_EQ(prefs->GetInt("REPLAY_GEMS", 0), 3);
  KeyInput::Press(Key::P);
  ASSERT_TRUE(until([&] { return prefs->GetInt("REPLAY_GEMS", 0) == 2; }, 120));
}

TEST_F(Raise, TheTablesKeysWaitWhileATextBoxHasTheFocus) {
  heroTurn(1, 3);
  NameBox box;
  TextFocus::Take(&box, root->AddChild("NameBox"));
  for (Key k : {Key::F, Key::C, Key::R, Key::Digit4, Key::N, Key::Escape}) KeyInput::Press(k);
  KeyInput::Type("fcr4n");
  frames(30);
  EXPECT_EQ(box.typed, "fcr4n");
  EXPECT_EQ(box.editingKeys, 1) << "Esc is the box's to handle";
  EXPECT_TRUE(game->waitingForHero()) << "a key acted for the hero";
  EXPECT_FALSE(game->folded[0]);
  EXPECT_EQ(raise->raiseAmount, 0);
  EXPECT_EQ(closed, 0);
  // The box lets go: the same keys drive the table again.
  TextFocus::Release(&box);
  EXPECT_TRUE(KeyInput::Press(Key::C));
  ASSERT_TRUE(until([&] { return !game->waitingForHero(); }, 30));
}

}  // namespace
}  // namespace lumi
