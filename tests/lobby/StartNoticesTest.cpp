// What the player is told at start about preferences that could not be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LobbyFixture.h"
#include "lobby/StartNotices.h"
#include "platform/DataFolder.h"

namespace lumi {
namespace {

using test::LobbyTest;

TEST_F(LobbyTest, DamagedPreferencesAreToldOnceWithWhereTheOldFileWent) {
  // The kept file is named after the clock's time, so 06:00:01 on 24 December 2026 is set before
  // the file is read and gives the 20261224T060001Z expected below.
  clock->SetLocal(2026, 12, 24, 6, 0, 1);
  const auto file = DataFolder::Path() / "prefs";
  // The stream is a temporary, closed at the end of this statement, so the cut text is on the disk
  // before Prefs opens it.
  std::ofstream(file, std::ios::binary) << "lumivale-prefs 1\ni\tBANKROLL\t52000";  // cut before its end line
  Prefs::Use(std::make_shared<Prefs>(file));
  ASSERT_TRUE(Scenes::LoadNow(GameStartup::SCENE));
  frames(4);
  ASSERT_EQ(scene(), Tables::SCENE);
  // The 52000 in the cut file is not salvaged; the lobby shows the starting 1000.
  EXPECT_EQ(text("Bankroll"), "Bankroll: 1000 chips");
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().title->text, "Saved Game Damaged");
  const auto copy = DataFolder::Path() / "prefs.damaged-20261224T060001Z";
  EXPECT_EQ(Iris::Get().message->text,
            "Your saved game could not be read, so it starts again with 1,000 chips. The damaged file was kept as "
            "prefs.damaged-20261224T060001Z in " + DataFolder::Path().string() + ".");
  EXPECT_TRUE(std::filesystem::exists(copy));
  Iris::PressCloseBox();
  frames(2);
  EXPECT_FALSE(Iris::alertVisible());
  // Told once: the lobby's next visit says nothing more.
  reloadLobby();
  EXPECT_FALSE(Iris::alertVisible());
}

TEST_F(LobbyTest, PreferencesThatReadStartWithoutANotice) {
  const auto file = DataFolder::Path() / "prefs";
  {
    // The block ends this object's life before a second Prefs reads the same file.
    Prefs saved(file);
    saved.SetInt("prefs_sound", 1);
    ASSERT_TRUE(saved.Save());
  }
  Prefs::Use(std::make_shared<Prefs>(file));
  ASSERT_TRUE(Scenes::LoadNow(GameStartup::SCENE));
  frames(4);
  ASSERT_EQ(scene(), Tables::SCENE);
  EXPECT_FALSE(Iris::alertVisible());
  // No visible alert could still leave a notice waiting, so what Take returns is checked too.
  EXPECT_TRUE(StartNotices::Take().empty());
}

}  // namespace
}  // namespace lumi
