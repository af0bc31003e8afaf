#pragma once
// The short table sounds: chips, dealing, checks and folds. Table code never
// plays a sound itself: it queues a sound step on an animator, and the step
// hands its name to PlaySound when the queue reaches it. A name stands for a
// family of clips; the player picks one, waits a fixed moment and plays it at
// a depth of the scene that sets its loudness.
#include <string>

#include "animation/CustomAnimation.h"
#include "platform/SceneObject.h"

namespace lumi {

class CustomAnimator;

class Sounds : public ComponentOf<Sounds> {
 public:
  struct State {
    Sounds* singleton = nullptr;
    // Index of the last deal clip played.
    int lastDealSound = 0;
    // All table sounds off ("prefs_sound" 1, fast-forward).
    bool noSound = false;
  };
  // The session's table sounds.
  static State& state();
  static Sounds* singleton() { return state().singleton; }

  // The clips (names under "sounds/").
  std::string chip1 = "chip1", chip2 = "chip2", chip3 = "chip3", chips = "chips";
  std::string coin1 = "coin1", coin2 = "coin2", coin3 = "coin3", coins = "coins";
  std::string deal1 = "deal1", deal2 = "deal2", deal3 = "deal3";
  std::string check1 = "check1", check2 = "check2", check3 = "check3";
  std::string fold1 = "fold1", fold2 = "fold2", fold3 = "fold3", fold4 = "fold4", fold5 = "fold5";

  Sounds() = default;
  Sounds(const Sounds&) = default;
  ~Sounds() override;

  void Start() override;
  void OnDestroy() override;

  static void PlaySound(const std::string& soundName);
  // Queues the chip sound for a group of chips: "chip1" for fewer than 3,
  // "chip2" for 3 to 5, "chip3" for more, then "_player" or "_opponent".
  static void ChipSound(int numChips, CustomAnimator& animator, bool isPlayer);

  // A clip chosen for a name: which clip, after how long, at what depth.
  struct Choice {
    std::string clip;
    float delay = 0;
    float depth = 0;
  };
  // Empty clip for a name that plays nothing. Draws from Bits for the
  // families that vary, and turns the deal clips.
  Choice Resolve(const std::string& soundName);

 private:
  void play(const Choice& choice);
  void uninstall();
};

// The player the app provides to the session: sound steps go to the table's
// sounds while a table has them.
class SoundsPlayer : public TableSoundPlayer {
 public:
  bool Play(const std::string& name) override;
  bool Muted() const override { return Sounds::state().noSound; }
};

}  // namespace lumi
