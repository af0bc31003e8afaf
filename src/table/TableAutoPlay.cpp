#include "table/TableAutoPlay.h"

#include "engine/Game.h"
#include "platform/PointerInput.h"
#include "table/Player.h"
#include "table/RaiseButton.h"
#include "table/TableControls.h"

namespace lumi {
namespace {

enum class Want { Nothing, ClosePanel, Act, StartReplay, Leave, NewHand };

bool shown(const SceneObject* o) { return o != nullptr && o->ActiveInHierarchy(); }

}  // namespace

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
  if (decisions % 3 == 2 && shown(raiseObject)) {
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
  if (controls->PanelShowing()) {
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
      controls->PressPanelButton(0);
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
