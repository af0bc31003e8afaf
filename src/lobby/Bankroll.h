#pragma once
// The hero's chips between tables: one signed 64-bit count in the preference
// store. There is no copy in memory: every read goes to the store and every
// change is written and saved before the call returns, so a change survives
// the game being killed right after it. The component is the bankroll label
// of the screen that shows one.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Components.h"

namespace lumi {

class CustomAnimator;

class Bankroll : public ComponentOf<Bankroll> {
 public:
  static constexpr const char* KEY = "BANKROLL_STRING";
  // Where earlier versions kept a 32-bit bankroll; 0 for good once read.
  static constexpr const char* LEGACY_KEY = "bankroll";
  static constexpr const char* ADDED_TEXT = " chips have been added to your bankroll.";
  static constexpr int64_t CLASSIC_START = 1000, TOURNAMENT_START = 2000;
  static constexpr int COUNT_UP_STEP = 10;
  static constexpr float COUNT_UP_SECONDS = 0.02f;

  // The label of the current screen; null on screens without one.
  static Bankroll* singleton;
  // Set by every change: the label redraws on its next frame.
  static bool bankrollUpdated;
  // Target of the running count-up; 0 when none runs.
  static int64_t chipsToAnimate;
  // What the end of a count-up does beyond clearing its target (the dice
  // fall out of view); empty where there are no dice.
  static std::function<void()> countUpFinished;

  static int64_t ReturnBankroll();
  static void SetBankroll(int64_t chips);
  static void AddChips(int64_t n, bool showAlert);
  // No lower bound: callers compare the bankroll with the amount first.
  static void SubtractChips(int64_t n);
  static void AnimateBankroll();
  static void SlowAnimateBankroll();
  // The revenue tier of a chip pack, 0 for amounts that are not a pack.
  static int RevenueTier(int64_t chips);
  // "Bankroll: 1000 chips".
  static std::string LabelText(int64_t chips);

  // The label's text and the animator of its pulse.
  TextLabel* label = nullptr;
  CustomAnimator* animator = nullptr;

  ~Bankroll() override;
  void Start() override;
  void Update(float dt) override;
  void AddIAPChips(int64_t n);
  void DelayedSlowAnimateBankroll();
  void ReloadScene();
};

}  // namespace lumi
