// lumipoker started over a store ledger that holds a paid purchase the game
// never heard of (the app died between the payment and the credit): the
// start credits it once, and the next start does not credit it again.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/DataFolder.h"
#include "platform/FrameLoop.h"
#include "platform/PointerInput.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "platform/Purchases.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

// Takes the payment and keeps it unconsumed, as a game killed before the credit.
struct Dying : Purchases::Listener {
  int handed = 0;
  Purchases::Result ProcessPurchase(const Purchases::Purchase&) override {
    ++handed;
    return Purchases::Result::Pending;
  }
};

int64_t savedBankroll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  const auto values = Prefs::Parse(text.str(), &why);
  if (!values) return -1;
  auto it = values->find("BANKROLL_STRING");
  if (it == values->end()) return -1;
  const auto* t = std::get_if<std::string>(&it->second);
  return t != nullptr ? std::stoll(*t) : -1;
}

TEST(StoreRestart, APaymentTheGameNeverHeardOfIsCreditedOnceByTheNextStarts) {
  test::TempDir dir;
  const auto previousFolder = DataFolder::Path();
  {
    // Paid in an earlier run that never credited it.
    DataFolder::Set(dir.path());
    Session::Current().restart();
    PointerInput::Main().SetScreen(720, 1280, 1);
    Settings::Override(LocalPurchases::PROCESSING_SECONDS, "0");
    auto store = std::make_shared<LocalPurchases>();
    Dying game;
    Purchases::Product pack{"150k_chips", Purchases::ProductType::Consumable,
                            {{"GooglePlay", "poker.chips.150k"}, {"AppleAppStore", "poker.chips.150k"}}, ""};
    store->Initialize({pack}, &game);
    for (int i = 0; i < 60; ++i) FrameLoop::Main().RunFrame(1.0f / 60);
    store->InitiatePurchase("150k_chips");
    FrameLoop::Main().RunFrame(1.0f / 60);
    SceneObject* buy = Scenes::Find(std::string(LocalPurchases::PANEL) + "/Dialog/Buy");
    ASSERT_NE(buy, nullptr);
    const Vec2 at = PointerInput::Main().ScreenPositionOf(buy);
    PointerInput::Main().Press(at);
    PointerInput::Main().Release(at);
    for (int i = 0; i < 10; ++i) FrameLoop::Main().RunFrame(1.0f / 60);
    ASSERT_EQ(game.handed, 1);
    ASSERT_EQ(store->Unconsumed().size(), 1u);
    Session::Current().restart();
  }
  const auto prefsFile = dir.path() / "prefs";
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    const std::string command = std::string(LUMIPOKER) + " --data-dir " + dir.path().string() + " --frames 120 --screenshot " +
                                (dir.path() / "lobby.png").string() + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(savedBankroll(prefsFile), 1000 + 150000);
    DataFolder::Set(dir.path());
    EXPECT_TRUE(LocalPurchases().Unconsumed().empty());
  }
  DataFolder::Set(previousFolder);
}

}  // namespace
}  // namespace lumi
