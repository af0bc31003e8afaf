/*
 * Builds two scripted scenes: a six-seat poker hand the user can join, and a stress table that
 * keeps many objects moving. In ShowcaseTable, build lays out seats and controls, then newHand
 * starts a chain in which blinds, deal, preflop, gather and community cards queue animations and
 * start the next step from an end method. Stacks and bets change as soon as a bet is queued, while
 * labels and the pot change when the chips land, so the callbacks carry the figures they will
 * show. clearTable may run only when the card and chip queues are idle.
 */
#include "table/Showcase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "engine/Bits.h"
#include "platform/Components.h"
#include "platform/EntryScene.h"
#include "platform/PointerInput.h"
#include "platform/Scenes.h"
#include "platform/Util.h"
#include "table/TableKeys.h"
#include "table/TablePictures.h"
#include "util/StringUtils.h"

namespace lumi {
namespace {

constexpr Vec2 CARD_SIZE{1.15f, 1.61f};
constexpr float CHIP_SIZE = 0.5f;
// Ascending, because breakIntoChips walks it from index 13 down. A chip object's name is its index
// here, and gather reads the value back through it, so a change of order or length also affects
// makeChip, the pile slots and the stress table's i % 14.
constexpr int DENOMINATIONS[] = {1, 5, 10, 25, 100, 500, 1000, 5000, 10000, 50000, 100000, 500000, 1000000, 5000000};
// Rank then suit makes a card's string, such as "Ah", and that string also names its picture when
// the card is turned up.
const char* const RANKS = "23456789TJQKA";
const char* const SUITS = "chds";

std::string chipPicture(int value) { return TablePictures::ChipResource(TablePictures::ChipName(value, false)); }

std::string money(int amount) { return "$" + StringUtils::NumericAbbreviation(amount); }

// Largest chips first until the amount is made up.
std::vector<int> breakIntoChips(int amount) {
  // 40 becomes 25, 10 and 5, and the reversal below returns 5, 10, 25. Zero or a negative amount
  // gives an empty list, and the loop stops at 40 chips.
  std::vector<int> chips;
  for (int i = 13; i >= 0 && amount > 0; --i) {
    while (amount >= DENOMINATIONS[i] && chips.size() < 40) {
      chips.push_back(DENOMINATIONS[i]);
      amount -= DENOMINATIONS[i];
    }
  }
  std::reverse(chips.begin(), chips.end());
  return chips;
}

TextLabel* worldLabel(SceneObject* parent, const std::string& name, Vec3 at, const std::string& text, float size,
                      Color colour, bool bold = false) {
  SceneObject* o = parent->AddChild(name);
  o->localPosition = at;
  auto* label = o->Add<TextLabel>(text, size);
  label->color = colour;
  label->bold = bold;
  label->box = {3.0f, size * 1.6f};
  return label;
}

// A button anchored to a point of the screen (0..1 from the lower left), at
// an offset from it in canvas units.
SceneObject* uiButton(SceneObject* canvas, const std::string& name, const std::string& picture, Vec2 anchor, Vec2 at,
                      Vec2 size, const std::string& text) {
  SceneObject* b = canvas->AddChild(name);
  auto* rect = b->Add<RectTransform>();
  rect->anchorMin = rect->anchorMax = anchor;
  rect->sizeDelta = size;
  rect->SetAnchoredPosition(at);
  b->Add<Sprite>(picture);
  if (!text.empty()) {
    SceneObject* l = b->AddChild("Label");
    l->Add<RectTransform>()->Stretch();
    auto* label = l->Add<TextLabel>(text, size.y * 0.36f);
    label->color = {1, 1, 1, 1};
    label->bold = true;
  }
  return b;
}

// One seat: where its picture, stack, cards and bet are.
struct Seat {
  Seat(Vec3 at, Vec3 cardsAt, float rotation, Vec3 betAt, std::string picture, std::string seatName, int chips)
      : place(at), cards(cardsAt), cardRotation(rotation), bet(betAt), portrait(std::move(picture)), name(std::move(seatName)),
        stack(chips) {}
  Vec3 place;
  Vec3 cards;
  float cardRotation;
  Vec3 bet;
  std::string portrait;
  std::string name;
  int stack = 1000;
  // Chips put in since the last gather; bet without the underscore is the place they slide to.
  int bet_ = 0;
  TextLabel* stackLabel = nullptr;
  TextLabel* actionLabel = nullptr;
  SceneObject* picture = nullptr;
  // For an opponent this also holds the two dealt cards and their shadows. gather and foldOpponent
  // tell them from chips by object names beginning with "Shadow" or "Card".
  std::vector<Handle> betChips;
};

// Seat 0 is the user and the other five are scripted. The three animators are separate queues, so
// cards, chips and interface fades can run at the same time.
class ShowcaseTable : public ComponentOf<ShowcaseTable> {
 public:
  void Awake() override {}
  void Start() override { build(); }

 private:
  void build() {
    SceneObject* root = object();
    spritesRoot_ = root->AddChild("Sprites");
    cardAnimator_ = root->AddChild("CardAnimator")->Add<CustomAnimator>();
    chipAnimator_ = root->AddChild("ChipAnimator")->Add<CustomAnimator>();
    uiAnimator_ = root->AddChild("UiAnimator")->Add<CustomAnimator>();
    cardAnimator_->spriteBox = TablePictures::CardBox();
    chipAnimator_->spriteBox = TablePictures::ChipBox();

    // The order runs clockwise from the bottom of the screen and is also the order of play, as
    // turns are found by adding to a seat index modulo six.
    seats_ = {
        Seat({0, -3.2f, 0}, {0, 0, 0}, 0, {0.2f, -1.75f, 0}, "", "You", 1000),
        Seat({-2.75f, -1.05f, 0}, {-1.85f, -0.8f, 0}, -12, {-1.55f, -0.45f, 0}, "portraits/cat_03", "Whiskers", 1000),
        Seat({-2.75f, 2.7f, 0}, {-1.85f, 2.95f, 0}, -8, {-1.55f, 2.0f, 0}, "portraits/woman_07", "Margot", 1000),
        Seat({0, 4.75f, 0}, {0.95f, 4.95f, 0}, 6, {0, 3.55f, 0}, "portraits/president_02", "The Chief", 1000),
        Seat({2.75f, 2.7f, 0}, {1.85f, 2.95f, 0}, 8, {1.55f, 2.0f, 0}, "portraits/alien_00", "Zorblax", 1000),
        Seat({2.75f, -1.05f, 0}, {1.85f, -0.8f, 0}, 12, {1.55f, -0.45f, 0}, "portraits/energy_04", "Sparks", 1000),
    };
    for (size_t s = 1; s < seats_.size(); ++s) {
      Seat& seat = seats_[s];
      SceneObject* holder = spritesRoot_->AddChild("Seat" + std::to_string(s));
      holder->localPosition = seat.place;
      seat.picture = holder->AddChild("Picture");
      seat.picture->Add<Sprite>(seat.portrait, Vec2{1.25f, 1.25f})->color.a = 0;
      worldLabel(holder, "Name", {0, -0.85f, 0}, seat.name, 0.26f, {1, 1, 1, 0.9f}, true);
      seat.stackLabel = worldLabel(holder, "Stack", {0, -1.17f, 0}, money(seat.stack), 0.25f, {1, 0.86f, 0.35f, 0.9f});
      // The top seat's message sits beside it, clear of the title.
      const Vec3 actionAt = s == 3 ? Vec3{-1.45f, 0.2f, -0.2f} : Vec3{0, 0.8f, -0.2f};
      seat.actionLabel = worldLabel(holder, "Action", actionAt, "", 0.24f, {1, 1, 1, 0}, true);
    }
    seats_[0].stackLabel = worldLabel(spritesRoot_, "HeroStack", {1.75f, -2.72f, 0}, "Stack: " + money(seats_[0].stack), 0.28f,
                                      {1, 1, 1, 0.85f}, true);
    seats_[0].actionLabel = worldLabel(spritesRoot_, "HeroAction", {-1.3f, -2.7f, 0}, "", 0.26f, {1, 0.9f, 0.4f, 0.9f}, true);

    potLabel_ = worldLabel(spritesRoot_, "Pot", {0, 1.35f, 0}, "", 0.3f, {1, 1, 1, 0}, true);
    message_ = worldLabel(spritesRoot_, "Message", {0, -1.6f, 0}, "", 0.25f, {1, 1, 1, 0.8f});
    message_->box = {6, 0.5f};

    dealerButton_ = spritesRoot_->AddChild("DealerButton");
    dealerButton_->Add<Sprite>("buttons/dealer_button", Vec2{0.5f, 0.5f});
    // Needs seats_ filled. Seat 3 is also where newHand puts the first dealer, so the button does
    // not jump at the first deal.
    dealerButton_->localPosition = dealerPlace(3);

    buildInterface();
    TableKeys::Map();
    for (const char* action : {TableKeys::FOLD, TableKeys::CHECK_CALL, TableKeys::RAISE, TableKeys::NEXT_HAND}) {
      // A std::string copy lets the comparisons below test the text rather than pointers, and
      // gives each binding its own value.
      const std::string a = action;
      KeyActions::Bind(a, object(), [this, a] {
        if (a == TableKeys::FOLD) fold();
        if (a == TableKeys::CHECK_CALL) check();
        if (a == TableKeys::RAISE) raise(minRaise_);
        if (a == TableKeys::NEXT_HAND) newHand();
      });
    }
    // The opponents' pictures fade in over the first second.
    for (size_t s = 1; s < seats_.size(); ++s) {
      auto fade = std::make_shared<CustomAnimation>(seats_[s].picture, 1.0f);
      fade->alpha2 = 0.8f;
      fade->async = true;
      uiAnimator_->AddAnimation(fade);
    }
    // The fades are async, so the first hand begins after about 0.3 seconds while the pictures are
    // still appearing.
    uiAnimator_->AddDelay(0.3f);
    uiAnimator_->AddEndMethod([this](const std::string&) { newHand(); });
  }

  void buildInterface() {
    SceneObject* canvas = object()->AddChild("Canvas");
    canvas->Add<Canvas>();
    canvas_ = canvas;
    SceneObject* title = canvas->AddChild("Title");
    auto* rect = title->Add<RectTransform>();
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    // Anchored across the full width, so -400 means the canvas width less 200 on each side. The
    // Replay button reaches 145 + 42 = 187 units in from the right and so stays clear of it.
    rect->sizeDelta = {-400, 70};
    rect->SetAnchoredPosition({0, -45});
    auto* label = title->Add<TextLabel>("Lumivale Poker", 32);
    label->bold = true;
    label->color = {1, 0.92f, 0.7f, 0.95f};

    // The hero's controls down the right edge, the round ones in the top corners.
    const Vec2 bottomRight{1, 0}, topLeft{0, 1}, topRight{1, 1};
    fold_ = uiButton(canvas, "Fold", "buttons/button_fold", bottomRight, {-140, 310}, {220, 72}, "FOLD");
    check_ = uiButton(canvas, "Check", "buttons/button_check_call", bottomRight, {-140, 220}, {220, 72}, "CHECK");
    raise_ = uiButton(canvas, "Raise", "buttons/button_raise", bottomRight, {-140, 130}, {220, 72}, "SET RAISE");
    newHand_ = uiButton(canvas, "NewHand", "buttons/button_new_hand", bottomRight, {-140, 40}, {220, 72}, "NEW HAND");
    uiButton(canvas, "Leave", "buttons/button_leave", topLeft, {55, -55}, {84, 84}, "");
    uiButton(canvas, "FastForward", "buttons/button_fast_forward", topRight, {-55, -55}, {84, 84}, "");
    uiButton(canvas, "Replay", "buttons/button_replay", topRight, {-145, -55}, {84, 84}, "");

    SceneObject* amount = canvas->AddChild("Amount");
    auto* ar = amount->Add<RectTransform>();
    ar->anchorMin = ar->anchorMax = bottomRight;
    ar->sizeDelta = {240, 64};
    ar->SetAnchoredPosition({-140, 200});
    amount->Add<Sprite>("buttons/black_circle");
    SceneObject* at = amount->AddChild("Text");
    at->Add<RectTransform>()->Stretch();
    amountText_ = at->Add<TextLabel>("", 28);
    amountText_->bold = true;
    amountText_->color = {1, 0.9f, 0.4f, 1};
    amount->SetActive(false);
    amount_ = amount;

    Util::AddEventTriggerListener(fold_, PointerEventType::Click, [this] { fold(); });
    Util::AddEventTriggerListener(check_, PointerEventType::Click, [this] { check(); });
    Util::AddEventTriggerListener(newHand_, PointerEventType::Click, [this] { newHand(); });
    auto* h = raise_->GetOrAdd<PointerHandlers>();
    // The press height is the reference for the whole drag: the control moves by the pointer's
    // travel since then, so it does not snap to the pointer.
    h->Add(PointerEventType::Down, [this](const PointerEvent& e) { downY_ = e.worldPosition.y; });
    h->Add(PointerEventType::Click, [this](const PointerEvent&) { raise(minRaise_); });
    h->Add(PointerEventType::BeginDrag, [this](const PointerEvent&) {
      home_ = raise_->localPosition;
      amount_->SetActive(true);
      raise_->Find("Label")->Get<TextLabel>()->text = "";
    });
    h->Add(PointerEventType::Drag, [this](const PointerEvent& e) {
      const float top = home_.y + 420;
      // The 60 units below home give room for NO RAISE, and the 420 above it are the raise scale.
      const float y = std::clamp(home_.y + (e.worldPosition.y - downY_), home_.y - 60, top);
      raise_->localPosition.y = y;
      if (y < home_.y) {
        dragAmount_ = 0;
        amountText_->text = "NO RAISE";
      } else {
        const float p = (y - home_.y) / (top - home_.y);
        const int allIn = seats_[0].stack;
        // Halfway up, with 1000 left and a minimum of 40, gives 40 + 480 = 520. The integer
        // division drops to a multiple of 10, so 299 becomes 290, and min caps the result when the
        // stack is below the minimum.
        dragAmount_ = std::min(allIn, static_cast<int>(minRaise_ + p * static_cast<float>(allIn - minRaise_)) / 10 * 10);
        amountText_->text = dragAmount_ >= allIn ? "ALL IN" : "RAISE " + money(dragAmount_);
      }
    });
    h->Add(PointerEventType::EndDrag, [this](const PointerEvent&) {
      auto back = std::make_shared<CustomAnimation>(raise_, 0.15f);
      back->position2 = home_;
      uiAnimator_->AddAnimation(back);
      amount_->SetActive(false);
      raise_->Find("Label")->Get<TextLabel>()->text = "SET RAISE";
      if (dragAmount_ > 0) raise(dragAmount_);
    });
  }

  Vec3 dealerPlace(int seat) const {
    const Vec3 p = seats_[static_cast<size_t>(seat)].place;
    if (seat == 0) return {-0.3f, -2.35f, -0.5f};
    // Pulls the seat's place toward the middle and shifts it sideways. Seat 3 at (0, 4.75) gives
    // (0.7, 3.505), and seat 1 at (-2.75, -1.05) gives about (-1.16, -1.02).
    return {p.x * 0.55f + (p.x < 0 ? 0.35f : p.x > 0 ? -0.35f : 0.7f), p.y * 0.78f - 0.2f, -0.5f};
  }

  // Destroys the objects of the last hand and resets the bets, pot and pile heights. Opponents'
  // cards are listed in both cards_ and betChips, and the hero's in heroCards_ as well, so each of
  // these lists has to be emptied. Stacks are left as they are and carry over to the next hand.
  void clearTable() {
    for (Handle& h : cards_) SceneObject::Destroy(h.get());
    for (Handle& h : potChips_) SceneObject::Destroy(h.get());
    cards_.clear();
    potChips_.clear();
    pileCounts_.fill(0);
    for (Seat& s : seats_) {
      for (Handle& h : s.betChips) SceneObject::Destroy(h.get());
      s.betChips.clear();
      s.bet_ = 0;
      if (s.actionLabel != nullptr) s.actionLabel->color.a = 0;
      if (s.picture != nullptr) Util::SetAlpha(s.picture, 0.8f);
    }
    heroCards_.clear();
    pot_ = 0;
    potLabel_->color.a = 0;
    folded_ = false;
  }

  void newHand() {
    // Queued steps still refer to the chips and cards that clearTable destroys, so a new hand is
    // refused until both queues are idle.
    if (!cardAnimator_->Idle() || !chipAnimator_->Idle()) return;
    clearTable();
    ++hand_;
    // The seed depends only on the hand number, 7936 for the first, so a given hand is shuffled
    // from the same seed on every run.
    bits_.setSeed(hand_ * 7919 + 17);
    std::vector<std::string> deck;
    for (char s : std::string(SUITS)) {
      for (char r : std::string(RANKS)) deck.push_back(std::string(1, r) + s);
    }
    PokerUtils::ShufflePseudoRandom(bits_, deck);
    size_t next = 0;
    dealer_ = (hand_ + 2) % 6;
    message_->text = "";

    auto mover = std::make_shared<CustomAnimation>(dealerButton_, 0.2f);
    mover->position2 = dealerPlace(dealer_);
    chipAnimator_->AddAnimation(mover);
    const int sb = (dealer_ + 1) % 6, bb = (dealer_ + 2) % 6;
    bet(sb, 5, "SB");
    bet(bb, 10, "BB");
    // The deck and next are captured by value because newHand has returned by the time this runs;
    // mutable lets the deal advance its copy of next to 12, which preflop then receives.
    chipAnimator_->AddEndMethod([this, deck, next](const std::string&) mutable {
      // One card each, twice round, starting with the seat after the dealer: with dealer 3 the
      // order is 4, 5, 0, 1, 2, 3.
      for (int round = 0; round < 2; ++round) {
        for (int k = 1; k <= 6; ++k) {
          const int seat = (dealer_ + k) % 6;
          dealCard(seat, round, deck[next++]);
        }
      }
      cardAnimator_->AddDelay(0.4f);
      cardAnimator_->AddEndMethod([this, deck, next](const std::string&) { preflop(deck, next); });
    });
  }

  void preflop(const std::vector<std::string>& deck, size_t next) {
    // The opponents act: a call, a raise, a fold and two calls.
    const int first = (dealer_ + 3) % 6;
    // Counts opponents only, so the third one to act folds wherever the hero sits in the order.
    int acted = 0;
    for (int k = 0; k < 6; ++k) {
      const int seat = (first + k) % 6;
      if (seat == 0) continue;
      // Each opponent that stays in is topped up to 40 in total, whatever its label says, so a
      // small blind of 5 pays 35. In the first hand seat 3 folds without a bet and the other four
      // put in 160 together.
      const int owed = 40 - seats_[static_cast<size_t>(seat)].bet_;
      if (acted == 2) {
        foldOpponent(seat);
      } else {
        bet(seat, owed, acted == 1 ? "RAISE" : "CALL");
      }
      ++acted;
      chipAnimator_->AddDelay(0.12f);
    }
    // The inner end method is queued after gather's slides, so the community cards wait until the
    // pot has been collected.
    chipAnimator_->AddEndMethod([this, deck, next](const std::string&) {
      gather();
      chipAnimator_->AddEndMethod([this, deck, next](const std::string&) {
        for (int i = 0; i < 5; ++i) {
          if (i == 3 || i == 4) cardAnimator_->AddDelay(0.35f);
          dealCommunity(i, deck[next + static_cast<size_t>(i)]);
        }
        cardAnimator_->AddEndMethod([this](const std::string&) {
          message_->text = "Drag SET RAISE, or press N";
        });
      });
    });
  }

  // Returns the shadow and leaves the card as the last entry of cards_, where both dealing
  // functions pick it up at once. The name prefixes matter too, as they keep cards from being
  // counted as chips.
  SceneObject* makeCard(const std::string& name, Vec3 at, float scale, float shadowAlpha) {
    SceneObject* shadow = spritesRoot_->AddChild("Shadow" + name);
    shadow->localPosition = at;
    shadow->localScale = {scale, scale, 1};
    shadow->Add<Sprite>("cards/card_shadow", CARD_SIZE)->color.a = shadowAlpha;
    SceneObject* card = spritesRoot_->AddChild("Card" + name);
    card->localPosition = at - Vec3{0, 0, 0.01f};
    card->localScale = {scale, scale, 1};
    card->Add<Sprite>("cards/back", CARD_SIZE);
    cards_.push_back(shadow);
    cards_.push_back(card);
    return shadow;
  }

  void dealCard(int seat, int round, const std::string& face) {
    const Vec3 from = dealerPlace(dealer_) + Vec3{0, 0, -7.5f};
    SceneObject* shadow = makeCard(face, from, 0.3f, seat == 0 ? 0.4f : 0.5f);
    SceneObject* card = cards_.back().get();
    auto flight = std::make_shared<CustomAnimation>(shadow, seat == 0 ? 0.15f : 0.10f);
    flight->gameObject2 = card;
    flight->async = true;
    cardAnimator_->AddSound(dealClip());
    if (seat == 0) {
      const Vec3 to = round == 0 ? Vec3{-2.0f, -4.61f, 0} : Vec3{-0.6f, -4.56f, -0.01f};
      flight->position2 = to;
      flight->scale1 = {1, 1, 1};
      flight->scale2 = {2, 2, 1};
      cardAnimator_->AddAnimation(flight);
      flip(shadow, card, {2, 2, 1}, face);
      heroCards_.push_back(shadow);
      heroCards_.push_back(card);
    } else {
      const Seat& s = seats_[static_cast<size_t>(seat)];
      flight->position2 = s.cards + Vec3{round == 0 ? -0.16f : 0.16f, 0, round == 0 ? 0.0f : -0.02f};
      flight->scale1 = {1.2f, 1.2f, 1};
      flight->scale2 = {0.42f, 0.42f, 1};
      // Seats 4 and 5 get a full turn subtracted: seat 4's first card goes to 8 - 6 - 360 = -358,
      // which at rest looks the same as 2 degrees.
      flight->rotation2 = {0, 0, s.cardRotation + (round == 0 ? -6.0f : 6.0f) - (seat >= 4 ? 360.0f : 0.0f)};
      flight->imageName = "card_shadow_small";
      flight->imageName2 = "back_small";
      cardAnimator_->AddAnimation(flight);
      // Kept with the bet so that foldOpponent can find the cards to toss.
      seats_[static_cast<size_t>(seat)].betChips.push_back(shadow);
      seats_[static_cast<size_t>(seat)].betChips.push_back(card);
    }
    cardAnimator_->AddDelay(0.15f);
  }

  // Turns a card face up by shrinking its height to nothing and back.
  void flip(SceneObject* shadow, SceneObject* card, Vec3 scale, const std::string& face) {
    auto down = std::make_shared<CustomAnimation>(shadow, 0.15f);
    down->gameObject2 = card;
    down->scale1 = scale;
    down->scale2 = {scale.x, 0, 1};
    down->async = true;
    cardAnimator_->AddAnimation(down);
    auto up = std::make_shared<CustomAnimation>(shadow, 0.15f);
    up->gameObject2 = card;
    up->scale1 = {scale.x, 0, 1};
    up->scale2 = scale;
    up->imageName2 = face;
    up->async = true;
    // Both halves are queued async, and the second has to follow the first: 0.15 seconds is nine
    // frames at 60 a second, one less than the ten given here.
    up->idleFrames = 10;
    cardAnimator_->AddAnimation(up);
  }

  void dealCommunity(int i, const std::string& face) {
    const Vec3 from = dealerPlace(dealer_) + Vec3{0, 0, -7.5f};
    SceneObject* shadow = makeCard(face, from, 0.3f, 0.4f);
    SceneObject* card = cards_.back().get();
    cardAnimator_->AddSound(dealClip());
    auto flight = std::make_shared<CustomAnimation>(shadow, 0.15f);
    flight->gameObject2 = card;
    // Spaces five cards evenly about the centre: x runs -2.6, -1.3, 0, 1.3, 2.6.
    flight->position2 = {1.3f * static_cast<float>(i) - 2.6f, 0.387f, 0};
    flight->scale2 = {1, 1, 1};
    // Not async, unlike the flight in dealCard, so the flip waits until the card has landed.
    cardAnimator_->AddAnimation(flight);
    flip(shadow, card, {1, 1, 1}, face);
    cardAnimator_->AddDelay(0.22f);
  }

  std::string dealClip() {
    dealSound_ = (dealSound_ + 1) % 3;
    return "deal" + std::to_string(dealSound_ + 1);
  }

  // A seat puts chips in front of it: they slide from its stack to its bet.
  void bet(int seat, int amount, const std::string& action) {
    Seat& s = seats_[static_cast<size_t>(seat)];
    // A seat with nothing left bets nothing and queues nothing, so showBet is not called for it.
    if (amount <= 0 || s.stack <= 0) return;
    amount = std::min(amount, s.stack);
    // These change at once although the chips move later, so a following bet or owed sum sees the
    // new figures.
    s.stack -= amount;
    s.bet_ += amount;
    const std::vector<int> chips = breakIntoChips(amount);
    chipAnimator_->AddSound(chips.size() < 3 ? "chip1" : chips.size() < 6 ? "chip2" : "chip3");
    // Chips lie in rows of up to eight, shifted back by half the row's width: three chips sit at x
    // offsets -0.075, -0.025 and 0.025.
    const int per = std::min<int>(static_cast<int>(chips.size()), 8);
    const Vec3 start = seat == 0 ? Vec3{1.75f, -2.72f, -3} : s.place + Vec3{0, 0, -3};
    for (size_t i = 0; i < chips.size(); ++i) {
      SceneObject* chip = makeChip(chips[i], start);
      // Chips wait unseen in the stack until their turn in the queue.
      chip->SetActive(false);
      // Counts everything already at the seat, cards included, so each further chip lies nearer
      // the camera than the ones before.
      const int n = static_cast<int>(s.betChips.size());
      auto slide = std::make_shared<CustomAnimation>(chip, 0.2f);
      // The handle, not the raw pointer, is captured, and its null check covers a chip destroyed
      // before its turn.
      slide->startMethod = [h = Handle(chip)](const std::string&) {
        if (SceneObject* o = h.get()) o->SetActive(true);
      };
      slide->position2 = s.bet + Vec3{0.05f * static_cast<float>(static_cast<int>(i) % per) - 0.025f * static_cast<float>(per),
                                      0.06f * static_cast<float>(i / 8), -0.01f * static_cast<float>(n)};
      // Chips overlap in flight except the last, which the queue waits for. It also carries the
      // label update, with total and stack copied now, since a later bet could change the seat
      // before it lands.
      slide->async = i + 1 < chips.size();
      if (i + 1 == chips.size()) {
        const int total = s.bet_, stack = s.stack;
        slide->endMethod = [this, seat, total, stack, action](const std::string&) { showBet(seat, total, stack, action); };
      }
      chipAnimator_->AddAnimation(slide);
      s.betChips.push_back(chip);
    }
  }

  void showBet(int seat, int total, int stack, const std::string& action) {
    Seat& s = seats_[static_cast<size_t>(seat)];
    s.stackLabel->text = seat == 0 ? "Stack: " + money(stack) : money(stack);
    s.actionLabel->text = action + " " + money(total);
    s.actionLabel->color.a = 0.95f;
  }

  SceneObject* makeChip(int value, Vec3 at) {
    // The value has to be one of DENOMINATIONS: the search below has no other end.
    int index = 0;
    while (DENOMINATIONS[index] != value) ++index;
    SceneObject* shadow = spritesRoot_->AddChild(std::to_string(index));
    shadow->localPosition = at;
    shadow->Add<Sprite>("chips/chip_shadow", Vec2{CHIP_SIZE, CHIP_SIZE})->color.a = 0.4f;
    // A child of the shadow, so moving or hiding the shadow takes the face with it.
    SceneObject* face = shadow->AddChild("Face");
    face->localPosition = {-0.02f, 0.03f, -0.1f};
    face->Add<Sprite>(chipPicture(value), Vec2{CHIP_SIZE, CHIP_SIZE});
    return shadow;
  }

  void foldOpponent(int seat) {
    Seat& s = seats_[static_cast<size_t>(seat)];
    s.actionLabel->text = "FOLD";
    s.actionLabel->color.a = 0.95f;
    chipAnimator_->AddSound("fold" + std::to_string(1 + seat % 5));
    for (Handle& h : s.betChips) {
      SceneObject* o = h.get();
      // rfind at position 0 tests how the name starts. Chips are passed over, so a folded blind
      // stays on the table for gather to collect.
      if (o == nullptr || (o->name.rfind("Shadow", 0) != 0 && o->name.rfind("Card", 0) != 0)) continue;
      auto toss = std::make_shared<CustomAnimation>(o, 0.5f);
      toss->position2 = {o->localPosition.x * 0.5f, o->localPosition.y * 0.5f + 0.4f, o->localPosition.z};
      toss->alpha2 = 0;
      toss->async = true;
      // The handle in betChips outlives the object, hence the null checks here and in gather.
      toss->destroyWhenDone = true;
      chipAnimator_->AddAnimation(toss);
    }
    auto dim = std::make_shared<CustomAnimation>(s.picture, 0.5f);
    dim->alpha2 = 0.25f;
    dim->async = true;
    chipAnimator_->AddAnimation(dim);
  }

  // Every bet slides into the pot, piled by denomination.
  void gather() {
    int total = 0;
    std::vector<SceneObject*> chips;
    for (Seat& s : seats_) {
      for (Handle& h : s.betChips) {
        if (SceneObject* o = h.get(); o != nullptr && o->name.rfind("Shadow", 0) != 0 && o->name.rfind("Card", 0) != 0) {
          chips.push_back(o);
          total += DENOMINATIONS[std::stoi(o->name)];
        }
      }
      // Takes the chips off the seat, as potChips_ holds them from here on, but leaves the cards
      // so the seat keeps its hand.
      std::erase_if(s.betChips, [](const Handle& h) {
        SceneObject* o = h.get();
        return o != nullptr && o->name.rfind("Shadow", 0) != 0 && o->name.rfind("Card", 0) != 0;
      });
      s.bet_ = 0;
    }
    if (chips.empty()) return;
    chipAnimator_->AddSound("chips");
    for (size_t i = 0; i < chips.size(); ++i) {
      // Two rows of six piles: index 4 (100) starts at x 0.825, y 2.05, and index 7 (5000) at x
      // -0.825, y 1.55. The three largest denominations share the last pile.
      const int slot = std::min(std::stoi(chips[i]->name), 11);
      // Not reset between gathers of one hand, so a later raise is stacked on top of the piles
      // already there.
      const int k = ++pileCounts_[static_cast<size_t>(slot)];
      const int row = slot / 6, column = slot % 6;
      auto slide = std::make_shared<CustomAnimation>(chips[i], 0.3f);
      slide->position2 = {-1.375f + 0.55f * static_cast<float>(column), 2.05f - 0.5f * static_cast<float>(row) + 0.03f * static_cast<float>(k - 1),
                          -0.5f * static_cast<float>(row) - 0.1f * static_cast<float>(k)};
      slide->async = i + 1 < chips.size();
      if (i + 1 == chips.size()) {
        const int newPot = pot_ + total;
        slide->endMethod = [this, newPot](const std::string&) { setPot(newPot); };
      }
      chipAnimator_->AddAnimation(slide);
      potChips_.push_back(chips[i]);
    }
    for (Seat& s : seats_) {
      if (s.actionLabel != nullptr && s.actionLabel->text != "FOLD") {
        auto fade = std::make_shared<CustomAnimation>(s.actionLabel, 0.5f);
        fade->alpha2 = 0;
        fade->async = true;
        uiAnimator_->AddAnimation(fade);
      }
    }
  }

  void setPot(int amount) {
    pot_ = amount;
    potLabel_->text = "Pot: " + money(amount);
    potLabel_->color.a = 0.9f;
  }

  void fold() {
    if (folded_ || heroCards_.empty()) return;
    folded_ = true;
    cardAnimator_->AddSound("fold1");
    // The cards are only moved and faded here; cards_ still holds them, and clearTable destroys
    // them.
    for (Handle& h : heroCards_) {
      SceneObject* o = h.get();
      if (o == nullptr) continue;
      auto toss = std::make_shared<CustomAnimation>(o, 0.35f);
      toss->position2 = {0, 0.4f, o->localPosition.z};
      toss->scale2 = {0.5f, 0.5f, 1};
      toss->alpha2 = 0;
      toss->async = true;
      cardAnimator_->AddAnimation(toss);
    }
    seats_[0].actionLabel->text = "FOLD";
  }

  void check() {
    cardAnimator_->AddSound("check1");
    seats_[0].actionLabel->text = "CHECK";
  }

  void raise(int amount) {
    if (folded_ || amount <= 0) return;
    // The label is chosen before bet lowers the stack; an amount above the stack is cut down
    // there.
    bet(0, amount, amount >= seats_[0].stack ? "ALL IN" : "RAISE");
    chipAnimator_->AddDelay(0.4f);
    // Queued behind the slide and the pause, so the bet is seen before it joins the pot.
    chipAnimator_->AddEndMethod([this](const std::string&) { gather(); });
  }

  SceneObject* spritesRoot_ = nullptr;
  SceneObject* canvas_ = nullptr;
  CustomAnimator* cardAnimator_ = nullptr;
  CustomAnimator* chipAnimator_ = nullptr;
  CustomAnimator* uiAnimator_ = nullptr;
  std::vector<Seat> seats_;
  TextLabel* potLabel_ = nullptr;
  TextLabel* message_ = nullptr;
  TextLabel* amountText_ = nullptr;
  SceneObject* dealerButton_ = nullptr;
  SceneObject* fold_ = nullptr;
  SceneObject* check_ = nullptr;
  SceneObject* raise_ = nullptr;
  SceneObject* newHand_ = nullptr;
  SceneObject* amount_ = nullptr;
  std::vector<Handle> cards_, potChips_, heroCards_;
  std::array<int, 14> pileCounts_{};
  Vec3 home_;
  float downY_ = 0;
  int dragAmount_ = 0;
  int minRaise_ = 40;
  int pot_ = 0;
  int hand_ = 0;
  int dealer_ = 3;
  int dealSound_ = 0;
  bool folded_ = false;
  Bits bits_;
};

SceneObject* cameraAndFelt(int table) {
  SceneObject* root = Scenes::CreateRoot("Table");
  SceneObject* cam = root->AddChild("Camera");
  auto* camera = cam->Add<Camera>();
  // Half the visible height, so the view is 12.8 units tall, the same as the felt.
  camera->orthographicSize = 6.4f;
  camera->background = {0.04f, 0.05f, 0.05f, 1};
  SceneObject* felt = root->AddChild("Felt");
  felt->localPosition = {0, 0, 20};
  felt->Add<Sprite>("felts/felt" + std::to_string(table), Vec2{7.2f, 12.8f})->raycastTarget = false;
  return root;
}

// Keeps a full table's worth of objects moving: chips gliding between seats
// and the pot, cards flipping, labels changing every frame.
class StressTable : public ComponentOf<StressTable> {
 public:
  void Start() override {
    SceneObject* root = object();
    // Chips and cards are shared out by index modulo eight, so no two animators move the same
    // object.
    for (int g = 0; g < 8; ++g) animators_.push_back(root->AddChild("Animator" + std::to_string(g))->Add<CustomAnimator>());
    for (int i = 0; i < 120; ++i) {
      SceneObject* shadow = root->AddChild("Chip");
      shadow->Add<Sprite>("chips/chip_shadow", Vec2{CHIP_SIZE, CHIP_SIZE})->color.a = 0.4f;
      SceneObject* face = shadow->AddChild("Face");
      face->localPosition = {0, 0, -0.1f};
      face->Add<Sprite>(chipPicture(DENOMINATIONS[i % 14]), Vec2{CHIP_SIZE, CHIP_SIZE});
      shadow->localPosition = place(i);
      chips_.push_back(shadow);
    }
    for (int i = 0; i < 34; ++i) {
      SceneObject* shadow = root->AddChild("CardShadow");
      shadow->Add<Sprite>("cards/card_shadow", CARD_SIZE)->color.a = 0.4f;
      SceneObject* card = root->AddChild("Card");
      // 13 and 4 have no common factor, so the 34 cards are all different.
      card->Add<Sprite>(std::string("cards/") + RANKS[i % 13] + SUITS[i % 4], CARD_SIZE);
      // Rows repeat after five, so cards 25 to 33 lie over cards 0 to 8.
      shadow->localPosition = {-2.6f + 1.3f * static_cast<float>(i % 5), -4.0f + 1.9f * static_cast<float>(i / 5 % 5), 0};
      card->localPosition = shadow->localPosition - Vec3{0, 0, 0.01f};
      cards_.emplace_back(shadow, card);
    }
    for (int i = 0; i < 40; ++i) {
      SceneObject* o = root->AddChild("Label");
      o->localPosition = {-2.5f + 1.25f * static_cast<float>(i % 5), -5.5f + 1.4f * static_cast<float>(i / 5), -1};
      auto* label = o->Add<TextLabel>("", 0.24f);
      label->color = {1, 1, 1, 0.9f};
      label->bold = i % 2 == 0;
      labels_.push_back(label);
    }
    for (size_t g = 0; g < animators_.size(); ++g) cycle(g);
  }

  void Update(float) override {
    ++frame_;
    for (size_t i = 0; i < labels_.size(); ++i) {
      labels_[i]->text = (i % 3 == 0 ? "Stack: $" : i % 3 == 1 ? "Pot: $" : "BET $") +
                         StringUtils::NumericAbbreviation(static_cast<int64_t>((frame_ * 37 + static_cast<int64_t>(i) * 1013) % 250000));
    }
  }

 private:
  // Angles from the index and frame spread the chips over a bounded area, x within 2.6 and y
  // within 4.2 of the centre, and z takes 50 steps from -2.0 to -2.49 so that overlapping ones are
  // layered.
  Vec3 place(int i) const {
    const float a = static_cast<float>(i) * 0.7f + static_cast<float>(frame_) * 0.01f;
    return {2.6f * std::sin(a), 4.2f * std::cos(a * 1.3f), -2.0f - 0.01f * static_cast<float>(i % 50)};
  }

  void cycle(size_t g) {
    CustomAnimator* a = animators_[g];
    // Shared by all eight groups, so it counts calls and not passes. The fourth and eighth calls
    // in Start are for groups 3 and 7, and those are the first to flip cards.
    ++round_;
    for (size_t i = g; i < chips_.size(); i += animators_.size()) {
      auto move = std::make_shared<CustomAnimation>(chips_[i], 0.5f);
      move->position2 = place(static_cast<int>(i) + round_);
      move->rotation2 = {0, 0, chips_[i]->localEulerAngles.z + 90};
      move->async = true;
      a->AddAnimation(move);
    }
    // Cards flip now and then (every fourth round), as dealing does.
    for (size_t i = g; round_ % 4 == 0 && i < cards_.size(); i += animators_.size()) {
      auto flat = std::make_shared<CustomAnimation>(cards_[i].first, 0.25f);
      flat->gameObject2 = cards_[i].second;
      flat->scale2 = {1, 0.05f, 1};
      flat->async = true;
      a->AddAnimation(flat);
      auto back = std::make_shared<CustomAnimation>(cards_[i].first, 0.25f);
      back->gameObject2 = cards_[i].second;
      back->scale1 = {1, 0.05f, 1};
      back->scale2 = {1, 1, 1};
      back->idleFrames = 16;
      back->async = true;
      a->AddAnimation(back);
    }
    // The moves are async, so the queue needs this wait, slightly longer than their 0.5 seconds,
    // before cycle queues the next targets.
    a->AddDelay(0.55f);
    a->AddEndMethod([this, g](const std::string&) { cycle(g); });
  }

  std::vector<CustomAnimator*> animators_;
  std::vector<SceneObject*> chips_;
  std::vector<std::pair<SceneObject*, SceneObject*>> cards_;
  std::vector<TextLabel*> labels_;
  int64_t frame_ = 0;
  int round_ = 0;
};

// Registered when lumi_table is linked whole into the game.
const bool registered = (Showcase::Register(), true);

}  // namespace

void Showcase::Build() {
  SceneObject* root = cameraAndFelt(1);
  root->Add<ShowcaseTable>();
}

void Showcase::BuildStress() {
  SceneObject* root = cameraAndFelt(5);
  root->Add<StressTable>();
}

// Runs while the constant above is initialised, so it only hands over names and function pointers;
// the scenes themselves are built later, when one of them is called for.
void Showcase::Register() {
  Scenes::Register(SCENE, &Showcase::Build);
  Scenes::Register(STRESS_SCENE, &Showcase::BuildStress);
  // Below any real start-up scene.
  EntryScene::Offer(SCENE, -100);
}

}  // namespace lumi
