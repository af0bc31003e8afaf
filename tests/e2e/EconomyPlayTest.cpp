// The chip economy played through the game's own screens and controls, as
// the app runs them: the start-up steps, the first scene, the lobby, the
// cashier, a dice ad watched to the end, the dice counting the bankroll up
// by their pips, a chip pack bought from the local store, and a table.
#include <string>

#include "economy/Dice.h"
#include "economy/EconomyFixture.h"
#include "platform/Startup.h"

namespace lumi {
namespace {

class EconomyPlay : public test::EconomyTest {};

TEST_F(EconomyPlay, LobbyCashierDiceAfterAnAdStorePurchaseTable) {
  Dice::Seed(2026);
  Startup::Reset();
  Startup::Run();
  ASSERT_TRUE(Scenes::LoadNow(GameStartup::SCENE));
  seconds(2);
  ASSERT_EQ(scene(), Tables::SCENE);
  EXPECT_EQ(text("Bankroll"), "Bankroll: 1000 chips");

  ASSERT_TRUE(tap("Cashier"));
  frames(2);
  ASSERT_EQ(scene(), Cashier::SCENE);
  ASSERT_FALSE(shown("Dim")) << "an ad is loaded";
  ASSERT_TRUE(tap("DiceAd"));
  frames(2);
  watchAndClose(true);
  frames(1);
  ASSERT_TRUE(tap(find("DiceIntro")->FindDeep("Button0")));
  int pips = 0;
  for (int i = 0; i < 60 * 30 && (pips == 0 || Cashier::diceOnTheScreen()); ++i) {
    if (SceneObject* a = find("Die1"); a != nullptr && pips == 0) {
      const int x = a->Get<Dice>()->side, y = find("Die2")->Get<Dice>()->side;
      if (x != 0 && y != 0) pips = x + y;
    }
    frames(1);
  }
  ASSERT_GE(pips, 2);
  ASSERT_LE(pips, 12);
  frames(2);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 1000 + pips * 100);
  EXPECT_EQ(text("Bankroll"), "Bankroll: " + std::to_string(1000 + pips * 100) + " chips");

  ASSERT_TRUE(tap("Pack_15k_chips"));
  frames(1);
  ASSERT_TRUE(tap(Scenes::FindRoot(LocalPurchases::PANEL)->FindDeep("Buy")));
  seconds(1.5f);
  const int64_t afterPurchase = 1000 + pips * 100 + 15000;
  EXPECT_EQ(Bankroll::ReturnBankroll(), afterPurchase);
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, "15000 chips have been added to your bankroll.");
  Iris::PressCloseBox();
  frames(2);

  ASSERT_TRUE(tap("RedCloseBox"));
  frames(2);
  ASSERT_EQ(scene(), Tables::SCENE);
  EXPECT_EQ(text("Bankroll"), "Bankroll: " + std::to_string(afterPurchase) + " chips");
  // Table 2's buy-in is paid from the chips won and bought.
  sitAt(2);
  ASSERT_EQ(scene(), GameBoardScene::SCENE);
  EXPECT_EQ(Bankroll::ReturnBankroll() + prefs->GetInt("chips_on_table"), afterPurchase);
  EXPECT_GT(prefs->GetInt("chips_on_table"), 0);
}

}  // namespace
}  // namespace lumi
