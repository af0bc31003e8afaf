/*
 * Runs the in-app purchase code against a local store and checks which chips reach the player. A
 * fixture gives each test a fresh world, starts the store, presses the buttons of its purchase
 * dialog by screen position and steps time in fixed frames. Credits are watched in two places: a
 * recorder provided through the session, and the bankroll saved in the preferences. The last test
 * also forks a child that is killed in mid-purchase, then starts the store again on the files it
 * left behind.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "economy/IAP.h"
#include "engine/AppConfig.h"
#include "platform/DataFolder.h"
#include "platform/Device.h"
#include "platform/PointerInput.h"
#include "platform/Prefs.h"
#include "platform/Purchases.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"
#include "ui/Iris.h"
#include "ui/WaitIndicator.h"

namespace lumi {
namespace {

constexpr const char* BANKROLL = "BANKROLL_STRING";

// The bankroll is kept as decimal text; a missing key counts as 0, while text that is not a number
// makes stoll throw.
int64_t bankroll() { return std::stoll(Prefs::Current().GetString(BANKROLL, "0")); }

// A bankroll left by an earlier run.
void creditToPrefs(int64_t chips) {
  // Adds to what is there, so crediting 0 keeps the amount and just makes sure the key exists.
  // Without the save, a Prefs object opened later on the same file would not see it.
  Prefs::Current().SetString(BANKROLL, std::to_string(bankroll() + chips));
  Prefs::Current().Save();
}

// A store that kills its own process when it hands a purchase to the game:
// before the game has credited it, or after the credit but before the store
// hears it was consumed.
class KillingStore : public Purchases, public Purchases::Listener {
 public:
  enum class When { BeforeCredit, AfterCredit };
  KillingStore(std::shared_ptr<LocalPurchases> inner, When when) : inner_(std::move(inner)), when_(when) {}
  // Puts itself between store and game: the inner store gets this object as its listener. The
  // game's listener is kept first, so a callback made from inside the inner Initialize already
  // finds it.
  void Initialize(const std::vector<Product>& products, Purchases::Listener* listener) override {
    game_ = listener;
    inner_->Initialize(products, this);
  }
  bool IsInitialized() const override { return inner_->IsInitialized(); }
  void InitiatePurchase(const std::string& productId) override { inner_->InitiatePurchase(productId); }
  void ConfirmPendingPurchase(const std::string& id) override { inner_->ConfirmPendingPurchase(id); }
  std::string PriceOf(const std::string& id) const override { return inner_->PriceOf(id); }
  void OnInitialized() override { game_->OnInitialized(); }
  // SIGKILL cannot be caught, so no destructor or late flush runs and only what is already on disk
  // survives. In both cases the inner store never gets an answer, so the final return is not
  // reached.
  Result ProcessPurchase(const Purchase& p) override {
    if (when_ == When::BeforeCredit) kill(getpid(), SIGKILL);
    game_->ProcessPurchase(p);
    kill(getpid(), SIGKILL);
    return Result::Pending;
  }

 private:
  std::shared_ptr<LocalPurchases> inner_;
  When when_;
  // Not owned; null until Initialize, so no callback may come before that.
  Purchases::Listener* game_ = nullptr;
};

class StoreTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Settings::Reset();
    Settings::Override(LocalPurchases::PROCESSING_SECONDS, "1");
    PointerInput::Main().Reset();
    PointerInput::Main().SetScreen(720, 1280, 1);
    Device::SetApplicationIdentifier(AppConfig::ANDROID_CLASSIC);
    // The store's tests count from an empty bankroll.
    creditToPrefs(0);
    // Holds a reference to the fixture's vector, so a test that clears credits between steps goes
    // on seeing new ones in it.
    struct Recording final : PackCredited {
      std::vector<int64_t>& credits;
      explicit Recording(std::vector<int64_t>& to) : credits(to) {}
      void credited(int64_t chips) override { credits.push_back(chips); }
    };
    Session::Current().provide<PackCredited>(std::make_unique<Recording>(credits));
  }
  void TearDown() override {
    Scenes::Reset();
    Settings::Reset();
    Device::SetApplicationIdentifier(Device::DEFAULT_APPLICATION_IDENTIFIER);
    WorldTest::TearDown();
  }
  // Rounds to whole frames of 1/60 s: 1.1 s gives 66 frames, six more than the one second of
  // processing set in SetUp.
  void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f), 1.0f / 60); }
  // Stands for one start of the game, with a new store object each time. Purchases left unconsumed
  // by an earlier run are handed over during the wait, so credits may already hold entries on
  // return.
  IAP* startStore() {
    Purchases::Use(std::make_shared<LocalPurchases>());
    IAP* iap = IAP::Ensure();
    seconds(LocalPurchases::INITIALIZE_SECONDS + 0.1f);
    return iap;
  }
  // False means the button is missing or hidden and nothing was pressed. True means only that the
  // press was sent; callers run frames before looking at its effect.
  bool tap(const std::string& button) {
    SceneObject* o = Scenes::Find(std::string(LocalPurchases::PANEL) + "/Dialog/" + button);
    if (o == nullptr || !o->ActiveInHierarchy()) return false;
    const Vec2 at = PointerInput::Main().ScreenPositionOf(o);
    PointerInput::Main().Press(at);
    PointerInput::Main().Release(at);
    return true;
  }
  std::string panelText(const std::string& label) {
    SceneObject* o = Scenes::Find(std::string(LocalPurchases::PANEL) + "/Dialog/" + label);
    return o != nullptr ? o->Get<TextLabel>()->text : "(none)";
  }

  std::vector<int64_t> credits;
};

TEST_F(StoreTest, SixPacksWithTheirStoreIdsPerEdition) {
  struct Row {
    const char* id;
    int64_t chips;
    const char* classic;
    const char* tournament;
    int tier;
  };
  // Order matters, as products are compared by index. The ids follow no single pattern: 1.5m has a
  // dot in one edition and an underscore in the other, and the classic 15k id ends in 15k2.
  const std::vector<Row> expected = {
      {"15m_chips", 15000000, "poker.chips.15m", "offline.poker.15m", 100},
      {"5m_chips", 5000000, "poker.chips.5m", "offline.poker.5m", 50},
      {"1.5m_chips", 1500000, "poker.chips.1.5m", "offline.poker.1_5m", 20},
      {"500k_chips", 500000, "poker.chips.500k", "offline.poker.500k", 10},
      {"150k_chips", 150000, "poker.chips.150k", "offline.poker.150k", 5},
      {"15k_chips", 15000, "poker.chips.15k2", "offline.poker.15k", 1},
  };
  for (const bool classic : {true, false}) {
    const auto products = IAP::Products(classic);
    ASSERT_EQ(products.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const Row& row = expected[i];
      SCOPED_TRACE(row.id);
      EXPECT_EQ(products[i].id, row.id);
      EXPECT_EQ(products[i].type, Purchases::ProductType::Consumable);
      const std::string store = classic ? row.classic : row.tournament;
      EXPECT_EQ(products[i].storeIds, (std::map<std::string, std::string>{{"GooglePlay", store}, {"AppleAppStore", store}}));
      ASSERT_NE(IAP::FindPack(row.id), nullptr);
      EXPECT_EQ(IAP::FindPack(row.id)->chips, row.chips);
      EXPECT_EQ(IAP::FindPack(row.id)->tier, row.tier);
    }
  }
}

TEST_F(StoreTest, ABoughtPackIsCreditedOnceUnderTheEditionsStoreIdAndCancelOrDeclineCreditNothing) {
  Device::SetApplicationIdentifier(AppConfig::IOS_MTT);
  Settings::Override(LocalPurchases::STORE, "AppleAppStore");
  IAP* iap = startStore();
  ASSERT_NE(iap->controller, nullptr);
  iap->Purchase("1.5m_chips");
  frames(1);
  EXPECT_EQ(panelText("Store"), "offline.poker.1_5m (AppleAppStore)");
  ASSERT_TRUE(tap("Buy"));
  seconds(1.1f);
  EXPECT_EQ(credits, (std::vector<int64_t>{1500000}));
  EXPECT_TRUE(WaitIndicator::removeAllWaiters());
  // An empty list shows that the store consumed the purchase once the game had credited it.
  EXPECT_TRUE(std::dynamic_pointer_cast<LocalPurchases>(Purchases::Use(nullptr))->Unconsumed().empty());

  struct Case {
    const char* name;
    const char* failure;
    const char* button;
  };
  for (const Case& c : {Case{"cancelled", "none", "Cancel"}, Case{"declined", "purchase", "Buy"}}) {
    SCOPED_TRACE(c.name);
    Scenes::Reset();
    credits.clear();
    Settings::Override(LocalPurchases::FORCE_FAILURE, c.failure);
    iap = startStore();
    iap->Purchase("15k_chips");
    frames(1);
    // The purchase before left this flag true; unless it is cleared, the check below would pass
    // even if a failed purchase never released the waiters.
    WaitIndicator::removeAllWaiters() = false;
    ASSERT_TRUE(tap(c.button));
    seconds(1.1f);
    EXPECT_TRUE(credits.empty());
    EXPECT_TRUE(WaitIndicator::removeAllWaiters());
    EXPECT_EQ(Scenes::FindRoot(LocalPurchases::PANEL), nullptr);
  }
  // Still the one pack bought at the top: neither failed case added to it.
  EXPECT_EQ(bankroll(), 1500000);
}

TEST_F(StoreTest, AStoreNotYetReadySaysSoAndBuysNothing) {
  Settings::Override(LocalPurchases::FORCE_FAILURE, "initialize");
  IAP* iap = startStore();
  // Well past the normal start-up time, so the missing controller is not just a store that is
  // slow.
  seconds(2);
  EXPECT_EQ(iap->controller, nullptr);
  iap->Purchase("500k_chips");
  frames(2);
  EXPECT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, IAP::STILL_LOADING);
  EXPECT_EQ(Scenes::FindRoot(LocalPurchases::PANEL), nullptr);
  EXPECT_TRUE(credits.empty());
}

TEST_F(StoreTest, ACallbackTwiceCreditsOnceAndAnUnknownProductIsLoggedAndCreditsNothing) {
  IAP* iap = startStore();
  Purchases::Purchase p{"GPA.1234-5678", "500k_chips", "poker.chips.500k", 0};
  EXPECT_EQ(iap->ProcessPurchase(p), Purchases::Result::Complete);
  // The same transaction id again: answered Complete as before, but not credited, so the store can
  // stop delivering it.
  EXPECT_EQ(iap->ProcessPurchase(p), Purchases::Result::Complete);
  EXPECT_EQ(credits, (std::vector<int64_t>{500000}));
  // Another transaction of the same pack is a new purchase.
  p.transactionId = "GPA.1234-5679";
  iap->ProcessPurchase(p);
  EXPECT_EQ(credits.size(), 2u);

  test::LogCapture log;
  const Purchases::Purchase unknown{"GPA.9", "99m_chips", "poker.chips.99m", 0};
  EXPECT_EQ(iap->ProcessPurchase(unknown), Purchases::Result::Complete);
  EXPECT_EQ(credits.size(), 2u);
  EXPECT_TRUE(log.contains("unknown product \"99m_chips\""));
  EXPECT_EQ(bankroll(), 1000000);
}

// The game killed while a paid purchase is with it; the next start credits
// it exactly once, and the start after that not again.
TEST_F(StoreTest, APurchasePaidWhileTheGameDiedIsCreditedOnceAtTheNextStart) {
  for (const auto when : {KillingStore::When::BeforeCredit, KillingStore::When::AfterCredit}) {
    const bool before = when == KillingStore::When::BeforeCredit;
    SCOPED_TRACE(before ? "killed before the credit" : "killed after the credit");
    const auto prefsFile = dir->path() / (before ? "prefs-before" : "prefs-after");
    Scenes::Reset();
    // The ledger is shared by both cases, so each starts without purchases from the one before.
    std::filesystem::remove(LocalPurchases::LedgerPath());
    Prefs::Use(std::make_shared<Prefs>(prefsFile));
    creditToPrefs(1000);

    // The child has its own copy of memory; only the files it writes, and how it ended, reach the
    // parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Purchases::Use(std::make_shared<KillingStore>(std::make_shared<LocalPurchases>(), when));
      IAP* iap = IAP::Ensure();
      seconds(1);
      iap->Purchase("150k_chips");
      frames(1);
      tap("Buy");
      seconds(3);
      // Ends the child without returning into the test runner, which would otherwise go on with
      // the tests in two processes.
      _exit(3);  // not killed: the test fails below
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    // What the disk says after the kill.
    Prefs::Use(std::make_shared<Prefs>(prefsFile));
    // The parent's old Prefs object knows nothing of the child's writes, hence the reopened file:
    // 1000 if killed before the credit, 1000 + 150000 = 151000 after it.
    EXPECT_EQ(bankroll(), before ? 1000 : 151000);
    ASSERT_EQ(LocalPurchases().Unconsumed().size(), 1u);

    for (int start = 0; start < 2; ++start) {
      Scenes::Reset();
      credits.clear();
      Prefs::Use(std::make_shared<Prefs>(prefsFile));
      startStore();
      // Only a purchase killed before its credit is credited now, and only at the first start. One
      // killed after it is delivered again, recognised and consumed without a second credit.
      EXPECT_EQ(credits.size(), before && start == 0 ? 1u : 0u) << "start " << start;
      EXPECT_EQ(bankroll(), 151000);
      EXPECT_TRUE(LocalPurchases().Unconsumed().empty());
    }
  }
}

}  // namespace
}  // namespace lumi
