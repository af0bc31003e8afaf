/*
 * Runs the hero's seat: it stages chips beside her stack, sends them to her bet, tosses her cards
 * and shows or fades the fold and raise controls. SetChips turns an action into staged chips in
 * chipsToPush2, PushChips launches them and moves them to chipsOnTable, and SetPushChips takes the
 * resulting bet for the label. Both lists are guarded by chipsLock, which must be recursive
 * because SetChips holds it while calling helpers that lock it again. Fades of the controls belong
 * to a group per button, so showing a button can cancel its pending removal.
 */
#include "table/Player.h"

#include <algorithm>
#include <stdexcept>

#include "engine/AppConfig.h"
#include "engine/Game.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "table/GameBoard.h"
#include "table/RaiseButton.h"
#include "table/Sounds.h"
#include "table/TableControls.h"
#include "table/TableLayout.h"
#include "util/StringUtils.h"

namespace lumi {
namespace {

// Staged chips are a third larger. PushChips shrinks them by 0.75, which brings them to scale 1 at
// the bet.
constexpr float STAGED_SCALE = 1 / 0.75f;

// Staged chip columns beside the stack, one per denomination used; the
// fifth and any further share the last place.
Vec3 columnOffset(int column) {
  const auto& columns = TableLayout::HERO_STAGED_COLUMNS;
  return columns[static_cast<size_t>(std::clamp(column, 0, static_cast<int>(columns.size()) - 1))];
}

}  // namespace

namespace {
// Kept in the session rather than in the seat, so a newly built seat in the same session carries
// the count on.
struct PlayerState {
  int raiseHelpCount = 0;
};
}  // namespace

int& Player::raiseHelpCount() { return Session::Current().state<PlayerState>().raiseHelpCount; }

namespace {
}  // namespace

Player::~Player() {
}

std::unique_ptr<Component> Player::Clone() const { throw std::logic_error("the hero's seat cannot be cloned"); }

void Player::Start() {
  std::lock_guard<std::recursive_mutex> lock(chipsLock);
  chipsToPush2.clear();
  chipsOnTable.clear();
  if (actionText != nullptr) actionText->text.clear();
  Util::SetAlpha(stackText, 0.8f);
}

int Player::owed() const {
  if (game == nullptr) return 0;
  // What she must still pay to call, capped by her stack. With a call level of 100 and 40 invested
  // she owes 60, or 30 if that is all she has; once she has matched the level it is 0.
  return std::max(0, std::min(game->callLevel - game->investmentInStage[0], game->stack(0)));
}

void Player::Update(float /*dt*/) {
  if (foldButton == nullptr) return;
  const int now = owed();
  auto* sprite = foldButton->Get<Sprite>();
  // Opacity is written only when the state flips, so this does not overwrite the fade that
  // ShowFoldButton starts on every frame. The button is dimmed while nothing is owed, and FoldHand
  // refuses to fold in that state.
  if (foldDimmed && now > 0) {
    foldDimmed = false;
    if (sprite != nullptr) sprite->color.a = 1;
    Util::SetAlpha(foldButtonText, 0.8f);
  } else if (!foldDimmed && now == 0) {
    foldDimmed = true;
    if (sprite != nullptr) sprite->color.a = 0.4f;
    Util::SetAlpha(foldButtonText, 0.4f);
  }
}

void Player::ShowActionMessage(const std::string& message) {
  if (actionText == nullptr) return;
  actionText->text = message;
  // A message faded out before comes back at the seat's opacity.
  if (!message.empty()) Util::SetAlpha(actionText, actionTextAlpha);
}

void Player::SetStack(int amount) {
  chipsInStack = amount;
  if (stackText == nullptr) return;
  const std::string short_ = StringUtils::NumericAbbreviation(amount);
  // Tournament stacks carry no currency sign, and table 0 is labelled in cents. ActionText follows
  // the same three cases.
  if (AppConfig::usingMTT()) {
    stackText->text = "Stack: " + short_;
  } else if (Game::shared().tableNum == 0) {
    stackText->text = "Stack: " + short_ + "¢";
  } else {
    stackText->text = "Stack: $" + short_;
  }
}

void Player::SetPushChips(int amount) {
  pushedChips = amount;
  GameBoard::ShowBetLabel(pushText, amount);
  // Zero closes the bet, so the expected total starts afresh along with the list of chips on the
  // table.
  if (amount != 0) return;
  pushedChipsAndChipsToPush = 0;
  std::lock_guard<std::recursive_mutex> lock(chipsLock);
  chipsOnTable.clear();
}

std::string Player::ActionText(const std::string& message, int amount) {
  // An all-in reads the same whatever the amount.
  if (message == "ALL IN") return message;
  const std::string short_ = StringUtils::NumericAbbreviation(amount);
  if (AppConfig::usingMTT()) return message + " " + short_;
  if (Game::shared().tableNum == 0) return message + " " + short_ + "¢";
  return message + " $" + short_;
}

void Player::SetChips(const std::string& message, int amount, bool updateChips) {
  // A negative amount only clears the message; staged chips and amountToPush stay as they are.
  if (amount < 0) {
    ShowActionMessage("");
    return;
  }
  // A raise or bet reads as the total her bet becomes, as its label will.
  const bool raising = message == "RAISE" || message == "BET";
  // With a call level of 100, a raise of 50 reads as 150.
  ShowActionMessage(ActionText(message, raising && game != nullptr ? game->callLevel + amount : amount));
  int chipAmount = amount;
  if (message == "RAISE" || message == "BET" || message == "ALL IN") {
    // For these actions the amount excludes the call, so the chips must cover that too. In the
    // example above, with 40 already invested, 50 + 60 = 110 is staged, which brings her bet to
    // the 150 in the message. Other actions stage the amount as given.
    chipAmount += game != nullptr ? std::max(0, game->callLevel - game->investmentInStage[0]) : 0;
  }
  const ChipAnimator::Breakdown counts = ChipAnimator::ChipBreakdown(chipAmount);
  int total = 0;
  for (int i = 0; i < ChipAnimator::DENOMINATIONS; ++i) {
    total += counts[static_cast<size_t>(i)] * ChipAnimator::DenominationValue(i);
  }
  amountToPush = total;
  // Without updateChips the message and amountToPush change, but the chips already staged remain.
  if (updateChips) {
    std::lock_guard<std::recursive_mutex> lock(chipsLock);
    DestroyPushChips();
    amountToPush = total;
    // What her bet will be once these chips land. PushChips passes it on for the label.
    pushedChipsAndChipsToPush = pushedChips + total;
    int column = 0;
    for (int i = 0; i < ChipAnimator::DENOMINATIONS; ++i) {
      const int n = counts[static_cast<size_t>(i)];
      // An unused denomination takes no column, so the columns stand without gaps.
      if (n == 0) continue;
      for (int k = 0; k < n; ++k) CreatePlayerChip(i, column, k);
      ++column;
    }
  }
}

void Player::CreatePlayerChip(int chipIndex, int locationIndex, int chipNum) {
  // Each chip sits 0.03 higher and 0.01 lower in z than the one under it, so chip number 4 is
  // raised by 0.12 and shifted by -0.04.
  const Vec3 at = playerStack + columnOffset(locationIndex) +
                  Vec3{0, 0.03f * static_cast<float>(chipNum), -0.01f * static_cast<float>(chipNum)};
  SceneObject* chip = ChipAnimator::MakeChip(sprites, chipIndex, at, true, Game::shared().tableNum == 0);
  chip->localScale = {STAGED_SCALE, STAGED_SCALE, 1};
  std::lock_guard<std::recursive_mutex> lock(chipsLock);
  chipsToPush2.push_back(chip);
}

// The amount is ignored: what moves is whatever SetChips staged.
void Player::PushChips(int /*amount*/) {
  std::lock_guard<std::recursive_mutex> lock(chipsLock);
  std::vector<SceneObject*> staged;
  for (const Handle& h : chipsToPush2) {
    // A handle whose chip no longer exists is skipped, so the totals below count only live chips.
    if (SceneObject* o = h.get()) staged.push_back(o);
  }
  if (staged.empty() || animator == nullptr) return;
  Sounds::ChipSound(static_cast<int>(staged.size()), *animator, true);
  const int total = static_cast<int>(staged.size());
  for (int i = 0; i < total; ++i) {
    SceneObject* chip = staged[static_cast<size_t>(i)];
    chip->localPosition.z = -9;
    const Vec3 s = chip->localScale;
    // Every chip carries the same final bet, and only the last one is flagged as last. The list
    // size is read before the chip is added, so it gives the chip's place among those already bet.
    animator->AnimateChip(true, chip, total, i, i + 1 == total, pushedChipsAndChipsToPush,
                          static_cast<int>(chipsOnTable.size()), s, s * 0.75f, pushLoc,
                          [this](int bet) { SetPushChips(bet); });
    chipsOnTable.push_back(chip);
  }
  // The chips now belong to the bet. If they stayed listed here, the next DestroyPushChips would
  // destroy them on the table.
  chipsToPush2.clear();
  amountToPush = 0;
}

void Player::DestroyPushChips() {
  std::lock_guard<std::recursive_mutex> lock(chipsLock);
  for (const Handle& h : chipsToPush2) SceneObject::Destroy(h.get());
  chipsToPush2.clear();
}

void Player::FoldHand() {
  // The raise control goes back to its place even when the fold is then refused.
  if (raise != nullptr) raise->ResetPosition();
  if (game == nullptr || Game::shared().foldDisabled || foldDimmed) return;
  game->FoldHand();
}

void Player::TossCards() {
  if (cardAnimator2 == nullptr) return;
  cardAnimator2->AddSound("fold_hero");
  // Her cards are slots 5 and 6. Each half of the toss queues one async card and one that is not,
  // so both cards finish the first half together before the second begins.
  TossCard1(5, true);
  TossCard1(6, false);
  TossCard2(5, true);
  TossCard2(6, false);
}

// First half of the toss: the card travels halfway to the centre while its height shrinks to
// nothing, as if turned edge-on.
void Player::TossCard1(int cardIndex, bool async) {
  if (cardAnimator == nullptr || cardAnimator2 == nullptr) return;
  SceneObject* shadow = cardAnimator->dealtCards[static_cast<size_t>(cardIndex)].get();
  SceneObject* card = cardAnimator->dealtCards2[static_cast<size_t>(cardIndex)].get();
  if (shadow == nullptr) return;
  const Vec3 centre{0, 0.4f, shadow->localPosition.z};
  const Vec3 from = cardAnimator->HoleCardPosition(cardIndex);
  const float T = 2 * cardAnimator->templateScale;
  auto step = std::make_shared<CustomAnimation>(shadow, 0.25f);
  step->gameObject2 = card;
  step->position1 = from;
  step->position2 = from + (centre - from) * 0.5f;
  step->scale1 = {T, T, 1};
  step->scale2 = {0.75f * T, 0, 1};
  step->alpha1 = 1;
  step->alpha2 = 0.5f;
  step->async = async;
  cardAnimator2->AddAnimation(std::move(step));
}

// Second half: the card opens again while it travels on to the centre and fades out. Its starting
// scale and opacity repeat the end values of TossCard1, so change both together or the card will
// jump.
void Player::TossCard2(int cardIndex, bool async) {
  if (cardAnimator == nullptr || cardAnimator2 == nullptr) return;
  SceneObject* shadow = cardAnimator->dealtCards[static_cast<size_t>(cardIndex)].get();
  SceneObject* card = cardAnimator->dealtCards2[static_cast<size_t>(cardIndex)].get();
  if (shadow == nullptr) return;
  // Taken from the layout rather than from the card itself, which has not moved yet when this half
  // is queued.
  const Vec3 from = cardAnimator->HoleCardPosition(cardIndex);
  const Vec3 centre{0, 0.4f, from.z};
  const float T = 2 * cardAnimator->templateScale;
  auto step = std::make_shared<CustomAnimation>(shadow, 0.25f);
  step->gameObject2 = card;
  step->position1 = from + (centre - from) * 0.5f;
  step->position2 = centre;
  step->scale1 = {0.75f * T, 0, 1};
  step->scale2 = {0.5f * T, 0.5f * T, 1};
  step->alpha1 = 0.5f;
  step->alpha2 = 0;
  // The pictures are exchanged while the card has no height, so the change to its back is not
  // seen.
  step->imageName = "card_shadow";
  step->imageName2 = "back";
  step->async = async;
  cardAnimator2->AddAnimation(std::move(step));
}

void Player::fade(StepGroup& group, SceneObject* target, float from, float to, float seconds) {
  if (target == nullptr || controlsAnimator == nullptr) return;
  auto step = std::make_shared<CustomAnimation>(target, seconds);
  step->alpha1 = from;
  step->alpha2 = to;
  step->async = true;
  controlsAnimator->AddAnimation(group.add(std::move(step)));
}

void Player::ShowFoldButton() {
  Game::shared().foldDisabled = false;
  if (foldButton == nullptr) return;
  // Also drops a pending FadeFoldButton, whose last step would hide the button just shown.
  foldFades_.cancel();
  foldButton->SetActive(true);
  const bool dim = owed() == 0;
  // Set to match the fade's target, so Update sees no change of state and leaves the fade alone.
  foldDimmed = dim;
  Util::SetAlpha(foldButton, 0);
  Util::SetAlpha(foldButtonText, 0);
  fade(foldFades_, foldButton, 0, dim ? 0.4f : 1, 0.25f);
  fade(foldFades_, foldButtonText != nullptr ? foldButtonText->object() : nullptr, 0, dim ? 0.4f : 0.8f, 0.25f);
}

void Player::FadeFoldButton() {
  if (foldButton == nullptr || !foldButton->activeSelf() || controlsAnimator == nullptr) return;
  foldFades_.cancel();
  fade(foldFades_, foldButton, Util::GetAlpha(foldButton), 0, 0.25f);
  // This step is not async and lasts as long as the button's own fade, so DisableFold runs when
  // both are done. It is queued even without a text label, because it carries that call.
  auto last = std::make_shared<CustomAnimation>(foldButtonText != nullptr ? foldButtonText->object() : nullptr, 0.25f);
  last->alpha2 = 0;
  last->endMethod = [this](const std::string&) { DisableFold(); };
  controlsAnimator->AddAnimation(foldFades_.add(std::move(last)));
}

void Player::DisableFold() {
  foldFades_.cancel();
  if (foldButton != nullptr) foldButton->SetActive(false);
}

void Player::ShowRaiseButton() {
  if (raiseButton == nullptr || game == nullptr) return;
  // Raising needs more than the call: with 60 to pay, a stack of 60 gets no button and a stack of
  // 61 does.
  if (game->stack(0) <= game->callLevel - game->investmentInStage[0]) return;
  Game::shared().raiseDisabled = false;
  raiseFades_.cancel();
  raiseButton->SetActive(true);
  if (raise != nullptr) raise->ResetPosition();
  // A button already at half opacity or more is not faded in again, so repeated calls do not make
  // it blink.
  if (Util::GetAlpha(raiseButton) < 0.5f) {
    Util::SetAlpha(raiseButton, 0);
    Util::SetAlpha(raiseButtonText, 0);
    fade(raiseFades_, raiseButton, 0, 1, 0.25f);
    fade(raiseFades_, raiseButtonText != nullptr ? raiseButtonText->object() : nullptr, 0, 0.8f, 0.25f);
  }
  if (Prefs::Current().GetInt("raise_help4", 0) == 0) AnimateRaiseHelp();
}

void Player::FadeRaiseButton() {
  // Done before the checks, so the control returns to its place even if the button is already
  // hidden.
  if (raise != nullptr) raise->ResetPosition();
  if (raiseButton == nullptr || !raiseButton->activeSelf() || controlsAnimator == nullptr) return;
  raiseFades_.cancel();
  fade(raiseFades_, raiseButton, Util::GetAlpha(raiseButton), 0, 0.25f);
  // As with the fold button, the last step hides the button once the fade is over.
  auto last = std::make_shared<CustomAnimation>(raiseButtonText != nullptr ? raiseButtonText->object() : nullptr, 0.25f);
  last->alpha2 = 0;
  last->endMethod = [this](const std::string&) { DisableRaise(); };
  controlsAnimator->AddAnimation(raiseFades_.add(std::move(last)));
}

void Player::DisableRaise() {
  raiseFades_.cancel();
  if (raiseButton != nullptr) raiseButton->SetActive(false);
}

bool Player::raiseHelpShowing() const { return raiseHelp != nullptr && raiseHelp->activeSelf(); }

void Player::AnimateRaiseHelp() {
  if (raiseHelp == nullptr) return;
  int& count = raiseHelpCount();
  ++count;
  // The help plays once per session. The first call makes the count 1 and starts the motion; the
  // call at the end of the sweep makes it 2 and hides the help, as does any other call after the
  // first.
  if (count > 1 || Prefs::Current().GetInt("raise_help4", 0) != 0) {
    raiseHelp->SetActive(false);
    return;
  }
  CustomAnimator* a = helpAnimator != nullptr ? helpAnimator : controlsAnimator;
  if (a == nullptr) return;
  if (!helpPosKnown) {
    // Remembered once, before the help first moves, so that a position reached during the motion
    // is never taken for its home.
    helpPos0 = raiseHelp->localPosition;
    helpPosKnown = true;
  }
  raiseHelp->SetActive(true);
  raiseHelp->localPosition = helpPos0;
  auto up = std::make_shared<CustomAnimation>(raiseHelp, 1.0f);
  // Up 400 in one second, then down 600 in a second and a half, ending 200 below the starting
  // place.
  up->position2 = helpPos0 + Vec3{0, 400, 0};
  a->AddAnimation(std::move(up));
  auto sweep = std::make_shared<CustomAnimation>(raiseHelp, 1.5f);
  sweep->position1 = helpPos0 + Vec3{0, 400, 0};
  sweep->position2 = helpPos0 + Vec3{0, -200, 0};
  sweep->endMethod = [this](const std::string&) { AnimateRaiseHelp(); };
  a->AddAnimation(std::move(sweep));
}

void Player::FadeActionTextImmediately() {
  if (actionText == nullptr || animator == nullptr) return;
  auto step = std::make_shared<CustomAnimation>(actionText, 0.5f);
  // Only the opacity goes; the text itself stays, and ShowActionMessage restores the opacity with
  // the next message that is not empty.
  step->alpha2 = 0;
  step->async = true;
  animator->AddAnimation(std::move(step));
}

}  // namespace lumi
