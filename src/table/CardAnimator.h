#pragma once
// Deals the cards on the felt: every card flies from the dealer to its place,
// the hero's and the board's flip face up, the opponents' land face down
// beside their seats.
//
// Slots: 0 to 4 the board (flop 0-2, turn 3, river 4), 5 and 6 the hero's
// cards, 2s + 5 and 2s + 6 the cards of opponent seat s.
#include <array>
#include <vector>
#include <functional>
#include <string>

#include "animation/CustomAnimator.h"

namespace lumi {

// Where a card lies: position, turn about z in degrees, and scale.
struct CardMarker {
  Vec3 position;
  float rotation = 0;
  float scale = 1;
};

class CardAnimator : public CustomAnimator {
 public:
  static constexpr int SLOTS = 17;

  // Parent of the card objects.
  SceneObject* sprites = nullptr;
  // The dealer's place when the hero deals.
  Vec3 dummyDealer;
  // Per opponent card slot (slot - 7): face down, shown, thrown.
  std::array<CardMarker, 10> opponentHoleCards{}, opponentShowdownCards{}, opponentDiscardedCards{};
  // The dealer's seat, as the board last told it.
  int dealerIndex = 0;
  // Shadows and cards by slot.
  std::array<Handle, SLOTS> dealtCards{}, dealtCards2{};
  // The opponent seats' objects (index = seat), brought forward while they deal.
  std::array<Handle, 6> seats{};
  // The scale of a card made from the template.
  float templateScale = 1;
  // A tablet-like wide screen lifts the hero's cards a little.
  bool tablet = false;
  // A tall screen brings them down (TableLayout::TallScreenHeroDrop).
  float heroDrop = 0;
  // Run when the hero's second card has turned (her fold button appears).
  std::function<void()> lastHeroCardShown;

  void Start() override;

  void DealCard(int cardIndex, int card);
  void DealCard0(int cardIndex, const std::string& cardName);
  void Done(const std::string& arg);
  void RemoveAllCards();
  // Frames the cards in these slots (the winning hand) and no others.
  void MarkCards(const std::vector<int>& slots);
  static constexpr const char* OUTLINE = "WinningFrame";
  static constexpr Color OUTLINE_COLOUR{1, 0.8f, 0.2f, 1};
  Vec3 DealerPosition() const;
  static Vec3 CommunityCardPosition(int cardIndex);
  Vec3 HoleCardPosition(int cardIndex) const;

  // Frames a step of the given length plays at 60 frames a second, as idle
  // frames that let a later step of a run start when it ends.
  static int FramesOf(float seconds);

 private:
  SceneObject* makeCard(const std::string& name, const std::string& picture, Vec3 at, float scale, float alpha);
  void bringForward(int seat);
  void restoreDealerSeat();
};

}  // namespace lumi
