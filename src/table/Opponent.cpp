/*
 * Drives one opponent's seat: its labels, action message, bet chips and two cards. Labels change
 * at once, while card moves, chip flights and fades are queued as steps on the animators, so a
 * call returns before the table shows its result. PushChips counts a bet as in flight when it
 * launches the chips and hands the chip animator a callback into SetPushChips for the label.
 * Delayed fades compare a generation number taken when they were scheduled, so a newer message or
 * hand disarms them.
 */
#include "table/Opponent.h"

#include "engine/Deck.h"
#include "engine/Game.h"
#include "platform/FrameLoop.h"
#include "platform/Util.h"
#include "table/GameBoard.h"
#include "table/Sounds.h"

namespace lumi {
namespace {

// Goes through singleton() with a null test, so a seat with no game counts as not replaying.
bool replaying() { return Game::singleton() != nullptr && Game::singleton()->replayingHand; }

}  // namespace

void Opponent::Start() {
  chipsOnTable.clear();
  if (actionText != nullptr) actionText->object()->SetActive(false);
  Util::SetAlpha(stackText, 0.8f);
  Util::SetAlpha(picture, 0.8f);
  if (blackCircle != nullptr) blackCircle->SetActive(false);
}

void Opponent::SetStack(int amount) {
  chipsInStack = amount;
  if (stackText != nullptr) stackText->text = GameBoard::MoneyText(amount);
}

void Opponent::SetPushChips(int amount) {
  pushChips = amount;
  GameBoard::ShowBetLabel(pushText, amount);
  // Only zero ends the bet and resets the running total. A nonzero amount leaves betInFlight_
  // alone, because chips of a later push may still be on their way.
  if (amount != 0) return;
  betInFlight_ = 0;
  chipsOnTable.clear();
}

void Opponent::ShowActionMessage(const std::string& message, bool autoFade) {
  // Raised before the early returns, so even an empty message disarms the fade timer of the one
  // before it. The cancel below deals with fades that are already queued.
  ++messageGeneration_;
  messageFades_.cancel();
  if (actionText == nullptr) return;
  if (message.empty()) {
    actionText->object()->SetActive(false);
    if (blackCircle != nullptr) blackCircle->SetActive(false);
    return;
  }
  actionText->text = message;
  actionText->object()->SetActive(true);
  Util::SetAlpha(actionText, 0.8f);
  if (blackCircle != nullptr) {
    blackCircle->SetActive(true);
    Util::SetAlpha(blackCircle, 0.65f);
  }
  if (autoFade) FadeMessage();
}

// Joining the group is what lets a later cancel() drop the fade. The step is async so that the
// fades queued together need not wait for one another.
void Opponent::fadeTo(StepGroup& group, SceneObject* target, float alpha, float seconds) {
  if (target == nullptr || animator == nullptr) return;
  auto step = std::make_shared<CustomAnimation>(target, seconds);
  step->alpha2 = alpha;
  step->async = true;
  animator->AddAnimation(group.add(std::move(step)));
}

void Opponent::FadeMessage() {
  // A timer rather than a wait in the seat's queue, so the seat's chips do
  // not wait behind the message.
  const float wait = CustomAnimation::noAnimation() ? 0.25f : 2.0f;
  // If this is 4 when the timer is set and a new message makes it 5, the timer finds a mismatch
  // and leaves the new message visible.
  const int generation = messageGeneration_;
  FrameLoop::Main().Invoke(object(), wait, [this, generation] {
    if (generation != messageGeneration_) return;
    fadeTo(messageFades_, actionText != nullptr ? actionText->object() : nullptr, 0, 0.5f);
    fadeTo(messageFades_, blackCircle, 0, 0.5f);
  });
}

void Opponent::PushChips(const std::string& message, int amount) {
  ShowActionMessage(message, true);
  // The message above is shown even for a zero amount, so an action without chips still gets its
  // text.
  if (amount <= 0 || animator == nullptr) return;
  const ChipAnimator::Breakdown counts = ChipAnimator::ChipBreakdown(amount);
  const int total = ChipAnimator::ChipCount(counts);
  int chipsValue = 0;
  for (int i = 0; i < ChipAnimator::DENOMINATIONS; ++i) {
    chipsValue += counts[static_cast<size_t>(i)] * ChipAnimator::DenominationValue(i);
  }
  // Adds to what earlier pushes launched, landed or not: chips worth 100 followed by chips worth
  // 50 give a new total of 150. The sum uses the value of the chips made, so label and chips
  // agree.
  betInFlight_ += chipsValue;
  const int newTotal = betInFlight_;
  Sounds::ChipSound(total, *animator, false);
  const bool cents = Game::shared().tableNum == 0;
  int chipNum = 0;
  for (int i = 0; i < ChipAnimator::DENOMINATIONS; ++i) {
    for (int k = 0; k < counts[static_cast<size_t>(i)]; ++k) {
      SceneObject* chip = ChipAnimator::MakeChip(sprites, i, stackCenter + Vec3{0, 0, -3.01f}, false, cents);
      const bool last = chipNum + 1 == total;
      // The size is read before the push_back below, so it is this chip's index among all the
      // chips of the bet, earlier pushes included.
      animator->AnimateChip(false, chip, total, chipNum, last, newTotal, static_cast<int>(chipsOnTable.size()),
                            chip->localScale, chip->localScale, pushLoc, [this](int bet) { SetPushChips(bet); });
      chipsOnTable.push_back(chip);
      ++chipNum;
    }
  }
}

void Opponent::ShowHand(int card1, int card2) {
  // The cards turn up once per hand; EnableOpponent clears the flag for the next one.
  if (cardsShown) return;
  cardsShown = true;
  // Seat 1 owns slots 7 and 8, seat 5 owns 15 and 16. The first card is async and the second is
  // not, so the two turn together.
  ShowCard(2 * opponentNum + 5, true, Deck::fullCardName(card1));
  ShowCard(2 * opponentNum + 6, false, Deck::fullCardName(card2));
}

void Opponent::ShowCard(int cardIndex, bool async, const std::string& cardName) {
  if (cardAnimator == nullptr || cardIndex < 7 || cardIndex >= CardAnimator::SLOTS) return;
  SceneObject* shadow = cardAnimator->dealtCards[static_cast<size_t>(cardIndex)].get();
  SceneObject* card = cardAnimator->dealtCards2[static_cast<size_t>(cardIndex)].get();
  if (shadow == nullptr || card == nullptr) return;
  // The marker arrays begin at the first opponent slot, so slot 9, seat 2's first card, reads
  // marker 2. The range check above keeps this index from going negative.
  const CardMarker& marker = cardAnimator->opponentShowdownCards[static_cast<size_t>(cardIndex - 7)];
  const CardMarker& hole = cardAnimator->opponentHoleCards[static_cast<size_t>(cardIndex - 7)];
  auto step = std::make_shared<CustomAnimation>(shadow, 0.25f);
  step->gameObject2 = card;
  // The cards come up where they are shown when their turn in the queue comes.
  step->startMethod = [s = Handle(shadow), c = Handle(card), at = marker.position](const std::string&) {
    for (SceneObject* o : {s.get(), c.get()}) {
      if (o == nullptr) continue;
      o->SetActive(true);
      o->localPosition = o == c.get() ? at - Vec3{0, 0, 0.01f} : at;
    }
    Util::SetAlpha(s.get(), 0.5f);
    Util::SetAlpha(c.get(), 1);
  };
  step->scale1 = {0, 0, 1};
  step->scale2 = {marker.scale, marker.scale, 1};
  step->rotation1 = {0, 0, hole.rotation};
  step->rotation2 = {0, 0, marker.rotation};
  step->imageName2 = cardName + "2";
  step->async = async;
  cardAnimator->AddAnimation(std::move(step));
}

void Opponent::TossCard(int cardIndex, bool async) {
  if (cardAnimator == nullptr || cardIndex < 7 || cardIndex >= CardAnimator::SLOTS) return;
  SceneObject* shadow = cardAnimator->dealtCards[static_cast<size_t>(cardIndex)].get();
  SceneObject* card = cardAnimator->dealtCards2[static_cast<size_t>(cardIndex)].get();
  // Only the shadow is required here, whereas ShowCard needs both objects.
  if (shadow == nullptr) return;
  const CardMarker& from = cardAnimator->opponentHoleCards[static_cast<size_t>(cardIndex - 7)];
  const CardMarker& to = cardAnimator->opponentDiscardedCards[static_cast<size_t>(cardIndex - 7)];
  auto step = std::make_shared<CustomAnimation>(shadow, 0.5f);
  step->gameObject2 = card;
  step->position1 = from.position;
  step->position2 = to.position;
  step->rotation1 = {0, 0, from.rotation};
  step->rotation2 = {0, 0, to.rotation};
  step->scale1 = {1.5f * from.scale, 1.5f * from.scale, 1};
  step->scale2 = {1.5f * to.scale, 1.5f * to.scale, 1};
  // Read when the toss is queued, not when it starts.
  step->alpha1 = Util::GetAlpha(shadow);
  step->alpha2 = 0;
  step->async = async;
  cardAnimator->AddAnimation(std::move(step));
}

void Opponent::FoldHand() {
  // No automatic fade: the text stays until DisableOpponent fades it with the rest of the seat.
  ShowActionMessage("FOLD", false);
  TossCard(2 * opponentNum + 5, true);
  TossCard(2 * opponentNum + 6, false);
  DisableOpponent();
}

void Opponent::DisableOpponent() {
  // If EnableOpponent starts a new hand before the delay is over, the number differs and the seat
  // is not dimmed in the middle of that hand.
  const int generation = handGeneration_;
  FrameLoop::Main().Invoke(object(), CustomAnimation::noAnimation() ? 0.0f : 1.0f, [this, generation] {
    if (generation != handGeneration_) return;
    fadeTo(seatFades_, picture, 0.2f, 0.5f);
    fadeTo(seatFades_, actionText != nullptr ? actionText->object() : nullptr, 0, 0.5f);
    fadeTo(seatFades_, stackText != nullptr ? stackText->object() : nullptr, 0.2f, 0.5f);
    fadeTo(seatFades_, blackCircle, 0, 0.5f);
  });
}

void Opponent::EnableOpponent() {
  // Both counters go up and both groups are cancelled before the opacities are set, otherwise a
  // fade left from the last hand could dim the seat again.
  ++handGeneration_;
  ++messageGeneration_;
  messageFades_.cancel();
  seatFades_.cancel();
  Util::SetAlpha(picture, PICTURE_ALPHA);
  // During a replay the stack label keeps the opacity it has.
  if (!replaying()) Util::SetAlpha(stackText, STACK_ALPHA);
  cardsShown = false;
  if (actionText != nullptr) actionText->object()->SetActive(false);
  if (blackCircle != nullptr) blackCircle->SetActive(false);
}

}  // namespace lumi
