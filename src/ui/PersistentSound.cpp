/*
 * Plays the interface's click and screen-opening sounds through static calls that stay silent
 * until a player object has registered itself. The player is kept in the session's state: Awake
 * fills the slot, the destructor empties it, and the calls look there before they play.
 */
#include "ui/PersistentSound.h"

#include "animation/CustomAnimation.h"
#include "platform/Audio.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Session.h"

namespace lumi {

namespace {
struct PersistentSoundState {
  PersistentSound* singleton = nullptr;
};

PersistentSoundState& persistentSoundStateOf() { return Session::Current().state<PersistentSoundState>(); }
}  // namespace

PersistentSound*& PersistentSound::singleton() { return persistentSoundStateOf().singleton; }

PersistentSound::~PersistentSound() {
  // A duplicate that Awake turned away must not clear the slot of the player still in use.
  if (singleton() == this) singleton() = nullptr;
}

void PersistentSound::Awake() {
  // The first player to awake keeps the slot; a later one switches its own object off.
  if (singleton() != nullptr && singleton() != this) {
    object()->SetActive(false);
    return;
  }
  singleton() = this;
}

void PersistentSound::play(float depth) {
  if (singleton() == nullptr || Prefs::Current().GetInt("prefs_sound", 0) == 1) return;
  Audio::Current().Play(CLICK, depth);
}

// The release sounds a little further away, so a tap reads as two clicks.
void PersistentSound::ClickPress() { play(-7); }
void PersistentSound::ClickRelease() { play(-3); }

void PersistentSound::OpenScene() {
  if (singleton() == nullptr) return;
  FrameLoop::Main().Invoke(singleton()->object(), OPEN_SCENE_DELAY, [] {
    const TableSoundPlayer* table = Session::Current().service<TableSoundPlayer>();
    // The player may have gone during the delay, so the slot is looked at again.
    if (singleton() == nullptr || (table != nullptr && table->Muted())) return;
    Audio::Current().Play(OPEN_SCENE, -5);
  });
}

}  // namespace lumi
