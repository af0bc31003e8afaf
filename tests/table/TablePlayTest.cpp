// Whole hands on the real table scene, headless: the engine asks, the seats,
// animators and controls answer, the labels follow the chips, and the hero
// plays through the pointer.
#include <gtest/gtest.h>

#include <filesystem>

#include "TableFixture.h"
#include "ai/AIData.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Util.h"

namespace lumi {
namespace {

using test::BoardTest;

class TablePlay : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    host = &lobby;
    prefs->SetInt("raise_help4", 1);
  }
  // Every chip accounted for, and the felt as a finished hand leaves it.
  void expectSettled(int total) {
    EXPECT_EQ(stackSum(), total);
    EXPECT_EQ(game->conservationFaults(), 0);
    for (int s = 1; s <= 5; ++s) {
      SCOPED_TRACE(s);
      EXPECT_EQ(seat(s)->stackText->text, GameBoard::MoneyText(seat(s)->chipsInStack));
      EXPECT_FALSE(seat(s)->pushText->object()->activeSelf());
    }
    EXPECT_EQ(prefs->GetInt("chips_on_table"), player->chipsInStack);
    EXPECT_FALSE(player->pushText->object()->activeSelf());
    EXPECT_FALSE(board->potText->object()->activeSelf());
    int chipsLeft = 0;
    for (const auto& chip : board->chips->children()) chipsLeft += chip->destroyed() ? 0 : 1;
    EXPECT_EQ(chipsLeft, 0);
  }
  void checkDeck() {
    // hero AA, seat 1 KK, then junk; a dry board.
    startHand({"Ah", "Ad", "Kh", "Kd", "4c", "8d", "5h", "Tc", "6s", "Qd", "Qc", "6h", "2c", "7d", "9h", "Js", "3s"});
  }
};

class RandomHands : public TablePlay, public ::testing::WithParamInterface<bool> {};

// Folds, calls, raises and all-ins, drawn for every turn.
class VariedBot : public OpponentBot {
 public:
  Action decide(const HandState& hand, const SeatView& me) override {
    const double u = Bits::random();
    const int action = u < 0.25 ? Game::FOLD : u < 0.8 ? Game::CALL : u < 0.97 ? Game::RAISE_1_2_POT : Game::ALL_IN;
    return BotChoice::fromScores(hand, me.seat, test::ScriptBot::only(action));
  }
};

TEST_P(RandomHands, EveryChipIsAccountedForAndEveryLabelAgrees) {
  makeBot = [] { return std::make_unique<VariedBot>(); };
  int played = 0;
  // A new table whenever the hero busts, until enough hands are played.
  for (int table = 0; table < 60 && played < 16; ++table) {
    Scenes::Reset();
    build(1 + table % 3);
    const int total = 6 * 50 * Game::shared().bigBlind;
    while (controls->newHand->activeSelf() && played < 16) {
      SCOPED_TRACE(played);
      ASSERT_TRUE(tap(controls->newHand));
      hands = game->handsCompleted();
      frames(2);
      CustomAnimation::noAnimation() = GetParam();
      // Now and then she raises by dragging before she acts.
      while (untilHeroOrEnd() && game->waitingForHero() && game->handsCompleted() == hands) {
        ASSERT_TRUE(until([&] { return controls->actionButton->ActiveInHierarchy(); }, 400));
        if (Bits::random() < 0.3 && raise->object()->ActiveInHierarchy()) {
          PointerInput& input = PointerInput::Main();
          const Vec2 at = input.ScreenPositionOf(raise->object());
          input.Press(at);
          input.Move(at + Vec2{0, -15});
          input.Move(at + Vec2{0, -static_cast<float>(Bits::random(20, 700))});
          input.Release(at + Vec2{0, -40});
        }
        ASSERT_TRUE(tap(controls->actionButton));
        ASSERT_TRUE(until([&] { return !game->waitingForHero(); }, 60));
      }
      ASSERT_TRUE(untilHandEnd());
      frames(5);
      expectSettled(total);
      ++played;
    }
  }
  EXPECT_EQ(played, 16);
}

INSTANTIATE_TEST_SUITE_P(AnimatedOrNot, RandomHands, ::testing::Bool());

TEST_F(TablePlay, ATableBuiltWithoutARosterPlaysWithoutCharacters) {
  // The shipped data without its roster.
  test::TempDir noRoster;
  const auto previous = Resources::Root();
  for (const auto& entry : std::filesystem::directory_iterator(previous)) {
    if (entry.path().filename() != "roster.txt") std::filesystem::create_symlink(entry.path(), noRoster.path() / entry.path().filename());
  }
  Resources::SetRoot(noRoster.path());
  std::string error;
  EXPECT_FALSE(AIData::tryLoad(error));  // the roster goes with the rest
  Resources::SetRoot(previous);
  ASSERT_EQ(Opponents::Shipped(), nullptr);
  build(2);  // a scene that starts without one never stops on it
  EXPECT_EQ(Opponents::singleton()->total(), 0);
  AIData::load();
  EXPECT_NE(Opponents::Shipped(), nullptr);
}

TEST_F(TablePlay, AShowdownShowsTheCardsAndThenWaitsForTheHero) {
  build(1);
  game->placeButton(3);  // the hero is under the gun
  EXPECT_TRUE(controls->newHand->activeSelf());
  checkDeck();
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  EXPECT_EQ(board->message->text.rfind("You win $60 with\n", 0), 0u) << board->message->text << " hole " << Deck::fullCardName(game->holeCards[0][0]) << Deck::fullCardName(game->holeCards[0][1]) << " s1 " << Deck::fullCardName(game->holeCards[1][0]) << " board " << Deck::fullCardName(game->publicCards[0]) << " folded " << game->folded[0];
  EXPECT_TRUE(board->messageBackdrop->activeSelf());
  EXPECT_EQ(player->chipsInStack, 550);
  EXPECT_EQ(player->stackText->text, "Stack: $550");
  EXPECT_EQ(view->cards->dealtCards2[7]->Get<Sprite>()->pictureName, "cards/Kh2");
  EXPECT_EQ(view->cards->dealtCards2[0]->Get<Sprite>()->pictureName, "cards/2c");
  EXPECT_FALSE(board->dealerButton->activeSelf());
  expectSettled(3000);
  // The table waits: the new-hand control, the hint, and taps on the felt.
  EXPECT_TRUE(controls->newHand->activeSelf());
  EXPECT_NEAR(controls->tapHint->color.a, 0.49019608f, 1e-6f);
  EXPECT_TRUE(controls->tapArea->activeSelf());
  EXPECT_TRUE(controls->replayLabel->object()->activeSelf());  // the action control offers a replay
  EXPECT_EQ(controls->replayOfferText->text, "Replay this hand\n5 replays left");

  ASSERT_TRUE(tap(board->felt));  // the felt is under the tap area
  frames(12);
  EXPECT_FALSE(Game::shared().handOver);
  EXPECT_FALSE(controls->tapArea->activeSelf());
  EXPECT_FALSE(controls->tapHint->object()->activeSelf());
  EXPECT_TRUE(board->message->text.empty());
  EXPECT_FALSE(board->messageBackdrop->activeSelf());
}

// NEW HAND and FOLD take the same place: a second tap on NEW HAND that lands
// as FOLD comes up must not fold the new hand. Once FOLD has been up for the
// settling time, a tap folds.
TEST_F(TablePlay, ATapOnAControlThatJustChangedIsIgnored) {
  build(1);
  game->placeButton(2);  // she owes the big blind: her fold is live
  ASSERT_TRUE(tap(controls->newHand));
  ASSERT_TRUE(until([&] { return player->foldButton->ActiveInHierarchy(); }, 300));
  EXPECT_EQ(player->foldButton->localPosition, controls->newHand->localPosition);
  ASSERT_TRUE(tapNow(player->foldButton));
  frames(int(TableControls::SETTLE_SECONDS * 60) - 4);
  ASSERT_TRUE(tapNow(player->foldButton));
  EXPECT_FALSE(game->folded[0]);
  frames(6);
  ASSERT_TRUE(tapNow(player->foldButton));
  EXPECT_TRUE(game->folded[0]);
}

// What a player looks for: whose turn it is while a computer seat thinks,
// the pot before the flop, and at the showdown the five winning cards.
TEST_F(TablePlay, TheTurnThePotAndTheWinningCardsAreShown) {
  build(1);
  game->placeButton(3);
  checkDeck();  // her aces against seat 1's kings on 2c 7d 9h Js 3s
  const auto lit = [&] {
    std::vector<int> seats;
    for (int s = 1; s <= 5; ++s) {
      if (seat(s)->turnRing->activeSelf()) seats.push_back(s);
    }
    return seats;
  };
  // A seat thinking is lit, alone; on her turn nobody is.
  ASSERT_TRUE(until([&] { return !lit().empty(); }, 300));
  EXPECT_EQ(lit(), std::vector<int>{game->determineActionsN});
  ASSERT_TRUE(untilHeroOrEnd());
  frames(2);
  EXPECT_TRUE(lit().empty());
  // Before the flop the blinds and calls are the pot.
  EXPECT_TRUE(board->potText->object()->activeSelf());
  EXPECT_EQ(board->potText->text, GameBoard::MoneyText(game->currentPot));
  EXPECT_FALSE(game->flopDealt);
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  EXPECT_TRUE(lit().empty());
  std::vector<int> framed;
  for (int slot = 0; slot < CardAnimator::SLOTS; ++slot) {
    SceneObject* card = view->cards->dealtCards2[static_cast<size_t>(slot)].get();
    if (card != nullptr && card->Find(CardAnimator::OUTLINE) != nullptr) framed.push_back(slot);
  }
  // Aces with the jack, nine and seven of the board.
  EXPECT_EQ(framed, (std::vector<int>{1, 2, 3, 5, 6}));
  startHand();
  frames(2);
  for (int slot = 0; slot < CardAnimator::SLOTS; ++slot) {
    SceneObject* card = view->cards->dealtCards2[static_cast<size_t>(slot)].get();
    EXPECT_TRUE(card == nullptr || card->Find(CardAnimator::OUTLINE) == nullptr);
  }
}

// With the preference set, her hand's name stands under her cards and
// follows the board; without it, nothing does.
TEST_F(TablePlay, TheHandNameFollowsTheBoardWhenAskedFor) {
  for (const int pref : {1, 0}) {
    SCOPED_TRACE(pref);
    Scenes::Reset();
    prefs->SetInt(Player::HAND_NAME_PREF, pref);
    build(1);
    game->placeButton(3);
    startHand({"Kh", "7s", "4c", "8d", "5h", "Tc", "6s", "Qd", "Qc", "6h", "2s", "3d", "Kd", "7c", "2h", "9s", "Ac"});
    ASSERT_TRUE(untilHeroOrEnd());
    frames(2);
    SceneObject* shown = player->handNameText->object()->parent();
    if (pref == 0) {
      EXPECT_FALSE(shown->activeSelf());
      continue;
    }
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_EQ(player->handNameText->text, "High Card, King");
    ASSERT_TRUE(tap(controls->actionButton));
    ASSERT_TRUE(until([&] { return game->flopDealt && game->waitingForHero(); }, 3000));
    frames(2);
    EXPECT_EQ(player->handNameText->text, "Two Pair, Kings and Sevens");
  }
}

TEST_F(TablePlay, EverybodyFoldsToTheBigBlind) {
  build(1);
  game->placeButton(3);  // the button moves to 4: blinds 5 and 0
  for (int s : {1, 2, 3, 4, 5}) bot->plan(s, {Game::FOLD});
  startHand();
  ASSERT_TRUE(untilHandEnd());
  // Her big blind was called by nobody: half of it is only handed back.
  EXPECT_EQ(board->message->text, "You take the $10 pot\nUncalled $5 returned to you");
  EXPECT_EQ(player->chipsInStack, 505);
  for (int s = 1; s <= 5; ++s) EXPECT_FALSE(seat(s)->cardsShown);
  expectSettled(3000);
  // Folded seats are dimmed; the winner's is not.
  frames(120);
  EXPECT_FLOAT_EQ(Util::GetAlpha(seat(1)->picture), 0.2f);
}

TEST_F(TablePlay, AFoldedHeroFastForwardsAndTheNextHandDealsItself) {
  build(1);
  game->placeButton(2);  // the button moves to 3; the hero is under the gun
  for (int s : {1, 2, 3, 4}) bot->plan(s, {Game::FOLD});
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(until([&] { return player->foldButton->ActiveInHierarchy(); }, 100));
  ASSERT_TRUE(tap(player->foldButton));
  frames(1);
  ASSERT_TRUE(controls->fastForward->activeSelf());
  ASSERT_TRUE(tap(controls->fastForward));
  EXPECT_TRUE(game->fastForwarding);
  EXPECT_TRUE(CustomAnimation::noAnimation());
  EXPECT_TRUE(Sounds::state().noSound);
  EXPECT_FALSE(controls->fastForward->activeSelf());
  // Her fold's sound was already on its way; nothing starts after it.
  frames(20);
  audio->Clear();
  ASSERT_TRUE(until([&] { return game->handsCompleted() > hands; }, 200));
  EXPECT_TRUE(audio->played().empty());
  EXPECT_FALSE(controls->newHand->activeSelf());
  // Two seconds after the pot is paid the next hand starts, animated again.
  frames(110);
  EXPECT_TRUE(Game::shared().handOver);
  frames(20);
  EXPECT_FALSE(Game::shared().handOver);
  EXPECT_FALSE(CustomAnimation::noAnimation());
  EXPECT_FALSE(Sounds::state().noSound);
}

TEST_F(TablePlay, LeavingDuringAFastForwardGivesTheAnimationsBack) {
  build(1);
  game->placeButton(2);
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(until([&] { return player->foldButton->ActiveInHierarchy(); }, 100));
  ASSERT_TRUE(tap(player->foldButton));
  ASSERT_TRUE(tap(controls->fastForward));
  ASSERT_TRUE(CustomAnimation::noAnimation());
  ASSERT_TRUE(tap(controls->leaveButton));  // she folded: no question asked
  EXPECT_EQ(closed, 1);
  SceneObject::Destroy(root);
  frames(1);
  EXPECT_FALSE(CustomAnimation::noAnimation());
  EXPECT_FALSE(Sounds::state().noSound);
}

TEST_F(TablePlay, AReplayDealsTheSameHandAgainAfterItsStart) {
  build(1);
  game->placeButton(3);
  checkDeck();
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  const auto before = game->stacksBeforeLastHand;
  ASSERT_TRUE(tap(controls->actionButton));  // it reads REPLAY
  frames(12);
  EXPECT_EQ(prefs->GetInt("REPLAY_GEMS"), 4);
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().title->text, "Replaying the Hand");
  ASSERT_TRUE(tap(Iris::Get().closebox));
  EXPECT_EQ(player->stackText->color, (Color{0.62f, 1, 0.52f, 1}));
  ASSERT_TRUE(until([&] { return controls->startReplay->activeSelf(); }, 600));
  for (int s = 0; s < 6; ++s) EXPECT_EQ(game->stacksBeforeLastHand[static_cast<size_t>(s)], before[static_cast<size_t>(s)]);
  EXPECT_EQ(game->holeCards[0][0], Deck::encodeCard("Ah"));
  EXPECT_TRUE(seat(1)->cardsShown);  // the opponents' cards are shown before it starts
  EXPECT_FALSE(game->waitingForHero());
  ASSERT_TRUE(tap(controls->startReplay));
  EXPECT_FALSE(controls->startReplay->activeSelf());
  hands = game->handsCompleted();
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  // The replay is over: its tint goes at once; the next real hand restores the stacks.
  EXPECT_EQ(player->stackText->color, (Color{1, 1, 1, 0.8f}));
  EXPECT_EQ(seat(2)->stackText->color, (Color{1, 1, 1, Opponent::STACK_ALPHA}));
  ASSERT_TRUE(tap(controls->newHand));
  frames(12);
  EXPECT_EQ(player->stackText->color, (Color{1, 1, 1, 0.8f}));
}

// Really the hand is checked down; in the replay seat 1 goes all in and every
// seat calls. When the replay ends the seats say what is really theirs and
// the board says why; "chips_on_table" never holds a replay's figure.
class ReplayEnd : public TablePlay {
 protected:
  // Plays the real hand and the replay; the real stacks after the hand.
  std::array<int, 6> playHandAndReplay(std::initializer_list<std::string> cards) {
    build(1);
    game->placeButton(3);
    startHand(cards);
    heroCallsThrough();
    EXPECT_TRUE(untilHandEnd());
    std::array<int, 6> real{};
    for (int s = 0; s < 6; ++s) real[static_cast<size_t>(s)] = game->stack(s);
    prefs->SetInt("replay activated3e", 1);
    EXPECT_TRUE(tap(controls->actionButton));  // REPLAY
    EXPECT_TRUE(until([&] { watch(real[0]); return controls->startReplay->activeSelf(); }, 600));
    bot->plan(1, {Game::ALL_IN});
    EXPECT_TRUE(tap(controls->startReplay));
    hands = game->handsCompleted();
    while (until([&] { watch(real[0]); return game->waitingForHero() || game->handsCompleted() > hands; }, 3000) &&
           game->waitingForHero()) {
      EXPECT_TRUE(until([&] { return controls->actionButton->ActiveInHierarchy(); }, 400));
      EXPECT_TRUE(tap(controls->actionButton));
      EXPECT_TRUE(until([&] { return !game->waitingForHero(); }, 60));
    }
    EXPECT_TRUE(until([&] { watch(real[0]); return game->handsCompleted() > hands && view->Idle(); }, 6000));
    return real;
  }
  void watch(int real) {
    if (prefs->GetInt("chips_on_table") != real) wrongOnTable = prefs->GetInt("chips_on_table");
  }
  void expectStacksShown(const std::array<int, 6>& stacks) {
    EXPECT_EQ(player->stackText->text, "Stack: " + GameBoard::MoneyText(stacks[0]));
    for (int s = 1; s < 6; ++s) EXPECT_EQ(seat(s)->stackText->text, GameBoard::MoneyText(stacks[static_cast<size_t>(s)])) << s;
  }
  int wrongOnTable = -1;
};

TEST_F(ReplayEnd, TheTableShowsTheRealStacksAndSaysTheReplayChipsDoNotCount) {
  const auto real = playHandAndReplay({"Ah", "Ad", "Kh", "Kd", "4c", "8d", "5h", "Tc", "6s", "Qd", "Qc", "6h", "2c", "7d",
                                       "9h", "Js", "3s"});
  ASSERT_NE(game->stack(0), 0);
  EXPECT_EQ(wrongOnTable, -1);
  expectStacksShown(real);
  EXPECT_EQ(board->summary->text, "Replay over: its chips do not count.\nYour stack is " + GameBoard::MoneyText(real[0]) + ".");
  EXPECT_TRUE(board->summary->object()->ActiveInHierarchy());
  EXPECT_EQ(player->stackText->color, (Color{1, 1, 1, 0.8f}));
  EXPECT_TRUE(controls->newHand->activeSelf());
  EXPECT_EQ(controls->replayOfferText->text, "Replay this hand\n4 replays left");

  // Again: from the same stacks as the first replay.
  const auto before = game->stacksBeforeLastHand;
  ASSERT_TRUE(tap(controls->actionButton));
  ASSERT_TRUE(until([&] { return controls->startReplay->activeSelf(); }, 600));
  EXPECT_EQ(game->stacksBeforeLastHand, before);
  ASSERT_TRUE(tap(controls->startReplay));
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(until([&] { return controls->actionButton->ActiveInHierarchy() && !player->raiseHelpShowing(); }, 400));
  ASSERT_TRUE(tap(controls->actionButton));
  frames(10);
  ASSERT_FALSE(Game::shared().handOver);
  // Her chips in a replay's pot are not hers: leaving asks nothing and
  // takes nothing.
  ASSERT_TRUE(tap(controls->leaveButton));
  EXPECT_FALSE(Iris::alertVisible());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(prefs->GetInt("chips_on_table"), real[0]);
}

// Really she checks her deuce-seven down; in the replay she calls it off.
// The lost replay says so and a tap on it deals the next real hand; the
// leave control still leaves, with her real stack.
TEST_F(ReplayEnd, TheLeaveControlLeavesAfterALostReplay) {
  const auto real = playHandAndReplay({"7c", "2d", "Ah", "Ad", "4c", "8d", "5h", "Tc", "6s", "Qd", "Qc", "6h", "Ks", "9h",
                                       "Js", "3s", "4h"});
  ASSERT_GT(real[0], 0);
  EXPECT_EQ(wrongOnTable, -1);
  ASSERT_TRUE(controls->leavePanel->activeSelf());
  EXPECT_EQ(controls->leaveText->text, Game::LOST_REPLAY_TEXT);
  expectStacksShown(real);
  ASSERT_TRUE(tap(controls->leaveButton));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(prefs->GetInt("chips_on_table"), real[0]);
}

TEST_F(TablePlay, LeavingWithChipsInPlayAsksFirst) {
  build(1);
  game->placeButton(3);
  startHand();
  heroCallsThrough();  // just the first turn would do; the hand plays out
  ASSERT_TRUE(untilHandEnd());
  ASSERT_TRUE(tap(controls->newHand));
  ASSERT_TRUE(until([&] { return game->waitingForHero(); }, 600));
  ASSERT_TRUE(tap(controls->actionButton));
  frames(30);
  ASSERT_TRUE(tap(controls->leaveButton));
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, Game::LEAVE_WARNING);
  EXPECT_EQ(Iris::ButtonLabels(), std::vector<std::string>{"Leave Anyways"});
  // The alert keeps the table's controls from being pressed under it.
  EXPECT_FALSE(tap(controls->actionButton) && !Iris::alertVisible());
  EXPECT_TRUE(tap(Iris::Get().closebox));  // the way out without leaving
  EXPECT_FALSE(Iris::alertVisible());
  EXPECT_EQ(closed, 0);
  ASSERT_TRUE(tap(controls->leaveButton));
  ASSERT_TRUE(tap(Iris::Get().buttons[0]));
  EXPECT_EQ(closed, 1);
}

// Esc does what the leave control does, at every table: mid-hand with her
// chips in, grandma's table lets her go at once and the others ask first.
TEST_F(TablePlay, EscAndTheLeaveControlAgree) {
  for (const int table : {0, 1}) {
    for (const bool key : {false, true}) {
      SCOPED_TRACE(std::to_string(table) + (key ? " Esc" : " leave control"));
      Scenes::Reset();
      closed = 0;
      build(table);
      if (Iris::alertVisible()) {
        ASSERT_TRUE(tap(Iris::Get().closebox));  // grandma's introduction
      }
      game->placeButton(2);  // she is under the gun after the blinds
      startHand();
      ASSERT_TRUE(untilHeroOrEnd());
      ASSERT_TRUE(until([&] { return controls->actionButton->ActiveInHierarchy(); }, 120));
      ASSERT_TRUE(tap(controls->actionButton));  // her call: chips in play
      frames(30);
      ASSERT_NE(game->stack(0), game->heroChipsAtHandStart);
      if (key) {
        EXPECT_TRUE(KeyInput::Press(Key::Escape));
      } else {
        ASSERT_TRUE(tap(controls->leaveButton));
      }
      frames(2);
      if (table == 0) {
        EXPECT_FALSE(Iris::alertVisible());
        EXPECT_EQ(closed, 1);
      } else {
        ASSERT_TRUE(Iris::alertVisible());
        EXPECT_EQ(Iris::ButtonLabels(), std::vector<std::string>{"Leave Anyways"});
        EXPECT_EQ(closed, 0);
        // A second Esc under the alert is the alert's close box: she stays.
        EXPECT_TRUE(KeyInput::Press(Key::Escape));
        EXPECT_FALSE(Iris::alertVisible());
        EXPECT_EQ(closed, 0);
      }
    }
  }
}

TEST_F(TablePlay, LosingEverythingLeavesOnATap) {
  build(1);
  game->placeButton(3);
  // The hero's kings all in against seat 1's aces.
  startHand({"Kh", "Kd", "Ah", "Ad", "4c", "8d", "5h", "Tc", "6s", "Qd", "Qc", "6h", "2c", "7d", "9h", "Js", "3s"});
  for (int s : {2, 3, 4, 5}) bot->plan(s, {Game::FOLD});
  ASSERT_TRUE(untilHeroOrEnd());
  KeyInput::Press(Key::R);
  player->SetChips("ALL IN", 490, true);
  raise->raiseAmount = 490;
  ASSERT_TRUE(tap(controls->actionButton));
  ASSERT_TRUE(untilHandEnd());
  EXPECT_EQ(player->chipsInStack, 0);
  ASSERT_TRUE(controls->leavePanel->activeSelf());
  EXPECT_EQ(controls->leaveText->text, Game::LOST_TEXT);
  EXPECT_FALSE(controls->newHand->activeSelf());
  ASSERT_TRUE(tap(board->felt));
  EXPECT_EQ(closed, 1);
}

TEST_F(TablePlay, TheOptionsTakeEffectWhenTheTableStarts) {
  prefs->SetInt("prefs_animation", 2);
  prefs->SetInt("prefs_sound", 1);
  build(1);
  EXPECT_TRUE(CustomAnimation::noAnimation());
  EXPECT_TRUE(Sounds::state().noSound);
  EXPECT_FLOAT_EQ(Game::shared().foldDelay, 1.0f);
  EXPECT_FLOAT_EQ(Game::shared().turnDelay, 1.5f);
  EXPECT_TRUE(KeyInput::Press(Key::N));
  ASSERT_TRUE(untilHeroOrEnd(200));
  EXPECT_TRUE(audio->played().empty());
}

TEST_F(TablePlay, RisingBlindsAreAnnouncedAndShown) {
  prefs->SetInt("prefs_blinds", 1);
  Game::shared().lastBlindResetTime = Util::now();
  build(1);
  SceneObject* info = root->FindDeep("TableInfo");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Get<TextLabel>()->text, "Table 1  ·  Blinds $5/$10");
  clock->Advance(301);
  startHand();
  frames(2);
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, "Blinds increasing to 10/20");
  EXPECT_EQ(info->Get<TextLabel>()->text, "Table 1  ·  Blinds $10/$20");
  // The hand goes on under the alert.
  ASSERT_TRUE(untilHeroOrEnd());
  EXPECT_EQ(game->callLevel, 20);
}

TEST_F(TablePlay, MissingPicturesAndSoundsDoNotStopTheTable) {
  // A portrait the build never drew, and clips that are not there.
  roster.ReturnSprite = [](int) { return std::string("nobody_99"); };
  build(1);
  EXPECT_EQ(seat(1)->picture->Get<Sprite>()->pictureName, "portraits/nobody_99");
  Sounds::singleton()->deal1 = Sounds::singleton()->deal2 = Sounds::singleton()->deal3 = "no_deal";
  game->placeButton(3);
  startHand();
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  expectSettled(3000);
}

}  // namespace
}  // namespace lumi
