/*
 * Builds the cashier screen and runs its controls: chip packs bought through the store, dice rolls
 * earned by ads, a rating reward, a link and a row of bonus keys. Build lays out the scene and
 * wires the controls to the components it creates; Start then makes the new Cashier the session's
 * current one, and Update keeps prices and the dimmed ad control up to date. A roll earned by an
 * ad is carried by a saved preference as well as by the screen, so it survives a reload or a
 * restart. The countdown and the bonus keys are separate components that share only the
 * preferences with the rest.
 */
#include "economy/Cashier.h"

#include <cstdio>

#include "economy/Dice.h"
#include "economy/Economy.h"
#include "economy/IAP.h"
#include "engine/Wallet.h"
#include "league/Networking.h"
#include "lobby/AdManager.h"
#include "lobby/Bankroll.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/ReviewPrompt.h"
#include "platform/FrameLoop.h"
#include "platform/Links.h"
#include "platform/Prefs.h"
#include "platform/Purchases.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "platform/Settings.h"
#include "platform/Util.h"
#include "animation/CustomAnimator.h"
#include "ui/Iris.h"
#include "ui/RedCloseBox.h"
#include "ui/SceneStack.h"
#include "ui/WaitIndicator.h"
#include "ui/Widgets.h"
#include "util/Log.h"

namespace lumi {

namespace {
struct CashierState {
  Cashier* singleton = nullptr;
  bool diceOnTheScreen = false;
};

// The state belongs to the current session and not to a global, so a new session starts with no
// cashier and no dice on screen.
CashierState& cashierState() { return Session::Current().state<CashierState>(); }
}  // namespace

Cashier*& Cashier::singleton() { return cashierState().singleton; }
bool& Cashier::diceOnTheScreen() { return cashierState().diceOnTheScreen; }

namespace {
struct AdViewTimerState {
  int SECONDS_BETWEEN_VIEWS = 3600;
};

AdViewTimerState& adViewTimerState() { return Session::Current().state<AdViewTimerState>(); }
}  // namespace

int& AdViewTimer::SECONDS_BETWEEN_VIEWS() { return adViewTimerState().SECONDS_BETWEEN_VIEWS; }

namespace {

struct PackControl {
  const char* productId;
  const char* text;
};
const PackControl PACK_CONTROLS[6] = {{"15k_chips", "15K CHIPS"},   {"150k_chips", "150K CHIPS"}, {"500k_chips", "500K CHIPS"},
                                      {"1.5m_chips", "1.5M CHIPS"}, {"5m_chips", "5M CHIPS"},     {"15m_chips", "15M CHIPS"}};

// Left to right on the screen. Bonus::buttonPressed compares these same strings with ARM, FIRST,
// SECOND and CONFIG_ARM, so a changed label also changes which code the key enters.
const char* const BONUS_KEYS[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};

}  // namespace

// ---- the screen ----

Cashier::~Cashier() {
  // Clears the pointer only if it is still this cashier's; when a newer one has already registered
  // itself, the old one's end must not wipe it out.
  if (singleton() == this) singleton() = nullptr;
}

void Cashier::Start() {
  singleton() = this;
  diceOnTheScreen() = false;
  Economy::Install();
  // A roll the game was stopped in the middle of: thrown from its intro.
  if (Prefs::Current().GetInt(ROLL_OWED, 0) == 1 && diceIntro != nullptr) {
    diceIntro->SetActive(true);
    // Returning here also skips the review prompt, so it does not compete with the intro of a roll
    // that is still owed.
    return;
  }
  ReviewPrompt::CashierOpened();
}

void Cashier::Update(float /*dt*/) {
  if (dimAds != nullptr) dimAds->SetActive(!AdManager::AdExists() || diceOnTheScreen());
  showPrices();
}

void Cashier::showPrices() {
  for (auto& [productId, label] : priceLabels) {
    // An empty label means the price is not known yet. It is asked for again on every update until
    // the store returns some text, and after that the label is left alone.
    if (label != nullptr && label->text.empty()) label->text = Purchases::Current().PriceOf(productId);
  }
}

void Cashier::ViewAd() {
  AdManager::ViewAd(AdManager::AD_FOR_DICE);
  // The scene is rebuilt after the ad is asked for, so the reward cannot count on this object;
  // DiceAdRewarded is static and looks up the current cashier instead.
  SceneStack::ReloadScene();
}

void Cashier::RollTheDice() {
  // ROLL_OWED stays set here. If no AdManager is there to throw the dice, the intro closes but the
  // next cashier offers the roll again.
  if (diceIntro != nullptr) diceIntro->SetActive(false);
  if (AdManager::singleton() != nullptr) AdManager::singleton()->RollTheDice();
}

void Cashier::RateAction() { ReviewPrompt::RateAction(object()); }

void Cashier::Promo() {
  Networking::RegisterDefaultSettings();
  // A page that fails to open is only logged, and the scene reloads either way.
  if (!Links::Open(Settings::Get(MAKER_PAGE_SETTING))) logging::warning("the maker's page could not be opened");
  SceneStack::ReloadScene();
}

void Cashier::Reload0() {
  FrameLoop::Main().Invoke(object(), RELOAD_SECONDS, [] { SceneStack::ReloadScene(); });
}

void Cashier::Purchase(const std::string& itemID) {
  IAP* iap = IAP::singleton();
  if (iap == nullptr) {
    Iris::ShowMessageWithoutTitle(IAP::STILL_LOADING);
    return;
  }
  // The waiter is added before the purchase starts, so an answer that comes back during the call
  // already finds it. Without a controller the request is still passed on, but no spinner goes up.
  if (iap->controller != nullptr && spinner != nullptr) spinner->AddWaiter();
  iap->Purchase(itemID);
}

void Cashier::DiceAdRewarded() {
  // Saved before anything is shown or thrown, so that being stopped at any later point still
  // leaves the mark for Start to find.
  Prefs::Current().SetInt(ROLL_OWED, 1);
  Prefs::Current().Save();
  if (Util::VariableSeenFirstTime("Roll dice")) {
    if (singleton() != nullptr && singleton()->diceIntro != nullptr) {
      singleton()->diceIntro->SetActive(true);
    } else if (AdManager::singleton() != nullptr) {
      // With no cashier open, or one without an intro, even the first roll is thrown straight
      // away.
      AdManager::singleton()->RollTheDice();
    }
  } else if (AdManager::singleton() != nullptr) {
    AdManager::singleton()->RollTheDice();
  }
  AdViewTimer::RecordAdViewed();
}

void Cashier::Build() {
  using namespace widgets;
  using lobbyui::PanelButton;
  SceneObject* canvas = lobbyui::Screen(SCENE.str());
  SceneObject* root = canvas->parent();
  // The callbacks below capture this component as a plain pointer, so it has to live as long as
  // the controls under the canvas.
  auto* cashier = root->Add<Cashier>();

  Label(canvas, "Title", {0.5f, 1}, {0, -70}, {520, 80}, "Cashier", 52, GOLD, true);
  RedCloseBox* close = RedCloseBox::Make(canvas, {1, 1}, {-60, -70});
  // A paid roll waiting behind its intro is thrown rather than left behind.
  lobbyui::OnBack(canvas, [close, cashier] {
    // The intro is created further down, so it is read through the cashier when back is pressed
    // and not captured here.
    if (cashier->diceIntro != nullptr && cashier->diceIntro->activeSelf()) {
      cashier->RollTheDice();
    } else {
      close->Close();
    }
  });
  TextLabel* bankrollText = Label(canvas, "Bankroll", {0.5f, 1}, {0, -138}, {640, 50}, "", 30, WHITE, true);
  auto* bankroll = bankrollText->object()->Add<Bankroll>();
  bankroll->label = bankrollText;
  bankroll->animator = root->AddChild("BankrollAnimator")->Add<CustomAnimator>();

  Label(canvas, "PacksTitle", {0.5f, 1}, {0, -212}, {640, 44}, "Chip Packs", 32, GOLD, true);
  for (int i = 0; i < 6; ++i) {
    const PackControl& pack = PACK_CONTROLS[i];
    // Two columns, three rows, with the integer division giving the row: pack 3 is odd, so x is
    // 170, and 3 / 2 is 1, so y is -296 - 118 = -414.
    const float x = i % 2 == 0 ? -170.0f : 170.0f;
    const float y = -296.0f - 118.0f * static_cast<float>(i / 2);
    SceneObject* button =
        lobbyui::TapButton(canvas, std::string("Pack_") + pack.productId, "buttons/button_check_call", {0.5f, 1}, {x, y},
                           {316, 100}, pack.text, [cashier, id = std::string(pack.productId)] { cashier->Purchase(id); }, 34);
    // The name above, the store's price below it.
    if (auto* rect = button->Find("Label")->Get<RectTransform>()) rect->Stretch(12, 34, 12, 8);
    TextLabel* price = Label(button, "Price", {0.5f, 0}, {0, 24}, {280, 30}, "", 24, WHITE, true);
    cashier->priceLabels.emplace_back(pack.productId, price);
  }
  cashier->showPrices();

  Label(canvas, "FreeTitle", {0.5f, 1}, {0, -676}, {640, 44}, "Free Chips", 32, GOLD, true);
  SceneObject* dice = lobbyui::TapButton(canvas, "DiceAd", "buttons/button_raise", {0.5f, 1}, {0, -764}, {560, 100},
                                         "WATCH AN AD: ROLL THE DICE", [cashier] { cashier->ViewAd(); }, 30);
  SceneObject* dim = Element(dice, "Dim", {0.5f, 0.5f}, {0, 0}, {560, 100});
  auto* cover = dim->Add<Sprite>("buttons/button_raise");
  cover->color = {0, 0, 0, 0.55f};
  // Only a look: a press still asks for the ad.
  cover->raycastTarget = false;
  cashier->dimAds = dim;
  cashier->blockAds = Element(dice, "Block", {0.5f, 0.5f}, {0, 0}, {560, 100});
  cashier->blockAds->SetActive(false);
  TextLabel* timer = Label(canvas, "AdViewTimer", {0.5f, 1}, {0, -834}, {400, 36}, "", 26, {1, 1, 1, 0.8f});
  timer->object()->Add<AdViewTimer>()->label = timer;
  lobbyui::TapButton(canvas, "Rate", "buttons/button_check_call", {0.5f, 1}, {0, -904}, {560, 100},
                     "RATE THE APP: 2000 CHIPS", [cashier] { cashier->RateAction(); }, 30);
  lobbyui::TapButton(canvas, "Promo", "buttons/button_new_hand", {0.5f, 1}, {0, -1024}, {560, 90}, "MORE FROM THE MAKER",
                     [cashier] { cashier->Promo(); }, 28);

  // The keys that do not announce themselves: barely there, bottom edge.
  SceneObject* keys = Element(canvas, "Keys", {0.5f, 0}, {0, 34}, {660, 44});
  // Must be set before the loop, because each key's callback copies the pointer as it stands then.
  cashier->bonus = keys->Add<Bonus>();
  for (int k = 0; k < 12; ++k) {
    // Centres the twelve keys: they run from -302.5 to -302.5 + 55 * 11 = 302.5, and a width of 50
    // leaves gaps of 5.
    SceneObject* key = Element(keys, std::string("Key") + BONUS_KEYS[k], {0.5f, 0.5f}, {-302.5f + 55.0f * k, 0}, {50, 44});
    auto* face = key->Add<Sprite>("");
    face->drawBlank = true;
    face->color = {1, 1, 1, 0.015f};
    TextLabel* text = key->Add<TextLabel>(BONUS_KEYS[k], 22);
    text->color = {1, 1, 1, 0.04f};
    lobbyui::OnTap(key, [bonus = cashier->bonus, s = std::string(BONUS_KEYS[k])] { bonus->buttonPressed(s); });
  }

  // Where the dice are thrown: over everything above.
  SceneObject* area = Element(canvas, "DiceArea", {0.5f, 0.5f}, {0, 60}, {400, 400});
  if (DiceManager* manager = DiceManager::Ensure()) manager->area = Handle(area);

  cashier->diceIntro = lobbyui::Panel(canvas, "DiceIntro", "Roll the Dice",
                                      "Two dice are thrown for you. Every pip they show is worth 100 chips.",
                                      {PanelButton{"ROLL", [cashier] { cashier->RollTheDice(); }, false}});
  // The roll is paid for: the intro leaves only by rolling.
  if (SceneObject* box = cashier->diceIntro->FindDeep("Close")) box->SetActive(false);
  cashier->spinner = WaitIndicator::Make(canvas, {0.5f, 0.5f}, {0, 0}, 120);
}

void Cashier::Register() { Scenes::Register(SCENE, &Cashier::Build); }

// ---- the ad-view timer ----

int AdViewTimer::SecondsSinceAdViewed() { return Util::NowInSeconds() - Prefs::Current().GetInt(KEY, 0); }

void AdViewTimer::RecordAdViewed() {
  Prefs::Current().SetInt(KEY, Util::NowInSeconds());
  Prefs::Current().Save();
}

std::string AdViewTimer::TimerText(int r) {
  char text[32];
  // Minutes are not carried into hours: 3660 seconds give 3660 / 60 = 61 and a remainder of 0, so
  // "61:00".
  std::snprintf(text, sizeof text, "%02d:%02d", r / 60, r % 60);
  return text;
}

void AdViewTimer::Start() { SECONDS_BETWEEN_VIEWS() = 0; }

void AdViewTimer::Update(float /*dt*/) {
  const int r = SECONDS_BETWEEN_VIEWS() - SecondsSinceAdViewed();
  // Zero still shows as "00:00"; only a negative rest hides the timer. With the interval of 0 that
  // Start sets, r is -1 one second after a view.
  if (r < 0) {
    // The timer sits on the label's own object, so this hides the text too. Nothing here shows it
    // again; a rebuilt scene brings a new timer.
    object()->SetActive(false);
    return;
  }
  if (label != nullptr) label->text = TimerText(r);
}

// ---- the bonus keys ----

void Bonus::buttonPressed(const std::string& s) {
  // While this code is armed it takes the next key whatever it is, and a key that is not a digit
  // is dropped. After "#", a "*" therefore does not arm the bonus, while "#" then "5" stores 5.
  if (configState == 1) {
    configState = 0;
    if (s.size() == 1 && s[0] >= '0' && s[0] <= '9') experimentNum = s[0] - '0';
    return;
  }
  if (s == CONFIG_ARM) {
    configState = 1;
    // Arming one code disarms the other, so "*", "#" does not leave a bonus waiting.
    state = 0;
    return;
  }
  if (s == ARM) {
    state = 1;
    return;
  }
  const int armed = state;
  // Cleared before the key is looked at, so one arming is good for one key: "*", "7" asks for the
  // first bonus, but "*", "5", "7" pays nothing. Pressing "*" twice just stays armed.
  state = 0;
  if (armed != 1) return;
  // Each bonus once per install: its first-seen mark goes in the write that pays it.
  const auto payOnce = [](const char* seen, int64_t chips, const char* text) {
    // The default of -1 stands for never paid; any stored value ends the call without a message.
    if (Prefs::Current().GetInt(seen, -1) != -1) return;
    Wallet::Current().credit(ChipReason::Bonus, chips, [seen](Prefs& p) { p.SetInt(seen, 1); });
    Iris::ShowMessageWithoutTitle(text);
  };
  if (s == FIRST) {
    payOnce("bonus chips2", FIRST_CHIPS, "100000 chips have been added to your bankroll");
  } else if (s == SECOND) {
    payOnce("bonus chips3", SECOND_CHIPS, "500000 chips have been added to your bankroll");
  }
}

}  // namespace lumi
