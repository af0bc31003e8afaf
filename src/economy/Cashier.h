#pragma once
// The cashier, "Cashier": the chip packs of the store, a rewarded ad that
// rolls two dice worth 100 chips a pip, 2,000 chips for rating the app, the
// maker's page, and a panel that does not announce itself. Opening it is
// when the app may ask whether the user loves it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lobby/SceneSwitcher.h"
#include "platform/Components.h"
#include "platform/SceneId.h"

namespace lumi {

class Bonus;
class WaitIndicator;

class Cashier : public ComponentOf<Cashier> {
 public:
  static constexpr SceneId SCENE = SceneSwitcher::CASHIER;
  static constexpr const char* MAKER_PAGE_SETTING = "links.maker_page";
  static constexpr float RELOAD_SECONDS = 1;

  static Cashier*& singleton();
  // True while dice are on screen: the dice ad waits until they are gone.
  static bool& diceOnTheScreen();

  // Kept for the layout's sake; nothing shows it.
  SceneObject* blockAds = nullptr;
  // Dims the dice-ad control while there is no ad or dice are rolling.
  SceneObject* dimAds = nullptr;
  // Shown before the very first roll.
  SceneObject* diceIntro = nullptr;
  // Under each pack's name, the price its store asks, once the store says.
  std::vector<std::pair<std::string, TextLabel*>> priceLabels;

  ~Cashier() override;
  void Start() override;
  void Update(float dt) override;

  void ViewAd();
  void RollTheDice();
  void RateAction();
  void Promo();
  void Reload0();
  // A chip pack's control: the store's purchase, with the spinner up
  // until the store answers.
  void Purchase(const std::string& itemID);
  // Fills the packs' prices the store has said (it may be ready only later).
  void showPrices();

  // A roll paid for by an ad and not yet paid out: set when the ad pays, so
  // a roll cut off by a kill is offered again by the next cashier; cleared
  // in the write that credits the dice.
  static constexpr const char* ROLL_OWED = "DICE_ROLL_OWED";
  // The dice ad paid out: the intro the first time, else the dice.
  static void DiceAdRewarded();
  static void Build();
  static void Register();

  // Up from a pack's press until the store answers.
  WaitIndicator* spinner = nullptr;
  Bonus* bonus = nullptr;
};

// Counts down to the next ad view, then hides.
class AdViewTimer : public ComponentOf<AdViewTimer> {
 public:
  static int& SECONDS_BETWEEN_VIEWS();
  static constexpr const char* KEY = "ad_viewed_time";
  static int SecondsSinceAdViewed();
  static void RecordAdViewed();
  // "59:59", "00:05", "61:00".
  static std::string TimerText(int secondsLeft);

  TextLabel* label = nullptr;
  void Start() override;
  void Update(float dt) override;
};

// The panel of labelled controls that does not announce itself: two
// two-press codes. The arming control, then the first or second bonus
// control, credits 100,000 or 500,000 chips, each once per install; the
// other code's arming control, then a digit, keeps that digit as an
// experiment number nothing reads.
class Bonus : public ComponentOf<Bonus> {
 public:
  static constexpr const char* ARM = "*";
  static constexpr const char* FIRST = "7";
  static constexpr const char* SECOND = "9";
  static constexpr const char* CONFIG_ARM = "#";
  static constexpr int64_t FIRST_CHIPS = 100000, SECOND_CHIPS = 500000;

  int state = 0;
  int configState = 0;
  int experimentNum = 0;

  void buttonPressed(const std::string& s);
};

}  // namespace lumi
