/*
 * Turns sound names into clips and plays them after the delay chosen with them. A queued name goes
 * through SoundsPlayer::Play to PlaySound, which asks the current instance's Resolve for a clip,
 * delay and depth and passes them to play. The current instance, the mute flag and the place in
 * the deal rotation live in session state. Start has to run before a name can play, because it
 * registers that instance.
 */
#include "table/Sounds.h"

#include "animation/CustomAnimator.h"
#include "engine/Bits.h"
#include "engine/Game.h"
#include "platform/Audio.h"
#include "platform/FrameLoop.h"
#include "platform/Session.h"

namespace lumi {

Sounds::State& Sounds::state() { return Session::Current().state<State>(); }

Sounds::~Sounds() { uninstall(); }

void Sounds::Start() {
  Sounds*& singleton = state().singleton;
  // The first instance to start keeps the role; a later one switches its own object off.
  if (singleton != nullptr && singleton != this) {
    object()->SetActive(false);
    return;
  }
  singleton = this;
}

void Sounds::OnDestroy() { uninstall(); }

void Sounds::uninstall() {
  Sounds*& singleton = state().singleton;
  // Both OnDestroy and the destructor come here, so a second call, or one from an instance that
  // never took the role, must leave the registered one alone.
  if (singleton != this) return;
  singleton = nullptr;
}

bool SoundsPlayer::Play(const std::string& name) {
  if (Sounds::singleton() == nullptr) return false;
  Sounds::PlaySound(name);
  // True means that table sounds exist, not that a clip was heard: a muted or unknown name also
  // gets here.
  return true;
}

void Sounds::PlaySound(const std::string& soundName) {
  const State& s = state();
  if (s.noSound || s.singleton == nullptr) return;
  const Choice choice = s.singleton->Resolve(soundName);
  if (!choice.clip.empty()) s.singleton->play(choice);
}

void Sounds::ChipSound(int numChips, CustomAnimator& animator, bool isPlayer) {
  // Muting is tested here when the step is queued and again in PlaySound when it is reached, so
  // muting in between still silences it.
  if (state().noSound) return;
  const char* size = numChips < 3 ? "chip1" : numChips < 6 ? "chip2" : "chip3";
  animator.AddSound(std::string(size) + (isPlayer ? "_player" : "_opponent"));
}

Sounds::Choice Sounds::Resolve(const std::string& name) {
  // Grandma's chips are coins.
  const bool coinsTable = Game::shared().tableNum == 0;
  const std::string& c1 = coinsTable ? coin1 : chip1;
  const std::string& c2 = coinsTable ? coin2 : chip2;
  const std::string& c3 = coinsTable ? coin3 : chip3;
  const std::string& pile = coinsTable ? coins : chips;
  const auto three = [](const std::string& a, const std::string& b, const std::string& c) {
    const double u = Bits::random();
    return u < 0.33 ? a : u < 0.66 ? b : c;
  };
  const auto five = [this] {
    const double u = Bits::random();
    return u < 0.2 ? fold1 : u < 0.4 ? fold2 : u < 0.6 ? fold3 : u < 0.8 ? fold4 : fold5;
  };
  const auto deal = [this] {
    int& lastDealSound = state().lastDealSound;
    // Advances before choosing, so from the initial 0 the order is deal2, deal3, deal1. Hero,
    // opponent and community cards share this one rotation.
    lastDealSound = (lastDealSound + 1) % 3;
    return lastDealSound == 0 ? deal1 : lastDealSound == 1 ? deal2 : deal3;
  };
  if (name == "chip1_player") return {c1, 0.24f, -6};
  if (name == "chip2_player") return {c2, 0.24f, -6};
  if (name == "chip3_player") return {c3, 0.24f, -6};
  if (name == "chip1_opponent") return {c1, 0.23f, 0};
  if (name == "chip2_opponent") return {c2, 0.23f, 0};
  if (name == "chip3_opponent") return {c3, 0.23f, 0};
  if (name == "chips") return {pile, 0.23f, -4};
  if (name == "chip_player") return {three(c1, c2, c3), 0, -5};
  if (name == "check_opponent") return {three(check1, check2, check3), 0, -5};
  if (name == "check_hero") return {three(check1, check2, check3), 0, -7};
  if (name == "fold_hero") return {five(), 0.25f, 0};
  if (name == "fold_opponent") return {five(), 0, 1};
  if (name == "deal_opponent") return {deal(), 0, 0};
  if (name == "deal_community") return {deal(), 0, -3};
  if (name == "deal_hero") return {deal(), 0, -6};
  return {};
}

void Sounds::play(const Choice& choice) {
  // Copied because the routine below runs later, when the referenced choice may no longer exist.
  const std::string clip = choice.clip;
  const float depth = choice.depth;
  // Each clip plays from a delayed routine of its own, so sounds overlap freely.
  FrameLoop::Main().Invoke(object(), choice.delay, [clip, depth] { Audio::Current().Play(clip, depth); });
}

}  // namespace lumi
