#include "table/TableAutoPlay.h"

#include <algorithm>
#include <vector>

#include "engine/Deck.h"
#include "engine/Game.h"
#include "platform/PointerInput.h"
#include "platform/Settings.h"
#include "table/Player.h"
#include "table/RaiseButton.h"
#include "table/TableControls.h"
#include "ui/Iris.h"

namespace lumi {
namespace {

enum class Want { Nothing, ClosePanel, Act, StartReplay, Leave, NewHand };

bool shown(const SceneObject* o) { return o != nullptr && o->ActiveInHierarchy(); }

// The first hand's opponents: everyone calls before the flop; on the flop
// seat 2 bets and seat 5 folds; seat 4 bets the river.
class ScriptedOpponents : public OpponentBot {
 public:
  Action decide(const HandState& hand, const SeatView& me) override {
    const int seat = me.seat;
    int action = Game::CALL;
    if (hand.street == Game::FLOP && seat == 2 && hand.callLevel == 0) action = Game::RAISE_1_2_POT;
    if (hand.street == Game::FLOP && seat == 5) action = Game::FOLD;
    if (hand.street == Game::RIVER && seat == 4 && hand.callLevel == 0) action = Game::RAISE_1_2_POT;
    FixedVectorBot::Scores scores{};
    scores[static_cast<size_t>(action)] = 1;
    return BotChoice::fromScores(hand, seat, scores);
  }
};

// The side-pot demo's opponents: all in before the flop.
class AllInOpponents : public OpponentBot {
 public:
  Action decide(const HandState& hand, const SeatView& me) override {
    FixedVectorBot::Scores scores{};
    scores[static_cast<size_t>(Game::ALL_IN)] = 1;
    return BotChoice::fromScores(hand, me.seat, scores);
  }
};

}  // namespace

bool TableAutoPlay::SidePotDemo() { return Settings::Get(DEMO_SETTING) == "sidepot"; }

// Seat 1's aces take the main pot, seat 2's kings the first side pot, the
// hero's queens the second; seat 5's last 300 nobody could call.
const char* const TableAutoPlay::SIDE_POT_DECK[17] = {"Qs", "Qh", "Ah", "Ad", "Kh", "Kd", "7c", "2d", "8s",
                                                      "3c", "9c", "4h", "Jc", "6d", "5s", "Tc", "2h"};
const std::array<int, 6> TableAutoPlay::SIDE_POT_STACKS = {0, 150, 300, 0, 0, 800};

const char* const TableAutoPlay::SCRIPTED_DECK[17] = {"Qs", "Qh", "Ah", "Kd", "9c", "9d", "Jh", "Tc", "7s",
                                                      "6s", "4d", "2h", "Qd", "9s", "5c", "8h", "Kc"};

void TableAutoPlay::Start() {
  if (game == nullptr) return;
  if (!SidePotDemo()) {
    game->setBot(std::make_unique<ScriptedOpponents>());
    return;
  }
  game->setBot(std::make_unique<AllInOpponents>());
  // Before the first hand, so the chip count starts from these stacks.
  for (int seat = 1; seat < Game::SEATS; ++seat) {
    const int chips = SIDE_POT_STACKS[static_cast<size_t>(seat)];
    if (chips > 0) game->setStack(seat, chips);
  }
}

void TableAutoPlay::scriptFirstHand() {
  // Once the first hand has shuffled and before it deals, its cards go on top.
  if (!deckStacked_ && game->handPlayed && !game->newHandBeingStarted && game->holeCards[0][0] == 0 && game->deck) {
    std::vector<int> order;
    for (const char* card : SidePotDemo() ? SIDE_POT_DECK : SCRIPTED_DECK) order.push_back(Deck::encodeCard(card));
    for (int card : Deck::deck0) {
      if (std::find(order.begin(), order.end(), card) == order.end()) order.push_back(card);
    }
    game->deck->possibleCards = order;
    game->deck->possibleCards0 = order;
    deckStacked_ = true;
  }
  if (!botRestored_ && game->handsCompleted() >= 1) {
    game->setBot(game->setup().makeBot ? game->setup().makeBot() : nullptr);
    botRestored_ = true;
  }
}

bool TableAutoPlay::tap(SceneObject* target) {
  if (!shown(target)) return false;
  PointerInput& input = PointerInput::Main();
  const Vec2 at = input.ScreenPositionOf(target);
  if (at.x < 0) return false;
  input.Press(at);
  input.Release(at);
  return true;
}

void TableAutoPlay::act() {
  ++decisions;
  Player* player = controls->player;
  if (player != nullptr && player->raiseHelpShowing()) {
    tap(player->raiseButton);
    return;
  }
  SceneObject* raiseObject = raise != nullptr ? raise->object() : nullptr;
  // The scripted first hand is called through; later hands see a raise now and then.
  if (botRestored_ && decisions % 3 == 2 && shown(raiseObject)) {
    dragAt_ = PointerInput::Main().ScreenPositionOf(raiseObject);
    if (dragAt_.x >= 0) {
      PointerInput::Main().Press(dragAt_);
      dragFrames_ = 0;
      return;
    }
  }
  if (!tap(controls->actionButton)) controls->PressAction();
}

void TableAutoPlay::Update(float dt) {
  if (game == nullptr || controls == nullptr) return;
  scriptFirstHand();
  if (dragFrames_ >= 0) {
    // A short drag upwards: a modest raise.
    ++dragFrames_;
    dragAt_.y -= 6;
    PointerInput::Main().Move(dragAt_);
    if (dragFrames_ >= 8) {
      PointerInput::Main().Release(dragAt_);
      dragFrames_ = -1;
      waited_ = 0;
    }
    return;
  }
  Want want = Want::Nothing;
  if (Iris::alertVisible()) {
    want = Want::ClosePanel;
  } else if (game->waitingForHero() && shown(controls->actionButton)) {
    want = Want::Act;
  } else if (shown(controls->startReplay)) {
    want = Want::StartReplay;
  } else if (shown(controls->leavePanel)) {
    want = Want::Leave;
  } else if (shown(controls->newHand)) {
    want = Want::NewHand;
  }
  if (want == Want::Nothing) {
    waited_ = 0;
    return;
  }
  waited_ += dt;
  const float patience = want == Want::Act ? 0.7f : want == Want::NewHand ? 1.5f : want == Want::Leave ? 2.0f : 0.8f;
  if (waited_ < patience) return;
  waited_ = 0;
  switch (want) {
    case Want::ClosePanel:
      // As a player would: the alert's first button, or its close box.
      if (!tap(Iris::Get().buttons[0]) && !tap(Iris::Get().closebox)) {
        if (!Iris::PressButton(0)) Iris::PressCloseBox();
      }
      break;
    case Want::Act:
      act();
      break;
    case Want::StartReplay:
      if (!tap(controls->startReplay)) controls->PressStartReplay();
      break;
    case Want::Leave:
      controls->TapTable();
      break;
    case Want::NewHand:
      if (!tap(controls->newHand)) controls->PressNewHand();
      break;
    case Want::Nothing:
      break;
  }
}

}  // namespace lumi
