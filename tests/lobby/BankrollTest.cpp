// The bankroll: what a read makes of every stored form, that every change
// is on disk before the call returns, the alert of a credit and the count-up.
#include <gtest/gtest.h>

#include <optional>

#include "engine/AppConfig.h"
#include "engine/BankrollHistory.h"
#include "lobby/Bankroll.h"
#include "platform/Device.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"
#include "support/TestSupport.h"
#include "ui/Iris.h"
#include "ui/SceneStack.h"

namespace lumi {
namespace {

class BankrollTest : public test::WorldTest {
 protected:
  // Scenes go first, while the world their objects use still stands. The application identifier is
  // static, so the tournament rows would otherwise decide the starting bankroll of later tests.
  void TearDown() override {
    Scenes::Reset();
    Device::SetApplicationIdentifier(AppConfig::ANDROID_CLASSIC);
    WorldTest::TearDown();
  }
};

TEST_F(BankrollTest, ReadsEveryStoredForm) {
  struct Case {
    const char* what;
    // An absent key is not the same as a stored 0: absent on both sides means a fresh install,
    // while 0 here marks a bankroll that has already moved to the text key.
    std::optional<int> legacy;
    std::optional<std::string> text;
    bool tournament;
    int64_t reads;
    // What the store holds afterwards; nullopt: the key is still absent.
    std::optional<int> legacyAfter;
    std::optional<std::string> textAfter;
  };
  // The two negative old values part ways. -1001 is taken as an overflow and becomes 2147483647,
  // moved to the text key. -500 reads as -1 and is left where it was, with no text written. Text
  // that does not parse falls back on the old value if there is one, so 700 survives; otherwise it
  // reads as 0.
  const Case cases[] = {
      {"fresh classic install", {}, {}, false, 1000, 0, "1000"},
      {"fresh tournament install", {}, {}, true, 2000, 0, "2000"},
      {"old 32-bit bankroll", 5000, {}, false, 5000, 0, "5000"},
      {"old bankroll that overflowed", -1001, {}, false, 2147483647, 0, "2147483647"},
      {"old small negative bankroll", -500, {}, false, -1, -500, std::nullopt},
      {"negative after migration", 0, "-40", false, 0, 0, "0"},
      {"64-bit bankroll", 0, "9000000000", false, 9000000000, 0, "9000000000"},
      {"damaged text", 0, "12abc", false, 0, 0, "0"},
      {"damaged text, old value still there", 700, "", false, 700, 0, "700"},
      {"text past 64 bits", 0, "99999999999999999999", false, 0, 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows share one store, so keys written by the row before must go first.
    prefs->DeleteAll();
    Device::SetApplicationIdentifier(c.tournament ? AppConfig::ANDROID_MTT : AppConfig::ANDROID_CLASSIC);
    if (c.legacy) prefs->SetInt(Bankroll::LEGACY_KEY, *c.legacy);
    if (c.text) prefs->SetString(Bankroll::KEY, *c.text);
    EXPECT_EQ(Bankroll::ReturnBankroll(), c.reads);
    EXPECT_EQ(prefs->HasKey(Bankroll::LEGACY_KEY), c.legacyAfter.has_value());
    if (c.legacyAfter) {
      // The default of -7 is expected by no row, so a missing key cannot pass for a match. The
      // question mark below does the same for the text.
      EXPECT_EQ(prefs->GetInt(Bankroll::LEGACY_KEY, -7), *c.legacyAfter);
    }
    EXPECT_EQ(prefs->HasKey(Bankroll::KEY), c.textAfter.has_value());
    if (c.textAfter) {
      EXPECT_EQ(prefs->GetString(Bankroll::KEY, "?"), *c.textAfter);
    }
    // A second read agrees with the first.
    EXPECT_EQ(Bankroll::ReturnBankroll(), c.reads);
  }
}

TEST_F(BankrollTest, ADamagedValueIsLoggedAndANumberStoredAsAnIntegerCounts) {
  test::LogCapture log;
  // A stored 0 says the move to text is done, so the text alone decides.
  prefs->SetInt(Bankroll::LEGACY_KEY, 0);
  prefs->SetString(Bankroll::KEY, "lots");
  EXPECT_EQ(Bankroll::ReturnBankroll(), 0);
  EXPECT_TRUE(log.contains("the stored bankroll \"lots\" is not a number"));
  // The same key may hold an integer instead of text, and the read accepts it as a valid amount.
  prefs->SetInt(Bankroll::KEY, 25000);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 25000);
}

TEST_F(BankrollTest, EveryChangeIsOnDiskBeforeTheCallReturns) {
  const auto file = dir->path() / "prefs";
  Prefs::Use(std::make_shared<Prefs>(file));
  // Opens the file anew at each call, so it sees what was written out and not what the store in
  // use merely holds in memory.
  const auto onDisk = [&] { return Prefs(file).GetString(Bankroll::KEY, "absent"); };
  EXPECT_EQ(Bankroll::ReturnBankroll(), 1000);
  EXPECT_EQ(onDisk(), "1000");
  Bankroll::AddChips(250, false);
  EXPECT_EQ(onDisk(), "1250");
  // 1250 - 2000 leaves -750, stored as it is.
  Bankroll::SubtractChips(2000);
  EXPECT_EQ(onDisk(), "-750");
  // No lower bound on the way down; the next read lifts it to 0.
  EXPECT_EQ(Bankroll::ReturnBankroll(), 0);
  EXPECT_EQ(onDisk(), "0");
  Bankroll::SetBankroll(42);
  EXPECT_EQ(onDisk(), "42");
  // Puts the fixture's own store back, as the replacement is global.
  Prefs::Use(prefs);
}

// The plot of her chips counts the bankroll with the chips she has at a
// table: a buy-in taken from one and put on the other changes nothing.
TEST_F(BankrollTest, EveryChangeIsRecordedWithTheChipsOnTheTable) {
  Bankroll::SetBankroll(1000);
  prefs->SetInt("chips_on_table", 500);
  // The bankroll falls to 500 with 500 on the table, so the sum is still 1000 and no point is
  // added. The later credit gives 500 + 650 with an empty table, hence 1150.
  Bankroll::SubtractChips(500);
  prefs->SetInt("chips_on_table", 0);
  Bankroll::AddChips(650, false);
  std::vector<int64_t> chips;
  for (const BankrollHistory::Point& p : BankrollHistory::Read()) chips.push_back(p.chips);
  EXPECT_EQ(chips, (std::vector<int64_t>{1000, 1150}));
}

TEST_F(BankrollTest, ACreditWithAnAlertSaysSoAndReloadsTheScreenWhenClosed) {
  // Counts how often the scene is built, which is how a reload becomes visible: one for the first
  // load, two after the alert closes.
  int builds = 0;
  Scenes::Register("Screen", [&] {
    ++builds;
    Scenes::CreateRoot("Screen");
  });
  ASSERT_TRUE(Scenes::LoadNow("Screen"));
  SceneStack::EnsureInitialised();
  Bankroll::SetBankroll(100);
  Bankroll::bankrollUpdated = false;
  Bankroll::AddChips(2000, true);
  EXPECT_TRUE(Bankroll::bankrollUpdated);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 2100);
  ASSERT_TRUE(Iris::alertVisible);
  EXPECT_EQ(Iris::Get().message->text, "2000 chips have been added to your bankroll.");
  EXPECT_EQ(Iris::Get().title->text, "");
  Iris::Get().Hide(false);
  // The reload happens in the frame after closing, not within Hide.
  frames(1);
  EXPECT_EQ(builds, 2);
  // The reload was one-shot.
  Iris::ShowMessageWithoutTitle("x");
  Iris::Get().Hide(false);
  frames(1);
  EXPECT_EQ(builds, 2);
}

TEST_F(BankrollTest, PacksReportTheirRevenueTier) {
  // The tier depends on the exact pack size, and an amount that is no pack gives 0.
  const std::pair<int64_t, int> tiers[] = {{15000, 1},    {150000, 5},   {500000, 10}, {1500000, 20},
                                           {5000000, 50}, {15000000, 100}, {1234, 0},   {0, 0}};
  for (const auto& [chips, tier] : tiers) EXPECT_EQ(Bankroll::RevenueTier(chips), tier) << chips;
}

TEST_F(BankrollTest, TheLabelShowsChangesAndTheCountUpStoresEveryStep) {
  Scenes::Register("Screen", [] {});
  ASSERT_TRUE(Scenes::LoadNow("Screen"));
  // No label: neither the pulse nor the count-up does anything.
  Bankroll::AnimateBankroll();
  Bankroll::SetBankroll(5000);
  // This is the amount to arrive at, not the chips to add: 5700 from 5000 is a rise of 700.
  Bankroll::chipsToAnimate = 5700;
  Bankroll::SlowAnimateBankroll();
  EXPECT_EQ(Bankroll::ReturnBankroll(), 5000);

  SceneObject* root = Scenes::CreateRoot("Label");
  auto* text = root->Add<TextLabel>("");
  auto* label = root->Add<Bankroll>();
  label->label = text;
  frames(1);
  EXPECT_EQ(Bankroll::singleton, label);
  EXPECT_EQ(text->text, "Bankroll: 5000 chips");
  Bankroll::SetBankroll(5000);

  std::vector<int64_t> stored;
  int finished = 0;
  Bankroll::countUpFinished = [&] { ++finished; };
  // The first step is taken within this call, which is why the first value recorded below is 5010
  // and not 5000.
  Bankroll::SlowAnimateBankroll();
  // The limit of 400 frames turns a count-up that never ends into a failed check instead of a
  // hang.
  for (int i = 0; i < 400 && Bankroll::chipsToAnimate != 0; ++i) {
    const int64_t now = Bankroll::ReturnBankroll();
    // A step can last several frames, so a value is recorded only when it differs from the one
    // before.
    if (stored.empty() || stored.back() != now) stored.push_back(now);
    frames(1, 0.01f);
  }
  EXPECT_EQ(Bankroll::chipsToAnimate, 0);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 5700);
  EXPECT_EQ(finished, 1);
  // 700 chips in steps of 10 make 70 stored values. The last is seen because chipsToAnimate is
  // cleared only after 5700 has been stored for a pass of the loop.
  ASSERT_EQ(stored.size(), 70u);
  EXPECT_EQ(stored.front(), 5010);
  EXPECT_EQ(stored.back(), 5700);
  EXPECT_EQ(text->text, "Bankroll: 5700 chips");
}

}  // namespace
}  // namespace lumi
