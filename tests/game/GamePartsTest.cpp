// The one list of the game's parts: with no library linked whole, a scene
// left out of it is a scene the game cannot open.
#include <gtest/gtest.h>

#include <string>

#include "game/GameParts.h"
#include "lobby/GameStartup.h"
#include "platform/EntryScene.h"
#include "platform/Scenes.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

class GamePartsTest : public test::WorldTest {};

TEST_F(GamePartsTest, EveryScreenIsThereUnderTheNameTheCommandLineTakesAndTheGameOpensOnStartup) {
  RegisterGameParts();
  // lumipoker --scene NAME, both editions' screens.
  for (const char* name : {"Startup", "Tables", "GameBoard", "Menu", "Options", "Rankings", "League", "Cashier", "LastHands",
                           "Statistics", "Video", "Tables_MTT", "Menu_MTT", "Options_MTT"}) {
    const auto scene = Scenes::Named(name);
    ASSERT_TRUE(scene.has_value()) << name;
    EXPECT_EQ(scene->name(), name);
  }
  EXPECT_FALSE(Scenes::Named("tables").has_value()) << "names are exact";
  EXPECT_EQ(EntryScene::Choose(), GameStartup::SCENE);
}

}  // namespace
}  // namespace lumi
