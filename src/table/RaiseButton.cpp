/*
 * Turns pointer drags on a control into a raise and stages that raise through Player. A drag runs
 * from HandleDragStart through HandleDrag to HandleDragEnd: the height becomes raiseAmount,
 * AdjustChips turns raiseAmount into a raise, check or call for Player::SetChips, and the end of
 * the drag sends the control home while keeping the amount. Stage feeds the same path without a
 * drag. Heights count from the bottom of the canvas but local positions from its centre, so half
 * the canvas height is added or taken off between them.
 */
#include "table/RaiseButton.h"

#include <algorithm>
#include <cmath>

#include "engine/Game.h"
#include "platform/Prefs.h"
#include "platform/Util.h"
#include "table/GameBoard.h"
#include "table/Player.h"
#include "table/TableControls.h"

namespace lumi {

RaiseButton::~RaiseButton() = default;

void RaiseButton::Awake() {
  // The control starts hidden, so its handlers cannot wait for Start.
  recordHome();
  auto* handlers = object()->GetOrAdd<PointerHandlers>();
  handlers->Add(PointerEventType::Down, [this](const PointerEvent& e) { HandlePointerDown(e); });
  handlers->Add(PointerEventType::BeginDrag, [this](const PointerEvent& e) { HandleDragStart(e); });
  handlers->Add(PointerEventType::Drag, [this](const PointerEvent& e) { HandleDrag(e); });
  handlers->Add(PointerEventType::EndDrag, [this](const PointerEvent& e) { HandleDragEnd(e); });
  handlers->Add(PointerEventType::Up, [this](const PointerEvent& e) { HandlePointerUp(e); });
}

void RaiseButton::Update(float /*dt*/) {
  if (game != nullptr && (game->folded[0] || game->showdownSeen)) {
    // Ending a running drag first clears dragging and sends the control home, so it is not hidden
    // halfway through a drag.
    if (dragging) HandleDragEnd({});
    object()->SetActive(false);
  }
}

float RaiseButton::CanvasHeight() const {
  const auto* canvas = object()->GetInParents<Canvas>();
  return canvas != nullptr ? canvas->Size().y : 1280;
}

void RaiseButton::recordHome() {
  // The first recording stands, so the repeated call from HandleDragStart cannot move home to
  // wherever the control is by then.
  if (homeKnown) return;
  if (auto* rect = object()->Get<RectTransform>()) {
    const Vec2 a = rect->AnchoredPosition();
    position0 = {a.x, a.y, object()->localPosition.z};
  } else {
    position0 = object()->localPosition;
  }
  homeKnown = true;
}

float RaiseButton::HomeHeight() const {
  const float h = CanvasHeight();
  if (!homeKnown) return object()->localPosition.y + h / 2;
  if (auto* rect = object()->Get<RectTransform>()) {
    // Local and anchored positions differ by the anchors' place, which does not move.
    return object()->localPosition.y - rect->AnchoredPosition().y + position0.y + h / 2;
  }
  return position0.y + h / 2;
}

float RaiseButton::TopHeight() const { return 0.8f * CanvasHeight(); }
float RaiseButton::BottomHeight() const { return 0.05f * CanvasHeight(); }

void RaiseButton::setHeight(float fromBottom) { object()->localPosition.y = fromBottom - CanvasHeight() / 2; }

void RaiseButton::ResetPosition() {
  if (homeKnown) {
    if (auto* rect = object()->Get<RectTransform>()) {
      rect->SetAnchoredPosition({position0.x, position0.y});
    } else {
      object()->localPosition = position0;
    }
  }
  if (amount != nullptr) amount->SetActive(false);
  if (buttonText != nullptr) buttonText->text = "SET RAISE";
}

RaiseButton::Range RaiseButton::RaiseRange() const {
  Range r;
  if (game == nullptr || player == nullptr) return r;
  // The table says what she may raise; the control only spreads it out.
  const Game::RaiseOptions o = game->raiseOptions(0);
  const int stack = game->stack(0);
  r.min = o.minRaise;
  r.allIn = o.maxRaise;
  // With a stack under twice the last raise, the top of the range is the whole stack. Where that
  // exceeds allIn, RaiseForHeight can return more than allIn, and AdjustChips cuts it back.
  r.max = stack < 2 * game->lastRaiseAmount ? stack : r.allIn;
  return r;
}

int RaiseButton::RaiseForHeight(float y) const {
  const Range r = RaiseRange();
  const float home = HomeHeight(), top = TopHeight();
  const double p = top > home ? (y - home) / (top - home) : 1.0;
  const double raise = r.min + p * (r.max - r.min);
  if (raise >= r.allIn) return static_cast<int>(std::trunc(raise + 0.01));
  const int unit = game != nullptr ? game->chipUnit() : 1;
  // With min 20, max and allIn 500, unit 25 and a height halfway from home to top, raise is 260,
  // the quotient 10.4 and the result 250. The added 0.01 keeps a quotient such as 9.9999 from
  // losing a whole unit.
  const int rounded = unit * static_cast<int>(std::trunc(raise / unit + 0.01));
  // Rounding must not take a raise below the smallest one allowed, or
  // the table would turn it into a call.
  return std::min(std::max(rounded, r.min), r.allIn);
}

bool RaiseButton::ignoresTouches() const {
  return Game::shared().raiseDisabled || (player != nullptr && player->raiseHelpShowing());
}

void RaiseButton::HandlePointerDown(const PointerEvent& e) {
  // Tests raiseDisabled alone: ignoresTouches also holds while the help is showing, and would turn
  // away the very press that hides it.
  if (Game::shared().raiseDisabled) return;
  if (raiseHelp != nullptr) raiseHelp->SetActive(false);
  Prefs::Current().SetInt("raise_help4", 1);
  Prefs::Current().Save();
  downLoc = e.screenPosition;
}

void RaiseButton::HandleDragStart(const PointerEvent& e) {
  if (ignoresTouches()) return;
  recordHome();
  const float h = CanvasHeight();
  // The gap between control and pointer at the grab, which HandleDrag adds back so the control
  // does not jump to the pointer.
  offset = (object()->localPosition.y + h / 2) - (e.worldPosition.y + h / 2);
  if (amount != nullptr) amount->SetActive(true);
  if (buttonText != nullptr) buttonText->text = "";
  if (controls != nullptr) controls->Set(TableControl::CheckMark, ControlState::Hidden);
  if (player != nullptr) player->DestroyPushChips();
  // Must be set before the call below, since HandleDrag returns at once when no drag is running.
  dragging = true;
  HandleDrag(e);
}

void RaiseButton::HandleDrag(const PointerEvent& e) {
  if (!dragging || ignoresTouches()) return;
  const float h = CanvasHeight();
  const float y = std::clamp(e.worldPosition.y + h / 2 + offset, BottomHeight(), TopHeight());
  setHeight(y);
  std::string text;
  if (y < HomeHeight()) {
    raiseAmount = 0;
    text = "NO RAISE";
  } else {
    raiseAmount = RaiseForHeight(y);
    text = raiseAmount >= RaiseRange().allIn ? "ALL IN" : GameBoard::MoneyText(BetTotal(raiseAmount));
  }
  if (amountText != nullptr) amountText->text = text;
  AdjustChips(false);
}

void RaiseButton::HandleDragEnd(const PointerEvent& /*e*/) {
  if (!dragging) return;
  dragging = false;
  // raiseAmount survives the reset, so AdjustChips still stages the last dragged amount.
  ResetPosition();
  if (!Game::shared().raiseDisabled) AdjustChips(true);
}

void RaiseButton::HandlePointerUp(const PointerEvent& e) {
  if (ignoresTouches()) return;
  const Vec2 d = e.screenPosition - downLoc;
  // Under 10 units of travel counts as a tap. The distance is tested first, so a real drag never
  // reaches the first-time check.
  if (std::hypot(d.x, d.y) < 10 && Util::VariableSeenFirstTime("Drag Reminder2")) {
    TableControls::ShowMessage("Drag the 'Set Raise' button up and down to adjust your raise");
  }
}

int RaiseButton::BetTotal(int raise) const { return game != nullptr ? game->callLevel + raise : raise; }

void RaiseButton::NewDecision() {
  if (dragging) return;
  raiseAmount = 0;
}

void RaiseButton::StepRaise() {
  if (ignoresTouches() || !object()->ActiveInHierarchy()) return;
  const Range r = RaiseRange();
  int next = raiseAmount == 0 ? r.min : raiseAmount + r.min;
  if (next >= r.allIn) {
    next = r.allIn;
  } else if (game != nullptr) {
    const int unit = game->chipUnit();
    // Rounds down to whole units but not below the minimum: with min 40 and unit 25, successive
    // presses give 40, 75 (from 80) and 100 (from 115).
    next = std::max(r.min, unit * (next / unit));
  }
  Stage(next);
}

void RaiseButton::Stage(int raise) {
  raiseAmount = raise;
  if (controls != nullptr) controls->Set(TableControl::CheckMark, ControlState::Hidden);
  AdjustChips(true);
}

void RaiseButton::AdjustChips(bool updateChips) {
  if (controls != nullptr) controls->Set(TableControl::CheckMark, ControlState::Hidden);
  if (player == nullptr || game == nullptr) return;
  player->DestroyPushChips();
  const int stack = game->stack(0);
  const int investment = game->investmentInStage[0];
  const int owed = game->callLevel - investment;
  if (raiseAmount > 0) {
    int raise = raiseAmount;
    std::string message;
    if (raise + owed < stack) {
      message = game->callLevel != 0 ? "RAISE" : "BET";
    } else {
      // Recomputes the raise so that it takes exactly the stack. With callLevel 100, investment 40
      // and stack 200, owed is 60, so a raise of 140 or more becomes 40 + 200 - 100 = 140.
      raise = investment + stack - game->callLevel;
      message = "ALL IN";
    }
    player->SetChips(message, raise, updateChips);
    return;
  }
  if (owed <= 0) {
    if (controls != nullptr) controls->Set(TableControl::CheckMark, ControlState::Shown);
    player->SetChips("CHECK", 0, updateChips);
    player->ShowActionMessage("CHECK");
    return;
  }
  // A short stack calls with what it has: at callLevel 100 with 40 pushed and a stack of 50, the
  // amount is 50, not 60.
  player->SetChips("CALL", std::min(game->callLevel - player->pushedChips, stack), updateChips);
}

}  // namespace lumi
