/*
 * Carries out the game's presentation requests on the scene. Requests with a seat number go to the
 * player for seat 0 or to an opponent for seats 1 to 5; the others go to the board, the card
 * animator or the controls. Chips are passed to the caller as numeric ids: takeChipPictures hands
 * them out, collectChipsForWinner turns them back into objects, and removeAllCards forgets them.
 * Update derives the turn rings, the pot label before the flop and the hero's hand name from the
 * game on each call. Missing parts are mostly skipped, but the queues and the board used for
 * collecting must be there.
 */
#include "table/TableView.h"

#include <stdexcept>

#include "engine/Game.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "table/CardAnimator.h"
#include "table/ChipAnimator.h"
#include "table/GameBoard.h"
#include "table/Opponent.h"
#include "table/Player.h"
#include "table/RaiseButton.h"
#include "table/Sounds.h"
#include "table/TableControls.h"
#include "ui/SceneStack.h"
#include "util/Log.h"

namespace lumi {
namespace {

// A replay's texts turn green: a light green, opaque, so that it reads at
// least 4.5:1 against the felt and the plates; the hero's buttons darken
// beneath it for the same contrast.
constexpr Color REPLAY_TINT{0.62f, 1, 0.52f, 1};
constexpr float REPLAY_STACK_ALPHA = 1;
constexpr float REPLAY_TEXT_ALPHA = 1;
constexpr float REPLAY_BUTTON_SHADE = 0.4f;

// Sets an even grey and keeps the sprite's alpha, so a button that is partly faded stays so. 1
// restores plain white; 0.4 darkens the picture to two fifths.
void shade(SceneObject* button, float by) {
  auto* sprite = button != nullptr ? button->Get<Sprite>() : nullptr;
  if (sprite == nullptr) return;
  sprite->color = {by, by, by, sprite->color.a};
}

// The alpha comes from the separate argument; the colour's own alpha is ignored.
void tint(TextLabel* label, Color colour, float alpha) {
  if (label == nullptr) return;
  label->color = {colour.r, colour.g, colour.b, alpha};
}

}  // namespace

namespace {
struct TableViewState {
  TableView* singleton = nullptr;
};
}  // namespace

// The pointer lives in the current session's state, so it is looked up per session and not shared
// by the whole process.
TableView*& TableView::singleton() { return Session::Current().state<TableViewState>().singleton; }

TableView::TableView() { singleton() = this; }

TableView::~TableView() {
  // Clear the pointer only if it is still ours. A newer view may have registered before this one
  // is destroyed, and it must stay registered.
  if (singleton() == this) singleton() = nullptr;
}

std::unique_ptr<Component> TableView::Clone() const { throw std::logic_error("a table view cannot be cloned"); }

// Puts the animation and sound flags back to the saved preferences, undoing whatever setEffects
// chose for this table. Without saved values both read 0, which leaves animations and sounds on.
void TableView::OnDestroy() {
  CustomAnimation::noAnimation() = Prefs::Current().GetInt("prefs_animation", 0) == 2;
  Sounds::state().noSound = Prefs::Current().GetInt("prefs_sound", 0) == 1;
}

// The three queues are returned by reference, so turns, cards and chips must be set before these
// are called; there is no fallback for a missing one.
WorkQueue& TableView::turnQueue() { return *turns; }
WorkQueue& TableView::cardQueue() { return *cards; }
WorkQueue& TableView::chipQueue() { return *chips; }

// True when the shared queues, the player's two animators and every opponent's animator are idle.
// A missing animator counts as idle, so an empty seat does not hold anything up.
bool TableView::Idle() const {
  auto idle = [](const CustomAnimator* a) { return a == nullptr || a->Idle(); };
  bool all = idle(turns) && idle(cards) && idle(chips);
  if (player != nullptr) all = all && idle(player->animator) && idle(player->cardAnimator2);
  for (const Opponent* o : opponents) all = all && (o == nullptr || idle(o->animator));
  return all;
}

// Maps seats 1 to 5 to indexes 0 to 4. Seat 0, a number out of range and an empty place all give
// null, which callers test for.
Opponent* TableView::opponent(int seat) const {
  if (seat < 1 || seat > 5) return nullptr;
  return opponents[static_cast<size_t>(seat - 1)];
}

void TableView::showStack(int seat, int chipsNow) {
  if (seat == 0) {
    if (player != nullptr) player->SetStack(chipsNow);
  } else if (Opponent* o = opponent(seat)) {
    o->SetStack(chipsNow);
  }
}

std::string TableView::seatName(int seat) const {
  if (seat == 0) return "You";
  const Opponent* o = opponent(seat);
  return o != nullptr ? o->name() : std::string();
}

void TableView::removeAllCards() {
  if (cards != nullptr) cards->RemoveAllCards();
  if (board != nullptr) board->ClearForNewHand();
  if (player != nullptr) player->DestroyPushChips();
  // Both maps go together, since they describe the same chips. nextId_ keeps counting, so an id
  // handed out before this point finds nothing later instead of matching a new chip.
  ids_.clear();
  pictures_.clear();
}

void TableView::dealCard(int slot, int card) {
  if (cards != nullptr) cards->DealCard(slot, card);
}

// Seat 0 has no opponent, so a request for the hero's cards does nothing here.
void TableView::showCards(int seat, int card1, int card2) {
  if (Opponent* o = opponent(seat)) o->ShowHand(card1, card2);
}

void TableView::foldCards(int seat) {
  if (seat == 0) {
    if (player != nullptr) player->TossCards();
  } else if (Opponent* o = opponent(seat)) {
    o->FoldHand();
  }
}

void TableView::showActionText(int seat, const std::string& text) {
  if (seat == 0) {
    if (player != nullptr) player->ShowActionMessage(text);
  } else if (Opponent* o = opponent(seat)) {
    // The flag depends on the exact displayed text, so rewording FOLD would also change how the
    // message is shown.
    o->ShowActionMessage(text, text != "FOLD");
  }
}

void TableView::pushChips(int seat, int amount, const std::string& text) {
  if (seat != 0) {
    if (Opponent* o = opponent(seat)) o->PushChips(text, amount);
    return;
  }
  if (player == nullptr) return;
  // Blinds and antes are built here; her own actions were built by her
  // controls, unless the table changed the action (a refused raise is a call).
  if (text == "POST" || text == "ANTES" || player->amountToPush != amount) {
    // Blinds and antes are rebuilt even if the amount matches; any other mismatch is restaged as a
    // call. If she staged 200 but the table takes 100, the chips are built again for 100 and
    // labelled CALL.
    player->SetChips(text == "POST" || text == "ANTES" ? text : "CALL", amount, true);
    // Checked again after restaging. A difference is logged, and the push below still goes ahead
    // with the requested amount.
    if (player->amountToPush != amount) logging::warning("the hero's chips were staged for a different amount");
  }
  player->PushChips(amount);
}

void TableView::resetChipCounters() {
  if (player != nullptr) player->SetPushChips(0);
  for (Opponent* o : opponents) {
    if (o != nullptr) o->SetPushChips(0);
  }
}

void TableView::showSeat(int seat, bool shown) {
  if (Opponent* o = opponent(seat)) o->object()->SetActive(shown);
}

void TableView::enableOpponents() {
  for (Opponent* o : opponents) {
    if (o != nullptr) o->EnableOpponent();
  }
}

// Sets the same labels and buttons in both directions, so passing false restores white text, the
// usual alphas and unshaded buttons. A label added to the tint needs its normal alpha here as
// well.
void TableView::setReplayTint(bool replaying) {
  const Color white{1, 1, 1, 1};
  const Color colour = replaying ? REPLAY_TINT : white;
  if (player != nullptr) {
    tint(player->stackText, colour, replaying ? REPLAY_STACK_ALPHA : 0.8f);
    player->actionTextAlpha = replaying ? REPLAY_TEXT_ALPHA : 0.8f;
    tint(player->actionText, colour, player->actionTextAlpha);
    tint(player->foldButtonText, colour, replaying ? REPLAY_TEXT_ALPHA : 0.8f);
    tint(player->raiseButtonText, colour, replaying ? REPLAY_TEXT_ALPHA : 0.8f);
    const float by = replaying ? REPLAY_BUTTON_SHADE : 1;
    shade(player->foldButton, by);
    shade(player->raiseButton, by);
    if (controls != nullptr) shade(controls->actionButton, by);
  }
  for (Opponent* o : opponents) {
    if (o != nullptr) tint(o->stackText, colour, replaying ? REPLAY_STACK_ALPHA : Opponent::STACK_ALPHA);
  }
}

void TableView::stageHeroChips(const std::string& text, int amount) {
  if (player != nullptr) player->SetChips(text, amount, true);
}

void TableView::clearHeroChips() {
  if (player == nullptr) return;
  player->DestroyPushChips();
  // Zeroed along with the chips. If the old amount stayed, a later pushChips for the same amount
  // would take the chips as already staged and skip building them.
  player->amountToPush = 0;
}

void TableView::gatherBetsToPot() {
  if (board != nullptr) board->GatherChipsToPot();
}

void TableView::setPot(int amount) {
  if (board != nullptr) board->SetPot(amount);
}

void TableView::hidePotText() {
  if (board != nullptr && board->potText != nullptr) board->potText->object()->SetActive(false);
}

void TableView::moveDealerButton(int seat) {
  if (board != nullptr) board->MoveDealerButton(seat);
}

void TableView::setBoardMessage(const std::string& text) {
  if (board != nullptr) board->SetMessage(text);
}

void TableView::Update(float /*dt*/) {
  const Game* g = Game::singleton();
  if (g == nullptr || board == nullptr) return;
  // True while a hand is being played and has reached neither its end, its showdown nor the
  // collecting for a lone winner. Before the flop, the pot label can be switched on again while
  // this holds, even just after hidePotText.
  const bool running = g->handPlayed && !Game::shared().handOver && !g->newHandBeingStarted && !g->showdownSeen &&
                       !g->chipsCollectedForSoloWinner;
  // The seat about to act is lit while it thinks; nobody waiting for the
  // replay to start is.
  const bool replayWaiting = controls != nullptr && controls->startReplay != nullptr && controls->startReplay->activeSelf();
  for (int seat = 1; seat <= 5; ++seat) {
    Opponent* o = opponent(seat);
    if (o == nullptr || o->turnRing == nullptr) continue;
    // An opponent with no chips left has nothing to decide, so the ring stays dark for a seat that
    // is all in.
    const bool acting = running && !replayWaiting && g->determineActionsN == seat && g->live(seat) && g->stack(seat) > 0;
    if (o->turnRing->activeSelf() != acting) o->turnRing->SetActive(acting);
  }
  // Before the flop nothing lies in the pot yet; the label shows the blinds
  // and bets all the same.
  if (running && !g->flopDealt && board->currentPot == 0 && g->currentPot > 0 && board->potText != nullptr) {
    board->potText->text = GameBoard::MoneyText(g->currentPot);
    // The alpha is set only when the label is switched on, so one already showing keeps the alpha
    // it has.
    if (!board->potText->object()->activeSelf()) {
      board->potText->object()->SetActive(true);
      Util::SetAlpha(board->potText, GameBoard::POT_ALPHA);
    }
  }
  if (player != nullptr && player->handNameText != nullptr) {
    const bool wanted = Prefs::Current().GetInt(Player::HAND_NAME_PREF, 0) == 1;
    // The name is blank unless the preference is 1, a hand has been played out to her and she has
    // not folded.
    const std::string name = wanted && g->handPlayed && !g->folded[0] ? g->heroHandName() : std::string();
    player->handNameText->text = name;
    SceneObject* back = player->handNameText->object()->parent();
    // Switches the label's parent, so the plate disappears together with an empty name.
    if (back != nullptr && back->activeSelf() != !name.empty()) back->SetActive(!name.empty());
  }
}

void TableView::markWinningCards(const std::vector<int>& slots) {
  if (cards != nullptr) cards->MarkCards(slots);
}

void TableView::setHandSummary(const std::string& text) {
  if (board != nullptr) board->SetSummary(text);
}

int TableView::pictureId(SceneObject* chip) {
  // emplace leaves an existing entry alone, so a chip asked for twice keeps its first id. The
  // counter moves on only for a new chip.
  auto [it, added] = ids_.emplace(chip->id(), nextId_);
  if (added) {
    pictures_[nextId_] = chip;
    ++nextId_;
  }
  return it->second;
}

std::vector<ChipPicture> TableView::takeChipPictures(bool clearBets) {
  std::vector<ChipPicture> out;
  if (board == nullptr) return out;
  // Bet chips are listed first, then those already in the pot. Handles whose chip no longer exists
  // are skipped below, so the list can be shorter than the two together.
  std::vector<Handle> all = board->ReturnAllPushChipsAndClear(clearBets);
  for (const Handle& h : board->chipsInPot) all.push_back(h);
  for (const Handle& h : all) {
    SceneObject* chip = h.get();
    if (chip == nullptr) continue;
    out.push_back({pictureId(chip), ChipAnimator::ChipValue(chip)});
  }
  return out;
}

WorkQueue& TableView::collectChipsForWinner(const std::vector<ChipPicture>& list, int seat, int amount,
                                            int stackAfter) {
  // The pot is on its way to the winner, uncontested or not: its label goes.
  hidePotText();
  std::vector<Handle> objects;
  for (const ChipPicture& c : list) {
    auto it = pictures_.find(c.id);
    // Ids that are unknown or whose chip is gone are dropped. The amount and final stack are
    // passed on unchanged, so they do not depend on how many chips are left to move.
    if (it != pictures_.end() && it->second.get() != nullptr) objects.push_back(it->second);
  }
  // The board is needed here, unlike in most calls, because a queue has to be returned by
  // reference.
  return board->CollectChipsForWinner(objects, seat, amount, stackAfter);
}

void TableView::setControl(TableControl control, ControlState state) {
  if (controls != nullptr) controls->Set(control, state);
}

void TableView::setLeaveText(const std::string& text) {
  if (controls != nullptr) controls->SetLeaveText(text);
}

void TableView::setTapHintOpacity(float opacity) {
  if (controls != nullptr) controls->SetTapHintOpacity(opacity);
}

// A snapshot of what the hero's controls say at this moment. Fields whose part is missing keep the
// defaults of HeroInput.
HeroInput TableView::heroInput() const {
  HeroInput input;
  if (controls != nullptr) input.checkMarkShowing = controls->CheckMarkShowing();
  if (player != nullptr) {
    input.amountToPush = player->amountToPush;
    input.raiseHintShowing = player->raiseHelpShowing();
  }
  if (raise != nullptr) input.isRaising = raise->dragging;
  return input;
}

void TableView::showPanel(TablePanel panel) { TableControls::ShowPanel(panel); }

// The arguments say what is on while the flags say what is off, hence the negations. Nothing is
// saved to the preferences, which lets OnDestroy bring the stored choice back.
void TableView::setEffects(bool animations, bool sounds) {
  CustomAnimation::noAnimation() = !animations;
  Sounds::state().noSound = !sounds;
}

void TableView::showMessage(const std::string& text) { TableControls::ShowMessage(text); }

void TableView::showConfirmation(const std::string& text, const std::string& button, std::function<void()> action,
                                 bool forced) {
  TableControls::ShowConfirmation(text, button, std::move(action), forced);
}

void TableView::closeTable() {
  // A set onClose replaces the scene pop and is not followed by it, so the callback has to take
  // the table away itself if that is wanted.
  if (onClose) {
    onClose();
  } else {
    SceneStack::PopTopScene();
  }
}

}  // namespace lumi
