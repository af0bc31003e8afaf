/*
 * Puts the table's control states on the screen and turns presses, taps and keys back into calls
 * on the game, the player and the raise control. Set records a requested state and applies it to
 * the scene object or the player; State reads that record, not the scene. Update advances the
 * clock by which guarded controls are judged settled, refreshes the blinds text and removes an
 * action control that has outlived its turn. Key handlers stay quiet while an alert is up, and
 * several share the pointer's Press methods or TapTable.
 */
#include "table/TableControls.h"

#include <stdexcept>

#include "engine/Game.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "table/GameBoard.h"
#include "table/Player.h"
#include "table/RaiseButton.h"
#include "table/RaisePresets.h"
#include "table/TablePictures.h"
#include "ui/Iris.h"

namespace lumi {

TableControls::~TableControls() = default;

std::unique_ptr<Component> TableControls::Clone() const { throw std::logic_error("table controls cannot be cloned"); }

// Reports the last state passed to Set, with Hidden for a control that was not set yet. It can
// differ from the screen: Update and SetLeaveText switch objects off without touching the record.
ControlState TableControls::State(TableControl control) const {
  auto it = states_.find(control);
  return it == states_.end() ? ControlState::Hidden : it->second;
}

// A fading check mark already counts as not showing, although it stays visible until its fade
// ends.
bool TableControls::CheckMarkShowing() const { return State(TableControl::CheckMark) == ControlState::Shown; }

void TableControls::show(SceneObject* o, ControlState state) {
  if (o == nullptr) return;
  StepGroup& fades = fades_[o->id()];
  // Stop an earlier fade first. Its end method switches the object off, which would undo a Shown
  // that arrived in the meantime.
  fades.cancel();
  if (state == ControlState::Shown) {
    o->SetActive(true);
    // A cancelled or finished fade can leave the object partly or fully transparent, so activating
    // it is not enough.
    Util::SetAlpha(o, 1);
    return;
  }
  // Faded becomes a plain hide when there is no animator to play it or when the object is already
  // off and there is nothing to fade.
  if (state == ControlState::Hidden || animator == nullptr || !o->activeSelf()) {
    o->SetActive(false);
    return;
  }
  auto fade = std::make_shared<CustomAnimation>(o, o == checkMark ? 0.5f : 0.25f);
  fade->alpha2 = 0;
  fade->async = true;
  // The fade may outlast its object, so the end method keeps a Handle and looks it up again
  // instead of holding the raw pointer.
  fade->endMethod = [h = Handle(o)](const std::string&) {
    if (SceneObject* x = h.get()) x->SetActive(false);
  };
  // Adding the fade to the group kept under the object's id is what lets the next show() for that
  // object cancel it.
  animator->AddAnimation(fades.add(std::move(fade)));
}

// The state is recorded before anything is applied, even if the control's object is null.
// CheckMarkShowing can therefore be true on a table without a check mark object.
void TableControls::Set(TableControl control, ControlState state) {
  states_[control] = state;
  switch (control) {
    case TableControl::Action:
      show(actionButton, state);
      break;
    case TableControl::Fold:
      if (player == nullptr) break;
      if (state == ControlState::Shown) player->ShowFoldButton();
      if (state == ControlState::Faded) player->FadeFoldButton();
      if (state == ControlState::Hidden) player->DisableFold();
      break;
    case TableControl::Raise:
      // Shown for a new decision, faded or hidden once it is made: either
      // way no earlier raise carries over.
      if (raise != nullptr) raise->NewDecision();
      if (player == nullptr) break;
      if (state == ControlState::Shown) player->ShowRaiseButton();
      if (state == ControlState::Faded) player->FadeRaiseButton();
      if (state == ControlState::Hidden) {
        if (raise != nullptr) raise->ResetPosition();
        player->DisableRaise();
      }
      break;
    case TableControl::CheckMark:
      show(checkMark, state);
      break;
    case TableControl::FastForward:
      show(fastForward, state);
      break;
    case TableControl::NewHand:
      show(newHand, state);
      break;
    case TableControl::Leave:
      // An empty leave text hides the panel whatever state was asked for, so SetLeaveText has to
      // come before Set(Leave, Shown). Without a text label the requested state is used as it is.
      show(leavePanel, leaveText != nullptr && leaveText->text.empty() ? ControlState::Hidden : state);
      break;
    case TableControl::TableOverlay:
      // The overlay keeps taps on the felt from starting a hand.
      if (tapArea != nullptr) tapArea->SetActive(state != ControlState::Shown);
      // Showing the overlay clears the tap hint. Hiding it gives the felt its taps back but does
      // not bring the hint back.
      if (state == ControlState::Shown) SetTapHintOpacity(0);
      break;
    case TableControl::ReplayOffer:
    case TableControl::ReplayAdOffer: {
      SceneObject* o = control == TableControl::ReplayOffer ? replayOffer : replayAdOffer;
      if (state == ControlState::Shown && control == TableControl::ReplayOffer && replayOfferText != nullptr) {
        // The count is read when the offer is shown and is not refreshed while it stands. 1 gives
        // "1 replay left"; 0 and 2 take the plural.
        const int gems = Prefs::Current().GetInt("REPLAY_GEMS", 0);
        replayOfferText->text = "Replay this hand\n" + std::to_string(gems) + (gems == 1 ? " replay left" : " replays left");
      }
      show(o, state);
      break;
    }
    case TableControl::StartReplay:
      show(startReplay, state);
      break;
    case TableControl::TapHint:
      // Faded leaves the hint active, because its opacity is driven separately through
      // SetTapHintOpacity.
      if (tapHint != nullptr) tapHint->object()->SetActive(state != ControlState::Hidden);
      break;
  }
}

// Empty text takes the panel away at once, without a fade. Other text just changes the label;
// showing the panel is left to Set.
void TableControls::SetLeaveText(const std::string& text) {
  if (leaveText != nullptr) leaveText->text = text;
  if (text.empty() && leavePanel != nullptr) leavePanel->SetActive(false);
}

void TableControls::SetTapHintOpacity(float opacity) {
  if (tapHint == nullptr) return;
  tapHint->object()->SetActive(opacity > 0);
  Util::SetAlpha(tapHint, opacity);
}

// Prefers the running game's current blinds, which can rise, and falls back to the shared settings
// when there is no game. Table 0 has its own name; table 3 reads "Table 3".
std::string TableControls::TableInfo() {
  const int tableNum = Game::shared().tableNum;
  const std::string name = tableNum == 0 ? std::string("Grandma's Table") : "Table " + std::to_string(tableNum);
  const Game* g = Game::singleton();
  const int small = g != nullptr ? g->currentSmallBlind() : Game::shared().smallBlind;
  const int big = g != nullptr ? g->currentBigBlind() : Game::shared().bigBlind;
  return name + "  ·  Blinds " + GameBoard::MoneyText(small) + "/" + GameBoard::MoneyText(big);
}

namespace {

// What a control does, as far as a finger can tell: whether it is there and
// what its labels say.
std::string doing(SceneObject* o) {
  if (o == nullptr || !o->ActiveInHierarchy()) return {};
  std::string out = "shown";
  // Walks the visible part of the tree with an explicit stack, skipping a hidden object together
  // with its children. A button whose child label reads CALL yields "shown|CALL"; when the label
  // turns to CHECK the string differs, and that is how a change of purpose is noticed.
  std::vector<SceneObject*> todo{o};
  while (!todo.empty()) {
    SceneObject* x = todo.back();
    todo.pop_back();
    if (!x->ActiveInHierarchy()) continue;
    if (const auto* label = x->Get<TextLabel>()) out += "|" + label->text;
    for (const auto& child : x->children()) todo.push_back(child.get());
  }
  return out;
}

}  // namespace

// Restarts the settling time only when the description changes. A control that is hidden or no
// longer exists has an empty description, so its reappearance counts as a change.
void TableControls::watch(Watch& w) {
  const std::string now = doing(w.control.get());
  if (now == w.doing) return;
  w.doing = now;
  w.since = clock_;
}

bool TableControls::PressSettled(SceneObject* control) {
  for (Watch& w : watched_) {
    if (w.control.get() != control) continue;
    // Look again before measuring, since the label may have changed after the last Update. Such a
    // change sets since to the current clock, so the press is refused. With a change seen at 10.0,
    // a press at 10.3 is ignored and one at 10.5 goes through.
    watch(w);
    return clock_ - w.since >= SETTLE_SECONDS;
  }
  // A control that was not registered through OnPress has no settling time.
  return true;
}

void TableControls::OnPress(SceneObject* control, std::function<void()> action) {
  if (control == nullptr) return;
  Watch w;
  w.control = control;
  // Taking the present description as the starting point leaves since at -1000, so a control
  // already on screen can be pressed straight away instead of waiting out a change that did not
  // happen.
  w.doing = doing(control);
  watched_.push_back(std::move(w));
  // The handler keeps this component and the control as plain pointers, so the component must live
  // as long as the control can be clicked.
  Util::AddEventTriggerListener(control, PointerEventType::Click, [this, control, action = std::move(action)] {
    if (PressSettled(control)) action();
  });
  control->GetOrAdd<PointerHandlers>()->guardSecondTap = true;
}

void TableControls::Update(float dt) {
  // The clock moves here alone, so settling is measured in the time passed to Update. It runs
  // before the game check so that guarded controls settle without a game too.
  clock_ += dt;
  for (Watch& w : watched_) watch(w);
  if (game == nullptr) return;
  // shownBigBlind_ starts at -1, so the first Update with a label and a game fills in the text.
  // After that a change of the big blind triggers the rewrite.
  if (tableInfo != nullptr && game->currentBigBlind() != shownBigBlind_) {
    shownBigBlind_ = game->currentBigBlind();
    tableInfo->text = TableInfo();
  }
  const bool replayOffered = game->replayOfferShowing();
  // The action control acts on her turn or takes a replay; left standing
  // from an offer into the next hand, or after her fold, it has nothing to do.
  if (actionButton != nullptr && actionButton->activeSelf() && !replayOffered &&
      (!game->waitingForHero() || game->folded[0])) {
    // Switched off directly, so the recorded state stays as it was. KeyCheckCall tests the object
    // itself and therefore stops responding as well.
    actionButton->SetActive(false);
  }
  // The replay label and the player's action text take turns on the same control: one is on
  // exactly when the other is off.
  if (replayLabel != nullptr) replayLabel->object()->SetActive(replayOffered);
  if (player != nullptr && player->actionText != nullptr) player->actionText->object()->SetActive(!replayOffered);
}

std::string TableControls::PanelTitle(TablePanel panel) {
  switch (panel) {
    case TablePanel::GrandmaIntro: return "Grandma's Table";
    case TablePanel::CardRevealHint: return "Peek at Their Cards";
    case TablePanel::ReplayIntro: return "Replaying the Hand";
    case TablePanel::TournamentIntro: return "Tournament";
    case TablePanel::TournamentPrizes: return "Prizes";
  }
  return {};
}

std::string TableControls::PanelText(TablePanel panel) {
  // A text provided through the session wins if it is not empty; otherwise the table's own wording
  // below is used.
  if (auto* texts = Session::Current().service<TablePanelTexts>()) {
    if (std::string text = texts->panelText(panel); !text.empty()) return text;
  }
  switch (panel) {
    case TablePanel::GrandmaIntro:
      return "Grandma plays for pennies: the blinds are 1¢ and 2¢. Sit down, have a cookie and learn the game.";
    case TablePanel::CardRevealHint:
      return "At grandma's table everyone's cards are turned up at the end of a hand, so you can see what they played.";
    case TablePanel::ReplayIntro:
      return "The same cards come out again, and the opponents decide afresh. Press START REPLAY when you are ready.";
    case TablePanel::TournamentIntro:
      return "The blinds rise on a clock. Keep your chips, outlast the field and finish in the money.";
    case TablePanel::TournamentPrizes:
      return "The best finishers share the prize pool. Good luck!";
  }
  return {};
}

void TableControls::ShowPanel(TablePanel panel) { Iris::ShowMessageWithTitle(PanelTitle(panel), PanelText(panel)); }

void TableControls::ShowMessage(const std::string& text) { Iris::ShowMessageWithoutTitle(text); }

void TableControls::ShowConfirmation(const std::string& text, const std::string& button, std::function<void()> action,
                                     bool forced) {
  if (forced) {
    Iris::ShowForcedConfirmationAlert(text, button, std::move(action));
  } else {
    Iris::ShowConfirmationAlert(text, button, std::move(action));
  }
}

void TableControls::PressAction() {
  if (game != nullptr) game->TakeAction();
}

void TableControls::PressNewHand() {
  if (game != nullptr) game->NewHand();
}

void TableControls::PressFastForward() {
  if (game != nullptr) game->FastForward();
}

void TableControls::PressStartReplay() {
  if (game != nullptr) game->ReplayStarted();
}

void TableControls::PressLeave() {
  if (game != nullptr) game->LeaveTable();
}

// The leave panel takes precedence: with both controls up, a tap leaves the table instead of
// dealing a new hand. With neither up, the tap does nothing.
void TableControls::TapTable() {
  if (game == nullptr) return;
  if (leavePanel != nullptr && leavePanel->activeSelf()) {
    game->LeaveTableImmediately();
  } else if (newHand != nullptr && newHand->activeSelf()) {
    game->NewHand();
  }
}

// While the alert is up it holds the keyboard; these never hear a key then.
void TableControls::KeyFold() {
  if (Iris::alertVisible() || player == nullptr) return;
  if (player->foldButton != nullptr && player->foldButton->activeSelf()) player->FoldHand();
}

// Check/call and replay both end in PressAction, so replayOfferShowing decides which key may reach
// it. While an offer stands, this key does nothing and KeyReplay works; otherwise it is the other
// way round.
void TableControls::KeyCheckCall() {
  if (Iris::alertVisible()) return;
  if (game != nullptr && game->replayOfferShowing()) return;
  if (actionButton != nullptr && actionButton->activeSelf()) PressAction();
}

void TableControls::KeyReplay() {
  if (Iris::alertVisible() || game == nullptr || !game->replayOfferShowing()) return;
  if (actionButton != nullptr && actionButton->activeSelf()) PressAction();
}

void TableControls::KeyRaise() {
  if (!Iris::alertVisible() && raise != nullptr) raise->StepRaise();
}

void TableControls::KeyPreset(int preset) {
  // Presets count from 0, so the range is checked before the cast to the enum; other numbers are
  // ignored.
  if (!Iris::alertVisible() && presets != nullptr && preset >= 0 && preset < RaisePresets::COUNT) {
    presets->Choose(static_cast<RaisePresets::Preset>(preset));
  }
}

// A waiting replay goes first. Otherwise the key acts as a tap on the table, including its
// preference for leaving over a new hand.
void TableControls::KeyNextHand() {
  if (Iris::alertVisible()) return;
  if (startReplay != nullptr && startReplay->activeSelf()) {
    PressStartReplay();
  } else if ((leavePanel != nullptr && leavePanel->activeSelf()) || (newHand != nullptr && newHand->activeSelf())) {
    TapTable();
  }
}

// Esc is the leave control: what it would do, and only while it is there.
void TableControls::KeyLeave() {
  if (Iris::alertVisible()) return;
  // A table without a leave button still lets the key through. ActiveInHierarchy also blocks it
  // when a parent of the button is hidden.
  if (leaveButton == nullptr || leaveButton->ActiveInHierarchy()) PressLeave();
}

}  // namespace lumi
