// The wallet and the bankroll label: what a read makes of every stored form,
// that every operation is on disk before it returns, the alert of a credit
// and the count-up.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "engine/AppConfig.h"
#include "engine/BankrollHistory.h"
#include "engine/Wallet.h"
#include "lobby/Bankroll.h"
#include "platform/DataFolder.h"
#include "platform/Device.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "support/TestSupport.h"
#include "ui/Iris.h"
#include "ui/SceneStack.h"

namespace lumi {
namespace {

constexpr SceneId SCREEN{"Screen"};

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

// Each operation of the wallet on disk before it returns, with its reason,
// and the chips on the table and the marks that go with a payment in the
// same write.
TEST_F(BankrollTest, EveryWalletOperationIsOnDiskWithItsMarkBeforeItReturns) {
  const auto file = dir->path() / "prefs";
  Prefs::Use(std::make_shared<Prefs>(file));
  Wallet& wallet = Wallet::Current();
  struct Disk {
    std::string bankroll;
    int onTable, mark;
    bool operator==(const Disk&) const = default;
  };
  const auto disk = [&] {
    Prefs d(file);
    return Disk{d.GetString(Bankroll::KEY, "absent"), d.GetInt(Wallet::CHIPS_ON_TABLE, -1), d.GetInt("MARK", 0)};
  };
  const auto mark = [](int n) { return [n](Prefs& p) { p.SetInt("MARK", n); }; };
  EXPECT_EQ(wallet.bankroll(), 1000);
  EXPECT_EQ(disk(), (Disk{"1000", -1, 0}));

  wallet.credit(ChipReason::Dice, 600, mark(1));
  EXPECT_EQ(disk(), (Disk{"1600", -1, 1}));
  EXPECT_EQ(Wallet::lastMove().reason, ChipReason::Dice);
  EXPECT_EQ(Wallet::lastMove().bankrollAfter, 1600);
  EXPECT_FALSE(wallet.debit(ChipReason::TournamentFee, 1601, mark(2))) << "short: nothing taken, nothing marked";
  EXPECT_EQ(disk(), (Disk{"1600", -1, 1}));
  EXPECT_TRUE(wallet.debit(ChipReason::TournamentFee, 600, mark(3)));
  EXPECT_EQ(disk(), (Disk{"1000", -1, 3}));
  EXPECT_EQ(Wallet::lastMove().chips, -600);

  // Table 2 takes 1000: bankroll and table in one write; table 3's 5000 is refused.
  EXPECT_FALSE(wallet.buyIn(3));
  EXPECT_FALSE(wallet.buyIn(0)) << "grandma's table takes no chips";
  EXPECT_TRUE(wallet.buyIn(2));
  EXPECT_EQ(disk(), (Disk{"0", 1000, 3}));
  wallet.tableChips(1370);
  EXPECT_EQ(disk(), (Disk{"0", 1370, 3}));
  EXPECT_EQ(wallet.cashOut(), 1370);
  EXPECT_EQ(disk(), (Disk{"1370", 0, 3}));
  EXPECT_EQ(wallet.cashOut(), 0) << "nothing is returned twice";
  EXPECT_EQ(disk(), (Disk{"1370", 0, 3}));
  EXPECT_EQ(Wallet::lastMove().reason, ChipReason::CashOut);
  Prefs::Use(prefs);
}

TEST_F(BankrollTest, LeaguePointsReadEveryStoredFormAndAreOnDiskOnceSet) {
  struct Case {
    std::optional<int> legacy;
    std::optional<std::string> text;
    int64_t reads;
  };
  const Case cases[] = {{{}, {}, 0},          {1500, {}, 1500},     {{}, "9000000000", 9000000000},
                        {7000, "5000", 7000}, {{}, "12abc", 0},     {300, "-40", 300},
                        {-5, {}, 0}};
  for (const Case& c : cases) {
    prefs->DeleteAll();
    if (c.legacy) prefs->SetInt(Wallet::LEGACY_LEAGUE_POINTS, *c.legacy);
    if (c.text) prefs->SetString(Wallet::LEAGUE_POINTS, *c.text);
    EXPECT_EQ(Wallet::Current().leaguePoints(), c.reads) << c.text.value_or("-");
  }
  const auto file = dir->path() / "prefs";
  Prefs::Use(std::make_shared<Prefs>(file));
  Wallet::Current().setLeaguePoints(123456789012);
  EXPECT_EQ(Prefs(file).GetString(Wallet::LEAGUE_POINTS), "123456789012");
  Prefs::Use(prefs);
}

// The record of moves says why each credit and debit happened; a line cut
// short by a kill, or one of another kind, is skipped.
TEST_F(BankrollTest, EveryMoveIsRecordedWithItsReason) {
  Wallet& wallet = Wallet::Current();
  wallet.credit(ChipReason::StorePack, 15000);
  clock->Advance(60);
  wallet.buyIn(2);
  wallet.tableChips(1500);  // the table's own changes are not moves
  wallet.cashOut();
  EXPECT_FALSE(wallet.debit(ChipReason::TournamentFee, 1000000));  // refused: not a move
  {
    std::ofstream out(DataFolder::Path() / Wallet::MOVES_FILE, std::ios::app);
    out << "12 dice 600\n12 lottery 5 5\n";
  }
  wallet.credit(ChipReason::Dice, 600);
  std::vector<std::string> moves;
  for (const Wallet::Move& m : Wallet::Moves())
    moves.push_back(std::to_string(m.time - Wallet::Moves()[0].time) + " " + ReasonName(m.reason) + " " +
                    std::to_string(m.chips) + " " + std::to_string(m.bankrollAfter));
  EXPECT_EQ(moves, (std::vector<std::string>{"0 store-pack 15000 16000", "60 buy-in -1000 15000",
                                             "60 cash-out 1500 16500", "60 dice 600 17100"}));
}

// The plot of her chips counts the bankroll with the chips she has at a
// table: a buy-in taken from one and put on the other changes nothing.
TEST_F(BankrollTest, EveryChangeIsRecordedWithTheChipsOnTheTable) {
  Wallet& wallet = Wallet::Current();
  wallet.bankroll();
  wallet.buyIn(2);
  wallet.tableChips(500);
  wallet.cashOut();
  wallet.credit(ChipReason::Ad, 650);
  std::vector<int64_t> chips;
  for (const BankrollHistory::Point& p : BankrollHistory::Read()) chips.push_back(p.chips);
  EXPECT_EQ(chips, (std::vector<int64_t>{1000, 500, 1150}));
}

TEST_F(BankrollTest, ACreditWithAnAlertSaysSoAndReloadsTheScreenWhenClosed) {
  int builds = 0;
  Scenes::Register(SCREEN, [&] {
    ++builds;
    Scenes::CreateRoot("Screen");
  });
  ASSERT_TRUE(Scenes::LoadNow(SCREEN));
  SceneStack::EnsureInitialised();
  Bankroll::CreditWithAlert(ChipReason::Ad, 2000);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 3000);
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, "2000 chips have been added to your bankroll.");
  EXPECT_EQ(Iris::Get().title->text, "");
  Iris::Get().Hide(false);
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

// The reward is stored before the label starts counting; the label climbs
// to it in steps of 10 chips, one step per 0.02 s at most.
TEST_F(BankrollTest, TheCountUpShowsTheClimbToAStoredTotal) {
  Scenes::Register(SCREEN, [] {});
  ASSERT_TRUE(Scenes::LoadNow(SCREEN));
  prefs->SetString(Bankroll::KEY, "5000");
  // No label: the count-up draws nothing, and the chips are stored anyway.
  Bankroll::AnimateBankroll();
  Bankroll::CreditCountingUp(ChipReason::Dice, 300);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 5300);

  SceneObject* root = Scenes::CreateRoot("Label");
  auto* text = root->Add<TextLabel>("");
  auto* label = root->Add<Bankroll>();
  label->label = text;
  frames(1);
  EXPECT_EQ(Bankroll::singleton(), label);
  EXPECT_EQ(text->text, "Bankroll: 5300 chips");

  std::vector<std::string> shown;
  int finished = 0;
  struct Counting final : CountUpListener {
    int& n;
    explicit Counting(int& count) : n(count) {}
    void countUpFinished() override { ++n; }
  };
  Session::Current().provide<CountUpListener>(std::make_unique<Counting>(finished));
  Bankroll::CreditCountingUp(ChipReason::Dice, 700);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 6000);
  for (int i = 0; i < 400 && Bankroll::chipsToAnimate() != 0; ++i) {
    frames(1, 0.01f);
    if (shown.empty() || shown.back() != text->text) shown.push_back(text->text);
    EXPECT_EQ(Bankroll::ReturnBankroll(), 6000);
  }
  frames(1);
  if (shown.back() != text->text) shown.push_back(text->text);
  EXPECT_EQ(Bankroll::chipsToAnimate(), 0);
  EXPECT_EQ(finished, 1);
  ASSERT_EQ(shown.size(), 70u);
  EXPECT_EQ(shown.front(), "Bankroll: 5310 chips");
  EXPECT_EQ(shown.back(), "Bankroll: 6000 chips");
}

}  // namespace
}  // namespace lumi
