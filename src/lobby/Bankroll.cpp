#include "lobby/Bankroll.h"

#include <charconv>
#include <optional>

#include "animation/CustomAnimator.h"
#include "engine/BankrollHistory.h"
#include "engine/AppConfig.h"
#include "league/Networking.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/ProcessState.h"
#include "ui/Iris.h"
#include "ui/SceneStack.h"
#include "util/Log.h"

namespace lumi {

Bankroll* Bankroll::singleton = nullptr;
bool Bankroll::bankrollUpdated = true;
int64_t Bankroll::chipsToAnimate = 0;
std::function<void()> Bankroll::countUpFinished;

namespace {

const bool resetRegistered = ProcessState::Register(ProcessState::STATE, [] {
  Bankroll::singleton = nullptr;
  Bankroll::bankrollUpdated = true;
  Bankroll::chipsToAnimate = 0;
  Bankroll::countUpFinished = nullptr;
});

// The whole text as a signed decimal, nothing before or after it.
std::optional<int64_t> parseDecimal(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
  return value;
}

// Writes 0 under the old key and the value as text, in one save.
void store(int64_t value) {
  Prefs& prefs = Prefs::Current();
  prefs.SetInt(Bankroll::LEGACY_KEY, 0);
  prefs.SetString(Bankroll::KEY, std::to_string(value));
  prefs.Save();
}

}  // namespace

int64_t Bankroll::ReturnBankroll() {
  const Prefs& prefs = Prefs::Current();
  const int64_t legacy = prefs.GetInt(LEGACY_KEY, -1);
  int64_t value = -1;
  if (prefs.HasKey(KEY)) {
    // A number stored as an integer (a hand-edited store) counts as written.
    const std::string none = "\x01";
    const std::string text = prefs.GetString(KEY, none);
    if (text == none) {
      value = prefs.GetInt(KEY, -1);
    } else if (const auto parsed = parseDecimal(text)) {
      value = *parsed;
    } else {
      // Only SetBankroll writes this key, so this is damage. Nothing is
      // given away for it: what the old key still holds, never below 0.
      value = std::max<int64_t>(legacy, 0);
      logging::warning("the stored bankroll \"" + text + "\" is not a number; it is reset to " + std::to_string(value));
      store(value);
    }
  }
  if (legacy == -1 && value == -1) {
    value = AppConfig::usingMTT() ? TOURNAMENT_START : CLASSIC_START;
    store(value);
  } else if (legacy < -1000) {
    // An old 32-bit bankroll that overflowed.
    value = 2147483647;
    store(value);
  }
  if (value < legacy) {
    value = legacy;
    store(value);
  }
  return value;
}

void Bankroll::SetBankroll(int64_t chips) {
  Prefs& prefs = Prefs::Current();
  prefs.SetString(KEY, std::to_string(chips));
  prefs.Save();
  bankrollUpdated = true;
  // What she has in all: a buy-in is on the table in the same save that takes it from here.
  BankrollHistory::Record(chips + prefs.GetInt("chips_on_table", 0));
}

void Bankroll::AddChips(int64_t n, bool showAlert) {
  if (showAlert) {
    Iris::reloadSceneOnNextAlertClose = true;
    Iris::ShowMessageWithoutTitle(std::to_string(n) + ADDED_TEXT);
  }
  SetBankroll(ReturnBankroll() + n);
}

void Bankroll::SubtractChips(int64_t n) { SetBankroll(ReturnBankroll() - n); }

int Bankroll::RevenueTier(int64_t chips) {
  switch (chips) {
    case 15000: return 1;
    case 150000: return 5;
    case 500000: return 10;
    case 1500000: return 20;
    case 5000000: return 50;
    case 15000000: return 100;
    default: return 0;
  }
}

std::string Bankroll::LabelText(int64_t chips) { return "Bankroll: " + std::to_string(chips) + " chips"; }

void Bankroll::AnimateBankroll() {
  if (singleton == nullptr || singleton->label == nullptr || singleton->animator == nullptr) return;
  SceneObject* target = singleton->label->object();
  CustomAnimation pulse(target, 0.25f);
  pulse.alpha1 = 1;
  pulse.alpha2 = singleton->label->color.a;
  pulse.scale1 = {2, 2, 1};
  pulse.scale2 = {1, 1, 1};
  pulse.async = true;
  singleton->animator->AddAnimation(std::move(pulse));
}

void Bankroll::SlowAnimateBankroll() {
  if (singleton == nullptr) return;
  if (ReturnBankroll() < chipsToAnimate) {
    AddChips(COUNT_UP_STEP, false);
    singleton->DelayedSlowAnimateBankroll();
  } else if (chipsToAnimate != 0) {
    chipsToAnimate = 0;
    if (countUpFinished) countUpFinished();
  }
}

Bankroll::~Bankroll() {
  if (singleton == this) singleton = nullptr;
}

void Bankroll::Start() {
  singleton = this;
  bankrollUpdated = true;
}

void Bankroll::Update(float /*dt*/) {
  if (!bankrollUpdated || singleton != this) return;
  if (label != nullptr) label->text = LabelText(ReturnBankroll());
  bankrollUpdated = false;
}

void Bankroll::AddIAPChips(int64_t n) {
  AddChips(n, true);
  if (const int tier = RevenueTier(n); tier > 0) Networking::Revenue_IAP(tier);
}

void Bankroll::DelayedSlowAnimateBankroll() {
  // Owned by the label: the chain ends with its scene.
  FrameLoop::Main().Invoke(object(), COUNT_UP_SECONDS, [] { SlowAnimateBankroll(); });
}

void Bankroll::ReloadScene() { SceneStack::ReloadScene(); }

}  // namespace lumi
