#pragma once
// One opponent seat: the character's picture and name, the stack and bet
// labels, the action message over a backdrop, the chips of the current bet,
// and the seat's two cards (dealt by the board's card animator).
#include <string>
#include <vector>

#include "animation/StepGroup.h"
#include "platform/Components.h"
#include "table/CardAnimator.h"
#include "table/ChipAnimator.h"

namespace lumi {

class Opponent : public ComponentOf<Opponent> {
 public:
  // Seat number, 1 to 5.
  int opponentNum = 1;
  CardAnimator* cardAnimator = nullptr;
  TextLabel* actionText = nullptr;
  TextLabel* stackText = nullptr;
  TextLabel* pushText = nullptr;
  TextLabel* nameText = nullptr;
  SceneObject* blackCircle = nullptr;
  SceneObject* picture = nullptr;
  // Lit behind the portrait while it is this seat's turn.
  SceneObject* turnRing = nullptr;
  // Parent of the seat's chips.
  SceneObject* sprites = nullptr;
  // Where its chips start from, and where its bet chips land.
  Vec3 stackCenter;
  Vec3 pushLoc;
  ChipAnimator* animator = nullptr;
  // The stack shown, which the table sets.
  int chipsInStack = 0;
  // The bet of the current betting round, as its label shows it.
  int pushChips = 0;
  std::vector<Handle> chipsOnTable;
  bool cardsShown = false;

  static constexpr float PICTURE_ALPHA = 0.79607844f;
  static constexpr float STACK_ALPHA = 0.7647059f;

  void Start() override;

  void SetStack(int amount);
  void SetPushChips(int amount);
  void PushChips(const std::string& message, int amount);
  void ShowActionMessage(const std::string& message, bool autoFade);
  void FadeMessage();
  void ShowHand(int card1, int card2);
  void ShowCard(int cardIndex, bool async, const std::string& cardName);
  void TossCard(int cardIndex, bool async);
  void FoldHand();
  void DisableOpponent();
  void EnableOpponent();

  // The name the board messages use.
  std::string name() const { return nameText != nullptr ? nameText->text : std::string(); }
  // The bet including chips still on their way to it.
  int betInFlight() const { return betInFlight_; }

 private:
  void fadeTo(StepGroup& group, SceneObject* target, float alpha, float seconds);
  StepGroup messageFades_, seatFades_;
  int betInFlight_ = 0;
  // Fades that were due for an older message or hand do nothing.
  int messageGeneration_ = 0;
  int handGeneration_ = 0;
};

}  // namespace lumi
