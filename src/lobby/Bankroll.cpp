#include "lobby/Bankroll.h"

#include <algorithm>

#include "animation/CustomAnimator.h"
#include "league/Networking.h"
#include "platform/FrameLoop.h"
#include "platform/Session.h"
#include "ui/Iris.h"
#include "ui/SceneStack.h"

namespace lumi {

namespace {
struct BankrollState {
  Bankroll* singleton = nullptr;
  bool bankrollUpdated = true;
  int64_t chipsToAnimate = 0;
  int64_t chipsShown = 0;
};

BankrollState& bankrollState() { return Session::Current().state<BankrollState>(); }
}  // namespace

Bankroll*& Bankroll::singleton() { return bankrollState().singleton; }
bool& Bankroll::bankrollUpdated() { return bankrollState().bankrollUpdated; }
int64_t& Bankroll::chipsToAnimate() { return bankrollState().chipsToAnimate; }
int64_t& Bankroll::chipsShown() { return bankrollState().chipsShown; }

int64_t Bankroll::ReturnBankroll() { return Wallet::Current().bankroll(); }

void Bankroll::ShowAddedAlert(int64_t n) {
  Iris::reloadSceneOnNextAlertClose() = true;
  Iris::ShowMessageWithoutTitle(std::to_string(n) + ADDED_TEXT);
}

void Bankroll::CreditWithAlert(ChipReason reason, int64_t n) {
  Wallet::Current().credit(reason, n);
  ShowAddedAlert(n);
}

void Bankroll::CreditCountingUp(ChipReason reason, int64_t n, const Wallet::Alongside& alongside) {
  const int64_t before = ReturnBankroll();
  Wallet::Current().credit(reason, n, alongside);
  // A count-up still running goes on from where it shows to the new total.
  if (chipsToAnimate() == 0) chipsShown() = before;
  chipsToAnimate() = before + n;
  SlowAnimateBankroll();
}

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
  if (singleton() == nullptr || singleton()->label == nullptr || singleton()->animator == nullptr) return;
  SceneObject* target = singleton()->label->object();
  CustomAnimation pulse(target, 0.25f);
  pulse.alpha1 = 1;
  pulse.alpha2 = singleton()->label->color.a;
  pulse.scale1 = {2, 2, 1};
  pulse.scale2 = {1, 1, 1};
  pulse.async = true;
  singleton()->animator->AddAnimation(std::move(pulse));
}

void Bankroll::SlowAnimateBankroll() {
  // Without a label the count-up stops where it is; the chips are stored
  // already, and the next label shows them all.
  if (singleton() == nullptr) return;
  if (chipsShown() < chipsToAnimate()) {
    chipsShown() += COUNT_UP_STEP;
    bankrollUpdated() = true;
    singleton()->DelayedSlowAnimateBankroll();
  } else if (chipsToAnimate() != 0) {
    chipsToAnimate() = 0;
    bankrollUpdated() = true;
    if (CountUpListener* listener = Session::Current().service<CountUpListener>()) listener->countUpFinished();
  }
}

Bankroll::~Bankroll() {
  if (singleton() == this) singleton() = nullptr;
}

void Bankroll::Start() {
  singleton() = this;
  bankrollUpdated() = true;
  // A count-up cut off with the last screen is over: this label shows the total.
  chipsToAnimate() = 0;
}

void Bankroll::Update(float /*dt*/) {
  if (singleton() != this) return;
  if (!bankrollUpdated() && drawn_ == Wallet::revision()) return;
  const int64_t stored = ReturnBankroll();
  const int64_t shown = chipsToAnimate() != 0 ? std::min(chipsShown(), stored) : stored;
  if (label != nullptr) label->text = LabelText(shown);
  bankrollUpdated() = false;
  drawn_ = Wallet::revision();
}

void Bankroll::PackCredited(int64_t n) {
  ShowAddedAlert(n);
  if (const int tier = RevenueTier(n); tier > 0) Networking::Revenue_IAP(tier);
}

void Bankroll::DelayedSlowAnimateBankroll() {
  // Owned by the label: the chain ends with its scene, and only the
  // drawing stops with it.
  FrameLoop::Main().Invoke(object(), COUNT_UP_SECONDS, [] { SlowAnimateBankroll(); });
}

void Bankroll::ReloadScene() { SceneStack::ReloadScene(); }

}  // namespace lumi
