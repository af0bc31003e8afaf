/*
 * Deals cards by queueing animation steps for a pair of objects in each slot, a shadow and the
 * card in front of it, held in two arrays under the same index. DealCard0 empties the slot, makes
 * the pair at the dealer's place and queues its flight; an opponent's card then comes to rest on
 * its back, while the hero's and the board's fold and open on the face. The last step of each
 * calls Done, which puts the dealer's seat back at its depth and reports the hero's second card.
 */
#include "table/CardAnimator.h"

#include <algorithm>

#include <cmath>

#include "engine/Deck.h"
#include "platform/Components.h"
#include "platform/Prefs.h"
#include "table/TableLayout.h"

namespace lumi {
namespace {

// A smaller z lies in front, so cards starting at -8 are ahead of the dealer's seat, which is
// raised to -5.
constexpr float DEALER_DEPTH = -8;
constexpr float DEALING_SEAT_DEPTH = -5;

}  // namespace

void CardAnimator::Start() {
  dealtCards = {};
  dealtCards2 = {};
}

// Two frames of margin keep the next step from starting early: 0.15 s gives 9 + 2 = 11 and 0.10 s
// gives 6 + 2 = 8.
int CardAnimator::FramesOf(float seconds) { return static_cast<int>(std::lround(seconds * 60.0f)) + 2; }

void CardAnimator::DealCard(int cardIndex, int card) { DealCard0(cardIndex, Deck::fullCardName(card)); }

Vec3 CardAnimator::CommunityCardPosition(int cardIndex) {
  return {1.3f * static_cast<float>(cardIndex) - 2.6f, 0.387f, 0};
}

Vec3 CardAnimator::HoleCardPosition(int cardIndex) const {
  if (cardIndex == 5 || cardIndex == 6) {
    Vec3 p = cardIndex == 5 ? TableLayout::HERO_CARD_0 : TableLayout::HERO_CARD_1;
    if (tablet) p.y += TableLayout::TABLET_HERO_CARD_LIFT;
    p.y -= heroDrop;
    return p;
  }
  if (cardIndex >= 7 && cardIndex < SLOTS) return opponentHoleCards[static_cast<size_t>(cardIndex - 7)].position;
  return CommunityCardPosition(cardIndex);
}

Vec3 CardAnimator::DealerPosition() const {
  Vec3 p = dummyDealer;
  if (dealerIndex > 0 && dealerIndex < 6) {
    if (SceneObject* seat = seats[static_cast<size_t>(dealerIndex)].get()) p = seat->WorldPosition();
  }
  p.z = DEALER_DEPTH;
  return p;
}

SceneObject* CardAnimator::makeCard(const std::string& name, const std::string& picture, Vec3 at, float scale, float alpha) {
  SceneObject* o = (sprites != nullptr ? sprites : object())->AddChild(name);
  o->localPosition = at;
  o->localScale = {scale, scale, 1};
  const Picture* p = GetSprite(picture);
  auto* sprite = o->Add<Sprite>(p != nullptr ? p->resource : std::string(), p != nullptr ? p->size : TableLayout::CARD_SIZE);
  sprite->color.a = alpha;
  sprite->raycastTarget = false;
  return o;
}

void CardAnimator::bringForward(int seat) {
  if (SceneObject* o = seats[static_cast<size_t>(seat)].get()) o->localPosition.z = DEALING_SEAT_DEPTH;
}

void CardAnimator::restoreDealerSeat() {
  if (dealerIndex <= 0 || dealerIndex > 5) return;
  SceneObject* dealer = seats[static_cast<size_t>(dealerIndex)].get();
  // No earlier depth is saved: it is copied from the next seat round, 1 from 2 and so on, with 5 %
  // 5 + 1 leading from seat 5 back to 1.
  SceneObject* next = seats[static_cast<size_t>(dealerIndex % 5 + 1)].get();
  if (dealer != nullptr && next != nullptr && next != dealer) dealer->localPosition.z = next->localPosition.z;
}

void CardAnimator::DealCard0(int cardIndex, const std::string& cardName) {
  if (cardIndex < 0 || cardIndex >= SLOTS) return;
  const auto slot = static_cast<size_t>(cardIndex);
  const int A = Prefs::Current().GetInt("prefs_animation", 0);
  const bool community = cardIndex < 5;
  const bool hero = cardIndex == 5 || cardIndex == 6;
  const bool opponent = cardIndex >= 7;
  const bool opponentDeals = dealerIndex > 0;
  const float B = templateScale;
  const float T = hero ? 2 * B : B;

  // Anything left in the slot from before goes first.
  SceneObject::Destroy(dealtCards[slot].get());
  SceneObject::Destroy(dealtCards2[slot].get());

  // With a template scale of 1, the hero's card grows from 1 to 2, a board card keeps 1 and an
  // opponent's shrinks from 6; when an opponent deals, all start at 0.42.
  float startScale = community ? T : hero ? 0.5f * T : 6 * B;
  if (opponentDeals) {
    startScale = 0.42f * B;
    bringForward(dealerIndex);
  }
  const Vec3 from = DealerPosition();
  SceneObject* shadow = makeCard("Shadow" + std::to_string(cardIndex), "card_shadow", from, startScale, opponent ? 0.5f : 0.4f);
  dealtCards[slot] = shadow;

  if (community) {
    AddSound("deal_community");
    AddDelay(0.15f);
  } else {
    AddSound(hero ? "deal_hero" : "deal_opponent");
    if (A != 0) AddDelay(0.15f);
  }

  SceneObject* card = makeCard("Card" + std::to_string(cardIndex), "back", from - Vec3{0, 0, 0.01f}, startScale, 1);
  dealtCards2[slot] = card;

  // A card waits unseen in the dealer's hand until its flight begins.
  shadow->SetActive(false);
  card->SetActive(false);
  const float flightSeconds = opponent ? 0.10f : 0.15f;
  auto flight = std::make_shared<CustomAnimation>(shadow, flightSeconds);
  flight->gameObject2 = card;
  flight->async = true;
  // The handles are looked up when the flight starts, because RemoveAllCards or a new deal to the
  // slot may have destroyed the pair while it waited in the queue.
  flight->startMethod = [s = Handle(shadow), c = Handle(card)](const std::string&) {
    if (SceneObject* o = s.get()) o->SetActive(true);
    if (SceneObject* o = c.get()) o->SetActive(true);
  };
  flight->position2 = HoleCardPosition(cardIndex);
  const std::string doneArg = cardIndex == 6 ? "last_hero" : "";
  if (opponent) {
    // Slots from 13 up take a full turn off the angle: 30 becomes -330, the same final position
    // reached the other way round.
    const CardMarker& marker = opponentHoleCards[slot - 7];
    flight->position2 = marker.position;
    flight->scale2 = {1.4f * B, 1.4f * B, 1};
    // Cards to seats 4 and 5 spin the other way.
    flight->rotation2 = {0, 0, marker.rotation - (cardIndex >= 13 ? 360.0f : 0.0f)};
    flight->imageName = "card_shadow_small";
    flight->imageName2 = "back_small";
    AddAnimation(flight);
    // Once landed: the resting size and the small backs.
    auto rest = std::make_shared<CustomAnimation>(shadow, 0.0f);
    rest->gameObject2 = card;
    rest->newScale = {1.4f * T, 1.4f * T, 1};
    rest->imageName = "card_shadow_small";
    rest->imageName2 = "back_small";
    rest->async = true;
    // This step is queued alongside the flight, so it idles 8 frames; otherwise the resting size
    // would be set while the card is still in the air.
    rest->idleFrames = FramesOf(flightSeconds);
    rest->endArg = doneArg;
    rest->endMethod = [this](const std::string& arg) { Done(arg); };
    AddAnimation(rest);
    return;
  }
  flight->scale2 = {T, T, 1};
  AddAnimation(flight);

  // The flip: the height folds to nothing and opens again on the face.
  const bool alongside = A == 0;
  // With A at 0 the fold runs during the flight, which is just as long, and the card opens once it
  // has landed; otherwise the fold and the opening are queued to play in turn.
  auto fold = std::make_shared<CustomAnimation>(shadow, 0.15f);
  fold->gameObject2 = card;
  fold->scale1 = {T, T, 1};
  fold->scale2 = {T, 0, 1};
  fold->async = alongside;
  AddAnimation(fold);
  auto open = std::make_shared<CustomAnimation>(shadow, 0.15f);
  open->gameObject2 = card;
  open->scale1 = {T, 0, 1};
  open->scale2 = {T, T, 1};
  // The face is set only on the card, not the shadow, and on the step that starts at zero height,
  // so the change of picture isn't seen.
  open->imageName2 = cardName;
  open->async = alongside;
  // Played alongside, the opening waits for the fold to end.
  if (alongside) open->idleFrames = FramesOf(0.15f);
  open->endArg = doneArg;
  open->endMethod = [this](const std::string& arg) { Done(arg); };
  AddAnimation(open);
}

void CardAnimator::Done(const std::string& arg) {
  restoreDealerSeat();
  if (arg == "last_hero" && lastHeroCardShown) lastHeroCardShown();
}

// Brings the frames into line with the given slots: a frame already there stays, one no longer
// listed goes, so an empty list clears them all.
void CardAnimator::MarkCards(const std::vector<int>& slots) {
  for (size_t i = 0; i < SLOTS; ++i) {
    SceneObject* card = dealtCards2[i].get();
    if (card == nullptr) continue;
    SceneObject* outline = card->Find(OUTLINE);
    const bool marked = std::find(slots.begin(), slots.end(), static_cast<int>(i)) != slots.end();
    if (!marked) {
      if (outline != nullptr) SceneObject::Destroy(outline);
      continue;
    }
    if (outline != nullptr) continue;
    const auto* face = card->Get<Sprite>();
    outline = card->AddChild(OUTLINE);
    // Just behind the face and a little larger: a gold frame around it.
    outline->localPosition = {0, 0, 0.002f};
    auto* frame = outline->Add<Sprite>("", (face != nullptr ? face->size : Vec2{1, 1}) * 1.07f);
    frame->drawBlank = true;
    frame->color = OUTLINE_COLOUR;
    frame->raycastTarget = false;
  }
}

void CardAnimator::RemoveAllCards() {
  for (size_t i = 0; i < SLOTS; ++i) {
    SceneObject::Destroy(dealtCards[i].get());
    SceneObject::Destroy(dealtCards2[i].get());
  }
  dealtCards = {};
  dealtCards2 = {};
  // Done may not have run for cards removed in the middle of a deal, so the dealer's seat is put
  // back here too.
  restoreDealerSeat();
}

}  // namespace lumi
