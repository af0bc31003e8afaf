#include <string>
#include <vector>

#include "economy/Dice.h"
#include "economy/EconomyFixture.h"
#include "economy/IAP.h"
#include "platform/Keys.h"
#include "platform/Links.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Util.h"
#include "ui/WaitIndicator.h"

namespace lumi {
namespace {

class CashierTest : public test::EconomyTest {
 protected:
  // The dice ad from the cashier's control, watched and closed, and the
  // frame after, which pays.
  void diceAd() {
    ASSERT_TRUE(tap("DiceAd"));
    frames(2);
    ASSERT_EQ(scene(), Cashier::SCENE);
    watchAndClose(true);
    frames(1);
  }
  // The pips the dice rest on, 0 while they roll.
  int pips() {
    SceneObject* a = find("Die1");
    SceneObject* b = find("Die2");
    if (a == nullptr || b == nullptr) return 0;
    const int one = a->Get<Dice>()->side, two = b->Get<Dice>()->side;
    return one != 0 && two != 0 ? one + two : 0;
  }
  struct Roll {
    int pips = 0;
    std::vector<int64_t> stored;    // the bankroll at every change
    std::vector<std::string> shown;  // the label at every change
  };
  // Runs until the dice have fallen and the cashier has reloaded.
  Roll rollToTheEnd() {
    Roll roll;
    roll.stored.push_back(Bankroll::ReturnBankroll());
    roll.shown.push_back(text("Bankroll"));
    for (int i = 0; i < 60 * 30 && (Cashier::diceOnTheScreen() || roll.pips == 0); ++i) {
      if (roll.pips == 0) roll.pips = pips();
      frames(1);
      if (Bankroll::ReturnBankroll() != roll.stored.back()) roll.stored.push_back(Bankroll::ReturnBankroll());
      // A label built with the reloaded screen is blank until its first frame.
      const std::string label = find("Bankroll") != nullptr ? text("Bankroll") : "";
      if (!label.empty() && label != roll.shown.back()) roll.shown.push_back(label);
    }
    return roll;
  }
};

TEST_F(CashierTest, TheScreenOffersThePacksTheDiceTheReviewAndTheMaker) {
  openCashier();
  EXPECT_EQ(text("Title"), "Cashier");
  EXPECT_EQ(text("Bankroll"), "Bankroll: 1000 chips");
  struct Pack {
    std::string id, caption, price;
  };
  const std::vector<Pack> packs = {{"15k_chips", "15K CHIPS", "$0.99"},    {"150k_chips", "150K CHIPS", "$4.99"},
                                   {"500k_chips", "500K CHIPS", "$9.99"},  {"1.5m_chips", "1.5M CHIPS", "$19.99"},
                                   {"5m_chips", "5M CHIPS", "$49.99"},     {"15m_chips", "15M CHIPS", "$99.99"}};
  // Each pack says its store's price once the store is ready.
  seconds(LocalPurchases::INITIALIZE_SECONDS + 0.1f);
  for (const auto& [id, caption, price] : packs) {
    EXPECT_EQ(find("Pack_" + id)->FindDeep("Label")->Get<TextLabel>()->text, caption);
    EXPECT_EQ(find("Pack_" + id)->FindDeep("Price")->Get<TextLabel>()->text, price);
    ASSERT_NE(IAP::FindPack(id), nullptr);
    EXPECT_EQ(Bankroll::RevenueTier(IAP::FindPack(id)->chips), IAP::FindPack(id)->tier) << id;
  }
  EXPECT_EQ(find("DiceAd")->FindDeep("Label")->Get<TextLabel>()->text, "WATCH AN AD: ROLL THE DICE");
  EXPECT_EQ(find("Rate")->FindDeep("Label")->Get<TextLabel>()->text, "RATE THE APP: 2000 CHIPS");
  EXPECT_EQ(find("Promo")->FindDeep("Label")->Get<TextLabel>()->text, "MORE FROM THE MAKER");
  EXPECT_FALSE(shown("DiceIntro"));
  // An ad is loaded: the dice control is bright.
  ASSERT_TRUE(AdManager::AdExists());
  EXPECT_FALSE(shown("Dim"));

  Links::Recorder links;
  ASSERT_TRUE(tap("Promo"));
  frames(2);
  EXPECT_EQ(links.opened(), std::vector<std::string>{Settings::Get(Cashier::MAKER_PAGE_SETTING)});
  EXPECT_EQ(scene(), Cashier::SCENE);
  // The close box goes back to the lobby.
  ASSERT_TRUE(tap("RedCloseBox"));
  frames(2);
  EXPECT_EQ(scene(), Tables::SCENE);
}

TEST_F(CashierTest, DiceAfterAnAdCountTheBankrollUpByThePipsThenFallAway) {
  Dice::Seed(21);
  openCashier();
  diceAd();
  // The first roll ever is explained first.
  ASSERT_TRUE(shown("DiceIntro"));
  EXPECT_EQ(prefs->GetInt(AdViewTimer::KEY), Util::NowInSeconds());
  EXPECT_FALSE(find("DiceIntro")->FindDeep("Close")->activeSelf()) << "a paid roll is not closed away";
  // Esc, the screen's way back, throws the paid roll instead of leaving it.
  ASSERT_TRUE(KeyInput::Press(Key::Escape));
  frames(1);
  EXPECT_EQ(scene(), Cashier::SCENE);
  EXPECT_FALSE(shown("DiceIntro"));
  EXPECT_TRUE(Cashier::diceOnTheScreen());
  EXPECT_TRUE(shown("Dim")) << "no second ad while the dice roll";
  EXPECT_FLOAT_EQ(FrameLoop::Main().timeScale, 1.5f);

  const Roll roll = rollToTheEnd();
  const int pips = roll.pips;
  ASSERT_GE(pips, 2);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 1000 + pips * 100);
  // Stored in one write, then counted up on the label in steps of 10.
  EXPECT_EQ(roll.stored, (std::vector<int64_t>{1000, 1000 + pips * 100}));
  ASSERT_EQ(roll.shown.size(), static_cast<size_t>(pips * 10 + 1));
  for (size_t i = 0; i < roll.shown.size(); ++i)
    EXPECT_EQ(roll.shown[i], "Bankroll: " + std::to_string(1000 + 10 * i) + " chips");
  EXPECT_EQ(Bankroll::chipsToAnimate(), 0);
  EXPECT_EQ(Physics::Main().gravity(), Dice::FALL_GRAVITY);
  EXPECT_FALSE(Cashier::diceOnTheScreen());
  EXPECT_EQ(find("Die1"), nullptr) << "the cashier was reloaded without them";
  frames(2);
  EXPECT_EQ(text("Bankroll"), "Bankroll: " + std::to_string(1000 + pips * 100) + " chips");
  EXPECT_FLOAT_EQ(FrameLoop::Main().timeScale, 1.5f);

  // The next ad throws at once.
  seconds(1);
  ASSERT_TRUE(AdManager::AdExists());
  const int64_t before = Bankroll::ReturnBankroll();
  diceAd();
  EXPECT_FALSE(shown("DiceIntro"));
  ASSERT_NE(find("Die1"), nullptr);
  const Roll again = rollToTheEnd();
  ASSERT_GE(again.pips, 2);
  EXPECT_EQ(Bankroll::ReturnBankroll(), before + again.pips * 100);
}

// Closing the cashier while the label counts up ends the count, not the
// reward: the whole reward is on disk and the lobby shows it.
TEST_F(CashierTest, ClosingTheCashierMidCountUpKeepsTheWholeReward) {
  const auto file = dir->path() / "prefs";
  Prefs::Use(std::make_shared<Prefs>(file));
  Util::VariableSeenFirstTime("Roll dice");  // no intro: the dice are thrown at once
  Dice::Seed(21);
  openCashier();
  diceAd();
  ASSERT_NE(find("Die1"), nullptr);
  int rolled = 0;
  for (int i = 0; i < 60 * 30 && rolled == 0; ++i) {
    rolled = pips();
    frames(1);
  }
  ASSERT_GE(rolled, 2);
  // A few steps into the count.
  frames(3);
  ASSERT_NE(Bankroll::chipsToAnimate(), 0);
  ASSERT_NE(text("Bankroll"), "Bankroll: " + std::to_string(1000 + rolled * 100) + " chips");
  ASSERT_TRUE(tap("RedCloseBox"));
  frames(60);
  ASSERT_EQ(scene(), Tables::SCENE);
  EXPECT_EQ(Prefs(file).GetString(Bankroll::KEY), std::to_string(1000 + rolled * 100));
  EXPECT_EQ(text("Bankroll"), "Bankroll: " + std::to_string(1000 + rolled * 100) + " chips");
  Prefs::Use(prefs);
}

TEST_F(CashierTest, WithoutAnAdTheDiceControlIsDimAndAPressOnlyReloads) {
  Settings::Override(LocalRewardedAds::FILL_PERCENT, "0");
  openCashier();
  seconds(1);
  EXPECT_TRUE(shown("Dim"));
  ASSERT_TRUE(tap("DiceAd"));
  frames(3);
  EXPECT_EQ(scene(), Cashier::SCENE);
  EXPECT_EQ(adPanel(), nullptr);
  seconds(5);
  EXPECT_FALSE(Iris::alertVisible());
  EXPECT_EQ(Bankroll::ReturnBankroll(), 1000);
}

TEST_F(CashierTest, APackBoughtFromTheCashierIsCreditedWithItsAlertAndTheSpinnerGoes) {
  Economy::Install();
  seconds(1);
  openCashier();
  ASSERT_TRUE(tap("Pack_500k_chips"));
  frames(1);
  EXPECT_TRUE(find("WaitIndicator")->Get<WaitIndicator>()->Showing());
  ASSERT_NE(Scenes::FindRoot(LocalPurchases::PANEL), nullptr);
  ASSERT_TRUE(tap(Scenes::FindRoot(LocalPurchases::PANEL)->FindDeep("Buy")));
  seconds(1.5f);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 501000);
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, "500000 chips have been added to your bankroll.");
  EXPECT_FALSE(find("WaitIndicator")->Get<WaitIndicator>()->Showing());
  Iris::PressCloseBox();
  frames(2);
  EXPECT_EQ(text("Bankroll"), "Bankroll: 501000 chips");

  // Cancelled: nothing, and the spinner goes.
  ASSERT_TRUE(tap("Pack_15k_chips"));
  frames(1);
  ASSERT_TRUE(tap(Scenes::FindRoot(LocalPurchases::PANEL)->FindDeep("Cancel")));
  frames(3);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 501000);
  EXPECT_FALSE(find("WaitIndicator")->Get<WaitIndicator>()->Showing());
  EXPECT_FALSE(Iris::alertVisible());
}

// A roll paid for by its ad is owed on disk until the dice are credited:
// left before the dice rest (or stopped by a kill, which finds the same
// file), the next cashier offers the roll again, and it pays once.
TEST_F(CashierTest, ARollLeftBeforeTheDiceRestIsOfferedAgainAndPaidOnce) {
  const auto file = dir->path() / "prefs";
  Prefs::Use(std::make_shared<Prefs>(file));
  Util::VariableSeenFirstTime("Roll dice");  // no intro: the dice are thrown at once
  Dice::Seed(21);
  openCashier();
  diceAd();
  ASSERT_NE(find("Die1"), nullptr);
  EXPECT_EQ(Prefs(file).GetInt(Cashier::ROLL_OWED), 1);
  ASSERT_TRUE(tap("RedCloseBox"));
  frames(2);
  ASSERT_EQ(scene(), Tables::SCENE);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 1000);

  ASSERT_TRUE(tap("Cashier"));
  frames(2);
  ASSERT_TRUE(shown("DiceIntro"));
  ASSERT_TRUE(KeyInput::Press(Key::Escape));  // the intro leaves only by rolling
  frames(1);
  const Roll roll = rollToTheEnd();
  ASSERT_GE(roll.pips, 2);
  EXPECT_EQ(Prefs(file).GetString(Bankroll::KEY), std::to_string(1000 + roll.pips * 100));
  EXPECT_EQ(Prefs(file).GetInt(Cashier::ROLL_OWED), 0);
  // Paid: the next visit offers nothing.
  ASSERT_TRUE(tap("RedCloseBox"));
  frames(2);
  ASSERT_TRUE(tap("Cashier"));
  frames(2);
  EXPECT_FALSE(shown("DiceIntro"));
  EXPECT_EQ(Bankroll::ReturnBankroll(), 1000 + roll.pips * 100);
  Prefs::Use(prefs);
}

TEST_F(CashierTest, RatingPaysTwoThousandChipsOnceAndTheAskingWaitsADay) {
  Links::Recorder links;
  openCashier();
  EXPECT_EQ(prefs->GetInt("INITIAL_TIMESTAMP"), Util::NowInSeconds());
  EXPECT_FALSE(Iris::alertVisible());
  // A day later, after a lobby visit, the cashier asks.
  ASSERT_TRUE(tap("RedCloseBox"));
  frames(2);
  clock->Advance(86401);
  ASSERT_TRUE(tap("Cashier"));
  frames(2);
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, "Do You Love This App?");
  Iris::PressCloseBox();
  frames(2);

  // Three presses: the store page each time, the chips once.
  for (int press = 0; press < 3; ++press) {
    ASSERT_TRUE(tap("Rate"));
    frames(1);
  }
  ASSERT_EQ(links.opened().size(), 3u);
  EXPECT_EQ(prefs->GetInt("REVIEWED"), 1);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 3000);
  seconds(10.5f);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 3000);
  EXPECT_EQ(text("Bankroll"), "Bankroll: 3000 chips");
  // Not again at the lobby.
  ASSERT_TRUE(tap("RedCloseBox"));
  frames(2);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 3000);
  EXPECT_FALSE(Iris::alertVisible());
}

TEST_F(CashierTest, TheUnannouncedKeysGiveEachBonusOnceAndKeepTheExperimentNumber) {
  openCashier();
  Bonus* bonus = find("Keys")->Get<Bonus>();
  struct Step {
    std::vector<std::string> keys;
    int64_t bankroll;
    std::string alert;  // empty: none
  };
  const std::vector<Step> steps = {
      {{"7"}, 1000, ""},                                                 // not armed
      {{"*", "1", "7"}, 1000, ""},                                       // broken by another key
      {{"*", "7"}, 101000, "100000 chips have been added to your bankroll"},
      {{"*", "7"}, 101000, ""},                                          // once per install
      {{"*", "9"}, 601000, "500000 chips have been added to your bankroll"},
      {{"*", "9"}, 601000, ""},
  };
  for (const Step& step : steps) {
    for (const std::string& key : step.keys) ASSERT_TRUE(tap("Key" + key));
    frames(1);
    EXPECT_EQ(Bankroll::ReturnBankroll(), step.bankroll);
    EXPECT_EQ(Iris::alertVisible() ? Iris::Get().message->text : "", step.alert);
    if (Iris::alertVisible()) Iris::PressCloseBox();
    frames(1);
  }
  ASSERT_TRUE(tap("Key#"));
  ASSERT_TRUE(tap("Key4"));
  EXPECT_EQ(bonus->experimentNum, 4);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 601000);
}

TEST_F(CashierTest, TheAdViewTimerReadsMinutesAndSecondsAndHidesOnceRunOut) {
  const std::pair<int, std::string> texts[] = {{3599, "59:59"}, {600, "10:00"}, {65, "01:05"}, {5, "00:05"}, {3660, "61:00"}};
  for (const auto& [r, t] : texts) EXPECT_EQ(AdViewTimer::TimerText(r), t);
  openCashier();
  EXPECT_EQ(AdViewTimer::SECONDS_BETWEEN_VIEWS(), 0);
  AdViewTimer::RecordAdViewed();
  SceneStack::ReloadScene();
  frames(2);
  EXPECT_EQ(text("AdViewTimer"), "00:00");
  clock->Advance(1);
  frames(1);
  EXPECT_FALSE(shown("AdViewTimer"));
}

}  // namespace
}  // namespace lumi
