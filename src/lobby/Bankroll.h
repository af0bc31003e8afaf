#pragma once
// The bankroll label of the screen that shows one. It only draws what the
// wallet (engine/Wallet.h) holds: money is written there first, and a
// count-up after the dice only shows the climb to a total already stored,
// so closing the screen mid-count changes nothing that is owed.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Wallet.h"
#include "platform/Components.h"

namespace lumi {

class CustomAnimator;

// What the end of a count-up on the label does beyond clearing its target
// (the dice fall out of view): provided to the session by the game above
// the lobby, or by a test; without one nothing more happens.
class CountUpListener {
 public:
  virtual ~CountUpListener() = default;
  virtual void countUpFinished() = 0;
};

class Bankroll : public ComponentOf<Bankroll> {
 public:
  static constexpr const char* KEY = Wallet::KEY;
  static constexpr const char* LEGACY_KEY = Wallet::LEGACY_KEY;
  static constexpr const char* ADDED_TEXT = " chips have been added to your bankroll.";
  static constexpr int64_t CLASSIC_START = Wallet::CLASSIC_START, TOURNAMENT_START = Wallet::TOURNAMENT_START;
  static constexpr int COUNT_UP_STEP = 10;
  static constexpr float COUNT_UP_SECONDS = 0.02f;

  // The label of the current screen; null on screens without one.
  static Bankroll*& singleton();
  // Set to make the label redraw on its next frame (it also redraws after
  // every change of the wallet).
  static bool& bankrollUpdated();
  // Target of the running count-up; 0 when none runs.
  static int64_t& chipsToAnimate();
  // What the running count-up shows, below the stored bankroll.
  static int64_t& chipsShown();

  static int64_t ReturnBankroll();
  // Credits the chips, then the alert that says so (its close reloads the screen).
  static void CreditWithAlert(ChipReason reason, int64_t n);
  static void ShowAddedAlert(int64_t n);
  // Credits a reward and shows it counted up from what the bankroll held
  // before; the count-up's end tells the session's CountUpListener.
  static void CreditCountingUp(ChipReason reason, int64_t n, const Wallet::Alongside& alongside = {});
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
  // A purchased pack in the wallet: its alert, its revenue tier reported.
  static void PackCredited(int64_t n);
  void DelayedSlowAnimateBankroll();
  void ReloadScene();

 private:
  uint64_t drawn_ = 0;
};

}  // namespace lumi
