/*
 * Plays a local store through whole sessions: start, confirmation dialog, payment wait, delivery
 * to the listener and consumption. The fixture's start() replaces the store object but leaves the
 * ledger file alone, so a second start() behaves like a relaunch of the app. Dialog buttons are
 * pressed through PointerInput at their screen positions, and answers are read from StoreLog after
 * frames have run. The last test needs no store and hands raw bytes to the ledger parser.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DataFolder.h"
#include "platform/Keys.h"
#include "platform/PointerInput.h"
#include "platform/Purchases.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

constexpr SceneId CASHIER{"Cashier"};

// The chip packs: the game's id, the classic and the tournament edition's store id.
const char* const PACKS[][3] = {{"15m_chips", "poker.chips.15m", "offline.poker.15m"},
                                {"5m_chips", "poker.chips.5m", "offline.poker.5m"},
                                {"1.5m_chips", "poker.chips.1.5m", "offline.poker.1_5m"},
                                {"500k_chips", "poker.chips.500k", "offline.poker.500k"},
                                {"150k_chips", "poker.chips.150k", "offline.poker.150k"},
                                {"15k_chips", "poker.chips.15k2", "offline.poker.15k"}};

// Builds the catalogue for one edition. The game's ids are the same in both, so tests ask for
// "15k_chips" either way and only the store id in the log differs.
std::vector<Purchases::Product> chipPacks(bool classic) {
  std::vector<Purchases::Product> products;
  for (const auto& pack : PACKS) {
    Purchases::Product p;
    p.id = pack[0];
    const std::string storeId = classic ? pack[1] : pack[2];
    // Both stores get the same id, and no other store is listed; a run under a third store name
    // therefore finds no products.
    p.storeIds = {{"GooglePlay", storeId}, {"AppleAppStore", storeId}};
    // The dialog shows this title as the product's name.
    if (p.id == "1.5m_chips") p.title = "1,500,000 chips";
    products.push_back(p);
  }
  return products;
}

struct StoreLog : Purchases::Listener {
  std::vector<std::string> lines;
  std::vector<Purchases::Purchase> delivered;
  // Decides what becomes of a delivered purchase: Complete consumes it, while Pending leaves it in
  // Unconsumed() to be delivered again at the next start.
  Purchases::Result answer = Purchases::Result::Complete;
  void OnInitialized() override { lines.push_back("initialized"); }
  void OnInitializeFailed(const std::string& error) override { lines.push_back("initialize failed: " + error); }
  Purchases::Result ProcessPurchase(const Purchases::Purchase& p) override {
    lines.push_back("process " + p.productId + " " + p.storeId);
    delivered.push_back(p);
    return answer;
  }
  void OnPurchaseFailed(const std::string& productId, Purchases::Failure failure) override {
    lines.push_back("failed " + productId + ": " + Purchases::FailureName(failure));
  }
  // Empties the log as it returns it, so each expectation covers just the callbacks since the
  // previous take(). The delivered list is not cleared and keeps growing through a test.
  std::vector<std::string> take() { return std::exchange(lines, {}); }
};

class PurchasesTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Settings::Reset();
    PointerInput::Main().Reset();
    PointerInput::Main().SetScreen(720, 1280, 1);
    TextFocus::Reset();
  }
  // Scenes are reset before the store is released, so a dialog left open by a failed test goes
  // while its store still exists.
  void TearDown() override {
    Scenes::Reset();
    store.reset();
    TextFocus::Reset();
    Settings::Reset();
    WorldTest::TearDown();
  }
  // Adding 0.5 before the cast rounds to the nearest whole frame: 0.9 s gives 54 frames and 0.1 s
  // gives 6, together the 60 of a full second.
  void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f), 1.0f / 60); }
  // A start of the app: a new store, initialised with the packs.
  void start(bool classic = true) {
    // The log is not cleared here, so the outcome of the initialisation is in it when start()
    // returns; a test that does not want it calls take() first.
    Scenes::Reset();
    store = std::make_shared<LocalPurchases>();
    store->Initialize(chipPacks(classic), &log);
    seconds(LocalPurchases::INITIALIZE_SECONDS);
  }
  // Takes a path below the dialog and gives null when no dialog is open.
  SceneObject* find(const std::string& path) { return Scenes::Find(std::string(LocalPurchases::PANEL) + "/Dialog/" + path); }
  // False means the control is missing or inactive and nothing was pressed. True says just that
  // the press and release were sent, so the effect must be checked separately.
  bool tap(const std::string& path) {
    SceneObject* o = find(path);
    if (o == nullptr || !o->ActiveInHierarchy()) return false;
    const Vec2 at = PointerInput::Main().ScreenPositionOf(o);
    PointerInput::Main().Press(at);
    PointerInput::Main().Release(at);
    return true;
  }
  // The "(none)" result stands for a missing object; one that is found must carry a TextLabel.
  std::string text(const std::string& path) {
    SceneObject* o = find(path);
    return o != nullptr ? o->Get<TextLabel>()->text : "(none)";
  }

  // The store is given this object's address and calls it during later frames, so it is declared
  // before the store and is destroyed after it.
  StoreLog log;
  std::shared_ptr<LocalPurchases> store;
};

TEST_F(PurchasesTest, ABoughtPackIsPaidDeliveredAndConsumed) {
  store = std::make_shared<LocalPurchases>();
  store->Initialize(chipPacks(true), &log);
  EXPECT_EQ(store->PriceOf("1.5m_chips"), "") << "no price before the store is ready";
  store->InitiatePurchase("1.5m_chips");  // too early: the store is still starting
  frames(1);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"failed 1.5m_chips: PurchasingUnavailable"}));
  seconds(LocalPurchases::INITIALIZE_SECONDS);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"initialized"}));

  store->InitiatePurchase("1.5m_chips");
  EXPECT_EQ(text("Title"), "Confirm purchase");
  EXPECT_EQ(text("Product"), "1,500,000 chips");
  // With no store set, the dialog names GooglePlay.
  EXPECT_EQ(text("Store"), "poker.chips.1.5m (GooglePlay)");
  EXPECT_EQ(text("Note"), "Price $19.99. Test purchase: nothing is charged.");
  // Every pack has the price its store lists; a product it does not sell has none.
  EXPECT_EQ(store->PriceOf("15k_chips"), "$0.99");
  EXPECT_EQ(store->PriceOf("15m_chips"), "$99.99");
  EXPECT_EQ(store->PriceOf("no_such_pack"), "");
  // Another scene is loaded while the dialog is open; the tap on Buy that follows works only if
  // the dialog outlives the change of scene.
  Scenes::Register(CASHIER, [] { Scenes::CreateRoot("Cashier"); });
  Scenes::LoadNow(CASHIER);
  ASSERT_TRUE(tap("Buy"));
  EXPECT_EQ(text("Processing"), "Processing\u2026");
  EXPECT_TRUE(find("Processing")->ActiveInHierarchy());
  EXPECT_FALSE(tap("Cancel"));  // paid for: no way back
  // The dialog still takes Escape, hence true, but no longer cancels: the log stays free of a
  // UserCancelled line.
  EXPECT_TRUE(KeyInput::Press(Key::Escape));
  // Payment takes a second: after 54 frames nothing has reached the listener, and within 6 more
  // the purchase is delivered.
  seconds(0.9f);
  EXPECT_TRUE(log.lines.empty());
  seconds(0.1f);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"process 1.5m_chips poker.chips.1.5m"}));
  EXPECT_EQ(log.delivered.at(0).transactionId.substr(0, 6), "local-");
  // The listener answered Complete, so nothing is left to deliver at a later start.
  EXPECT_TRUE(store->Unconsumed().empty());
  frames(1);
  EXPECT_EQ(Scenes::FindRoot(LocalPurchases::PANEL), nullptr);
  EXPECT_FALSE(TextFocus::Active());

  // The tournament edition's packs, sold as the App Store's.
  Settings::Override(LocalPurchases::STORE, "AppleAppStore");
  start(false);
  log.take();
  store->InitiatePurchase("15k_chips");
  ASSERT_TRUE(tap("Buy"));
  seconds(1);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"process 15k_chips offline.poker.15k"}));
  // The dialog has closed after delivery, so the lookup finds no label.
  EXPECT_EQ(text("Product"), "(none)");
}

TEST_F(PurchasesTest, CancelledDeclinedAndRefusedPurchasesChargeNothing) {
  start();
  log.take();
  store->InitiatePurchase("5m_chips");
  // Refused while the first dialog stays open, so its line comes before the cancellation of
  // 5m_chips, which is logged when Cancel is tapped.
  store->InitiatePurchase("15m_chips");  // one at a time
  ASSERT_TRUE(tap("Cancel"));
  store->InitiatePurchase("500k_chips");
  // Before Buy is tapped, Escape cancels just as the button does.
  EXPECT_TRUE(KeyInput::Press(Key::Escape));
  store->InitiatePurchase("1m_chips");
  frames(1);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"failed 15m_chips: ExistingPurchasePending", "failed 5m_chips: UserCancelled",
                                                 "failed 500k_chips: UserCancelled", "failed 1m_chips: ProductUnavailable"}));
  // Set after the store has started and still obeyed, so the setting is looked up at the purchase.
  // The dialog opens as usual and the decline comes after Buy.
  Settings::Override(LocalPurchases::FORCE_FAILURE, "purchase");
  store->InitiatePurchase("150k_chips");
  ASSERT_TRUE(tap("Buy"));
  seconds(1);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"failed 150k_chips: PaymentDeclined"}));
  EXPECT_TRUE(log.delivered.empty());
  EXPECT_TRUE(store->Unconsumed().empty());

  // A store that never starts keeps refusing.
  Settings::Override(LocalPurchases::FORCE_FAILURE, "initialize");
  start();
  store->InitiatePurchase("150k_chips");
  frames(1);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"initialize failed: PurchasingUnavailable", "failed 150k_chips: PurchasingUnavailable"}));
  EXPECT_FALSE(store->IsInitialized());
  // Nothing the store lists: it does not start either.
  Settings::Reset();
  // The packs carry ids for GooglePlay and AppleAppStore alone. The reset above also lifts the
  // forced failure, so the error comes from the empty product list.
  Settings::Override(LocalPurchases::STORE, "AmazonAppStore");
  start();
  EXPECT_EQ(log.take(), (std::vector<std::string>{"initialize failed: NoProductsAvailable"}));
}

TEST_F(PurchasesTest, APurchaseNotConsumedWhenTheAppClosedIsDeliveredAtTheNextStart) {
  start();
  log.answer = Purchases::Result::Pending;  // the app goes before it credits the chips
  store->InitiatePurchase("15m_chips");
  ASSERT_TRUE(tap("Buy"));
  seconds(1);
  ASSERT_EQ(store->Unconsumed().size(), 1u);
  const std::string transaction = store->Unconsumed()[0].transactionId;
  // The refusal is for a purchase already paid but not consumed; no dialog is open at this point.
  store->InitiatePurchase("15m_chips");  // not again until consumed
  frames(1);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"initialized", "process 15m_chips poker.chips.15m",
                                                 "failed 15m_chips: ExistingPurchasePending"}));

  log.answer = Purchases::Result::Complete;
  // The new store finds the unconsumed purchase and delivers it after OnInitialized, without a
  // dialog. It keeps its transaction id, by which a game can tell a repeated delivery from a new
  // purchase.
  start();
  EXPECT_EQ(log.take(), (std::vector<std::string>{"initialized", "process 15m_chips poker.chips.15m"}));
  EXPECT_EQ(log.delivered.back().transactionId, transaction);
  EXPECT_TRUE(store->Unconsumed().empty());
  // Consumed during the previous start, so it is not delivered a third time.
  start();
  EXPECT_EQ(log.take(), (std::vector<std::string>{"initialized"}));

  // A pending purchase consumed later, while the app runs.
  log.answer = Purchases::Result::Pending;
  store->InitiatePurchase("15k_chips");
  ASSERT_TRUE(tap("Buy"));
  seconds(1);
  // Consumes by transaction id, with no need for a restart or another ProcessPurchase call.
  store->ConfirmPendingPurchase(log.delivered.back().transactionId);
  EXPECT_TRUE(store->Unconsumed().empty());
}

TEST_F(PurchasesTest, ADamagedLedgerIsSetAsideRatherThanOverwritten) {
  // An ofstream does not create missing folders, so the data folder must exist before the ledger
  // is written.
  std::filesystem::create_directories(DataFolder::Path());
  // The length is given because the text holds zero bytes; without it the string would end after
  // the first byte. Five bytes and the seven letters make 12.
  std::ofstream(LocalPurchases::LedgerPath(), std::ios::binary) << std::string("\x01\x00\x00\x00\x05garbage", 12);
  test::LogCapture capture;
  start();
  EXPECT_TRUE(capture.contains("purchase ledger is damaged"));
  int asides = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DataFolder::Path())) {
    // rfind with position 0 can match only at the start of the name, so this counts files that
    // begin with the ledger's name and ".damaged-".
    asides += entry.path().filename().string().rfind(std::string(LocalPurchases::LEDGER) + ".damaged-", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(asides, 1);
  // A set-aside ledger does not stop the store: a new purchase still goes through to delivery.
  store->InitiatePurchase("5m_chips");
  ASSERT_TRUE(tap("Buy"));
  seconds(1);
  EXPECT_EQ(log.delivered.size(), 1u);
}

TEST(PurchaseLedger, DamagedLedgersAreRefusedWithoutReadingPastTheirBytes) {
  using B = std::vector<uint8_t>;
  // A sound ledger of 25 bytes: version 1, a four-byte count of 1, three one-letter texts with
  // three bytes before each, and an eight-byte time of 9. Numbers have their highest byte first.
  // The damaged cases below are measured against it.
  const B one = {1, 0, 0, 0, 1, 0, 0, 1, 't', 0, 0, 1, 'p', 0, 0, 1, 's', 0, 0, 0, 0, 0, 0, 0, 9};
  ASSERT_EQ(LocalPurchases::ParseLedger(one).size(), 1u);
  EXPECT_EQ(LocalPurchases::ParseLedger(one)[0].localTicks, 9);
  B trailing = one;
  trailing.push_back(0);
  const B damaged[] = {
      {1, 0x7F, 0xFF, 0xFF, 0xFF},       // a count of 2^31 - 1 in five bytes
      {1, 0xFF, 0xFF, 0xFF, 0xFF},       // negative
      B(one.begin(), one.end() - 1),     // the time cut short
      trailing,                          // a byte after the last record
      {2, 0, 0, 0, 0},                   // a version we do not know
      {},
  };
  for (const B& bytes : damaged) {
    // Every kind of damage ends in the same exception type, the empty input included. The byte
    // count in the message tells the cut record (24) from the one with a byte too many (26); three
    // cases share a length of 5.
    EXPECT_THROW(LocalPurchases::ParseLedger(bytes), std::out_of_range) << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace lumi
