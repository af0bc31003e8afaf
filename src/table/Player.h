#pragma once
// The hero's seat: her stack and bet, the action message (shown on her
// action control), the fold button and the drag-to-raise control. Before she
// commits a bet, the chips it takes are staged in small piles beside her
// stack; committing pushes them onto the felt.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "animation/StepGroup.h"
#include "platform/Components.h"
#include "table/CardAnimator.h"
#include "table/ChipAnimator.h"

namespace lumi {

class Game;
class RaiseButton;
class TableControls;

class Player : public Component {
 public:

  TextLabel* actionText = nullptr;
  TextLabel* stackText = nullptr;
  TextLabel* pushText = nullptr;
  // What she holds, under her cards, when the preference asks for it.
  TextLabel* handNameText = nullptr;
  static constexpr const char* HAND_NAME_PREF = "prefs_hand_name";
  // The stack's place; staged chips are laid out around it.
  Vec3 playerStack;
  SceneObject* sprites = nullptr;
  Vec3 pushLoc;
  SceneObject* foldButton = nullptr;
  TextLabel* foldButtonText = nullptr;
  SceneObject* raiseButton = nullptr;
  TextLabel* raiseButtonText = nullptr;
  SceneObject* raiseHelp = nullptr;
  CardAnimator* cardAnimator = nullptr;
  Game* game = nullptr;
  // The seat's chip animator, its own card animator (the fold), one for its
  // controls' fades and one for the hint.
  ChipAnimator* animator = nullptr;
  CustomAnimator* cardAnimator2 = nullptr;
  CustomAnimator* controlsAnimator = nullptr;
  CustomAnimator* helpAnimator = nullptr;
  RaiseButton* raise = nullptr;
  TableControls* controls = nullptr;

  // The stack shown, which the table sets (it counts up as won chips land).
  int chipsInStack = 0;
  // The bet of the current betting round, and what it becomes once the
  // staged chips are pushed.
  int pushedChips = 0;
  int pushedChipsAndChipsToPush = 0;
  // Value of the staged chips.
  int amountToPush = 0;
  // Guards the staged chips.
  std::recursive_mutex chipsLock;
  std::vector<Handle> chipsToPush2;
  std::vector<Handle> chipsOnTable;
  bool foldDimmed = false;
  // The action message's opacity (lower while a hand is replayed).
  float actionTextAlpha = 0.8f;
  Vec3 helpPos0;
  bool helpPosKnown = false;
  // The raise help shown this session (it shows once, or never again
  // once dismissed for good).
  static int& raiseHelpCount();

  Player() = default;
  ~Player() override;
  // A seat is never a template.
  std::unique_ptr<Component> Clone() const override;

  void Start() override;
  void Update(float dt) override;

  void ShowActionMessage(const std::string& message);
  void SetStack(int amount);
  void SetPushChips(int amount);
  void SetChips(const std::string& message, int amount, bool updateChips);
  void CreatePlayerChip(int chipIndex, int locationIndex, int chipNum);
  void PushChips(int amount);
  void DestroyPushChips();
  // The fold button: the raise control goes home, then the table folds her
  // hand unless folding is locked or nothing is owed.
  void FoldHand();
  // Her cards go to the middle (the table's answer to her fold).
  void TossCards();
  void TossCard1(int cardIndex, bool async);
  void TossCard2(int cardIndex, bool async);
  void ShowFoldButton();
  void FadeFoldButton();
  void DisableFold();
  void ShowRaiseButton();
  void FadeRaiseButton();
  void DisableRaise();
  void AnimateRaiseHelp();
  void FadeActionTextImmediately();

  // What the hero owes now (capped at her stack), from the table's state.
  int owed() const;
  // The text of an amount as the action message shows it.
  static std::string ActionText(const std::string& message, int amount);
  bool raiseHelpShowing() const;

 private:
  void fade(StepGroup& group, SceneObject* target, float from, float to, float seconds);
  StepGroup foldFades_, raiseFades_;
};

}  // namespace lumi
