#pragma once
// The lobby's screens with the cashier and the chip economy wired in, ads
// that load at once and play for three seconds, the local store.
#include <string>

#include "economy/Cashier.h"
#include "economy/Economy.h"
#include "lobby/AdManager.h"
#include "lobby/LobbyFixture.h"
#include "platform/FrameLoop.h"
#include "platform/Purchases.h"
#include "platform/RewardedAds.h"

namespace lumi::test {

class EconomyTest : public LobbyTest {
 protected:
  void SetUp() override {
    LobbyTest::SetUp();
    Cashier::Register();
    Settings::Override(LocalRewardedAds::LOAD_SECONDS, "0");
    Settings::Override(LocalRewardedAds::AD_SECONDS, "3");
    Settings::Override(LocalPurchases::PROCESSING_SECONDS, "1");
  }
  // Game time, with the wall clock keeping up.
  void seconds(float s) {
    float t = 0;
    while (t < s) {
      frames(1);
      t += FrameLoop::Main().deltaTime();
      clock->Advance(FrameLoop::Main().deltaTime());
    }
  }
  SceneObject* adPanel() const { return Scenes::FindRoot(LocalRewardedAds::PANEL); }
  // Watches the ad on screen to its end (or not) and closes it; the frame
  // of the close has run, the one after it has not.
  void watchAndClose(bool toTheEnd) {
    ASSERT_NE(adPanel(), nullptr);
    seconds(toTheEnd ? 3.5f : 1);
    ASSERT_TRUE(tap(adPanel()->FindDeep("Close")));
    frames(1);
  }
  void openCashier() {
    openLobby();
    seconds(1);
    ASSERT_TRUE(tap("Cashier"));
    frames(2);
    ASSERT_EQ(scene(), Cashier::SCENE);
  }
};

}  // namespace lumi::test
