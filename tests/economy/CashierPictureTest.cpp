// The cashier as it is drawn with the game's fonts: its texts read from its
// labels, every label inside its box, and the colours where the player looks:
// the packs, the dice control bright or dim, the dice on their felt, the ad
// and the store's confirmation over the screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "support/MemoryWallet.h"
#include "economy/Dice.h"
#include "economy/EconomyFixture.h"
#include "economy/IAP.h"
#include "lobby/LobbyWidgets.h"
#include "platform/DrawList.h"
#include "platform/RewardedAdAdapter.h"
#include "support/LabelsFit.h"
#include "support/RenderedScreen.h"

namespace lumi {
namespace {

// Draws the real screen into an off-screen picture, so a test can compare colours at points given
// relative to named objects. The labels' text is read from the objects themselves, not from the
// pixels.
class CashierPicture : public test::EconomyTest {
 protected:
  // The pixel offsets in the tests are picked for this window size; changing it can move a sample
  // off its target.
  static constexpr int W = 450, H = 800;
  void SetUp() override {
    EconomyTest::SetUp();
    std::string error;
    ASSERT_TRUE(screen.open(W, H, &error)) << error;
  }
  void TearDown() override {
    // The scenes go first, while the screen they were drawn on is still open, and the base fixture
    // is taken down last, the reverse of SetUp.
    Scenes::Reset();
    screen.close();
    EconomyTest::TearDown();
  }
  void draw(int framesFirst = 2) { screen.draw(framesFirst); }
  SDL_Color pixel(Vec2 p) const { return screen.pixel(p); }
  // A missing object fails the test but returns a zeroed colour instead of dereferencing null, so
  // the remaining checks still run.
  SDL_Color at(SceneObject* o, Vec2 offset = {0, 0}) {
    EXPECT_NE(o, nullptr);
    return o != nullptr ? pixel(PointerInput::Main().ScreenPositionOf(o) + offset) : SDL_Color{};
  }
  SDL_Color at(const std::string& name, Vec2 offset = {0, 0}) { return at(find(name), offset); }
  void everyLabelFits(SceneObject* root) { test::ExpectEveryLabelFits(root); }
  // Has no null check, unlike at: the button must exist and have a Label child.
  std::string caption(const std::string& button) { return find(button)->FindDeep("Label")->Get<TextLabel>()->text; }

  test::RenderedScreen screen;
};

// Tells gold from white by the blue limit: 255, 215, 0 passes, while 255, 255, 255 fails.
bool gold(SDL_Color c) { return c.r > 200 && c.g > 160 && c.b < 150; }

TEST_F(CashierPicture, TheCashierWithAnAdAndWithout) {
  // Stored before the cashier opens, so that the label is built from 4321 and not from the default
  // bankroll.
  test::storeBankroll(4321);
  openCashier();
  draw();
  EXPECT_EQ(text("Title"), "Cashier");
  EXPECT_EQ(text("Bankroll"), "Bankroll: 4321 chips");
  EXPECT_EQ(text("PacksTitle"), "Chip Packs");
  EXPECT_EQ(text("FreeTitle"), "Free Chips");
  EXPECT_EQ(caption("Pack_1.5m_chips"), "1.5M CHIPS");
  EXPECT_EQ(caption("DiceAd"), "WATCH AN AD: ROLL THE DICE");
  everyLabelFits(Scenes::FindRoot(Cashier::SCENE));
  const SDL_Color title = at("Title", {-60, 0});
  // Two points are tried because one of them may fall in a gap between letters.
  EXPECT_TRUE(gold(title) || gold(at("Title", {-40, 4})));
  for (const char* pack : {"Pack_15k_chips", "Pack_15m_chips"}) {
    const SDL_Color c = at(pack, {-70, -20});
    EXPECT_GT(c.g, c.r + 40) << pack << " is a green pill";
  }
  const SDL_Color close = at("RedCloseBox", {-8, 0});
  EXPECT_GT(close.r, close.g + 80);
  // With an ad the dice control is bright orange; without, dimmed.
  const SDL_Color bright = at("DiceAd", {-120, -22});
  EXPECT_GT(bright.r, 160);
  EXPECT_GT(bright.r, bright.b + 80);
  // Flips the loaded flag directly, so the same screen can be compared bright and dim without
  // reopening it. A red of 200 while bright would have to drop below 120.
  RewardedAdAdapter::adLoaded() = false;
  draw(1);
  const SDL_Color dim = at("DiceAd", {-120, -22});
  EXPECT_LT(dim.r, bright.r * 0.6);
}

TEST_F(CashierPicture, TheDiceOnTheirFelt) {
  // Seeded before the roll so that the throw repeats from run to run.
  Dice::Seed(8);
  openCashier();
  ASSERT_TRUE(AdManager::ViewAd(AdManager::AD_FOR_DICE));
  watchAndClose(true);
  frames(1);
  // The intro before the first roll.
  draw(0);
  SceneObject* intro = find("DiceIntro");
  ASSERT_TRUE(intro->ActiveInHierarchy());
  EXPECT_EQ(intro->FindDeep("Title")->Get<TextLabel>()->text, "Roll the Dice");
  EXPECT_EQ(intro->FindDeep("Message")->Get<TextLabel>()->text,
            "Two dice are thrown for you. Every pip they show is worth 100 chips.");
  EXPECT_EQ(intro->FindDeep("Button0")->FindDeep("Label")->Get<TextLabel>()->text, "ROLL");
  everyLabelFits(intro);
  // Sampled while the intro is up, then again at the same point once ROLL is tapped. Comparing the
  // two avoids fixing an absolute colour: a clear green of 180 needs a dimmed one below 108.
  const SDL_Color dimmed = at("Pack_15k_chips", {-70, -20});
  ASSERT_TRUE(tap(intro->FindDeep("Button0")));
  draw(1);
  const SDL_Color clear = at("Pack_15k_chips", {-70, -20});
  EXPECT_LT(dimmed.g, clear.g * 0.6) << "the screen beneath the intro is dimmed";
  // Mid-roll and at rest: the felt green, each die ivory with its pips.
  for (int round = 0; round < 2; ++round) {
    // Opposite corners of the floor, away from its centre, where a die is less likely to cover the
    // felt.
    for (Vec2 corner : {Vec2{-95, -95}, Vec2{95, 95}}) {
      const SDL_Color felt = at("Floor", corner);
      EXPECT_GT(felt.g, felt.r + 30) << round;
    }
    for (const char* name : {"Die1", "Die2"}) {
      Dice* d = find(name)->Get<Dice>();
      const SDL_Color face = at(name, {0, 0});
      // While a die rolls its side is still 0, so the first round asks FaceUp for the face showing
      // now; the second uses the settled side.
      const int value = round == 1 ? d->side : d->FaceUp();
      // The centre pip is dark on odd faces, the face ivory on even ones.
      if (value % 2 == 1) {
        EXPECT_LT(face.r, 80) << name << " shows " << value;
      } else {
        EXPECT_GT(face.r, 200) << name << " shows " << value;
        EXPECT_GT(face.g, 200) << name << " shows " << value;
      }
    }
    if (round == 0) {
      // Waits until both dice have a side, for at most 600 frames. The draw that follows adds no
      // frames, so the picture shows the dice as they have just settled.
      for (int i = 0; i < 600 && (find("Die1")->Get<Dice>()->side == 0 || find("Die2")->Get<Dice>()->side == 0); ++i) frames(1);
      draw(0);
    }
  }
}

TEST_F(CashierPicture, TheAdAndTheStoresConfirmationOverTheCashier) {
  openCashier();
  ASSERT_TRUE(tap("DiceAd"));
  draw(2);
  SceneObject* ad = adPanel();
  ASSERT_NE(ad, nullptr);
  EXPECT_EQ(ad->FindDeep("Headline")->Get<TextLabel>()->text, "Local test ad");
  EXPECT_EQ(ad->FindDeep("Countdown")->Get<TextLabel>()->text, "Reward in 3 s");
  const SDL_Color video = at(ad->FindDeep("Video"), {-100, 40});
  EXPECT_GT(video.b, video.r + 40) << "the ad covers the cashier";
  // The ad has to be gone before the pack beneath it can be tapped, hence the close and the
  // second's wait.
  ASSERT_TRUE(tap(ad->FindDeep("Close")));
  seconds(1);

  ASSERT_TRUE(tap("Pack_500k_chips"));
  draw(1);
  SceneObject* store = Scenes::FindRoot(LocalPurchases::PANEL);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->FindDeep("Title")->Get<TextLabel>()->text, "Confirm purchase");
  EXPECT_EQ(store->FindDeep("Product")->Get<TextLabel>()->text, "500000 chips");
  EXPECT_EQ(store->FindDeep("Store")->Get<TextLabel>()->text, "poker.chips.500k (GooglePlay)");
  // Sampled near the dialog's left edge, clear of the centred texts and buttons.
  const SDL_Color dialog = at(store->FindDeep("Dialog"), {-170, 0});
  EXPECT_GT(dialog.r, 220) << "the confirmation is a light dialog";
  const SDL_Color buy = at(store->FindDeep("Buy"), {-60, -18});
  EXPECT_GT(buy.g, buy.r + 60);
}

}  // namespace
}  // namespace lumi
