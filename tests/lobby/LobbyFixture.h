#pragma once
// The game's screens headless: the start-up scene, the lobby, the table and
// the menus registered as the game has them, a pointer on a 720 by 1280
// screen, silent audio, and opponents that play a fixed vector (no data).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/AppConfig.h"
#include "engine/Game.h"
#include "engine/OpponentBot.h"
#include "engine/PlayerStats.h"
#include "lobby/Bankroll.h"
#include "lobby/GameStartup.h"
#include "lobby/Menus.h"
#include "lobby/Tables.h"
#include "lobby/VideoScene.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/PointerInput.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "platform/Settings.h"
#include "support/TableBotsOf.h"
#include "support/TestSupport.h"
#include "table/GameBoardScene.h"
#include "table/Sounds.h"
#include "table/TableControls.h"
#include "table/TableView.h"
#include "ui/Iris.h"
#include "ui/SceneStack.h"
#include "ui/Widgets.h"

namespace lumi::test {

class LobbyTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    PlayerStats::state().persist = false;
    audio = std::make_shared<SilentAudio>();
    previousAudio = Audio::Set(audio);
    // The table's sounds, as the app has them.
    Session::Current().provide<TableSoundPlayer>(std::make_unique<SoundsPlayer>());
    PointerInput::Main().SetScreen(720, 1280, 1);
    GameBoardScene::Register();
    Tables::Register();
    Menus::Register();
    GameStartup::Register();
    VideoScene::Register();
    Session::Current().provide<TableBots>(std::make_unique<TableBotsOf>([](int) { return std::make_unique<FixedVectorBot>(); }));
  }
  void TearDown() override {
    Scenes::Reset();
    Audio::Set(previousAudio);
    Device::SetApplicationIdentifier(AppConfig::ANDROID_CLASSIC);
    WorldTest::TearDown();
  }
  // The lobby as the first screen, its first frames run.
  void openLobby() {
    ASSERT_TRUE(Scenes::LoadNow(Tables::SCENE));
    frames(2);
  }
  // A later visit of the lobby, as after leaving a table.
  void reloadLobby() {
    SceneStack::ReloadScene();
    frames(2);
  }
  SceneObject* find(const std::string& name) const {
    // The screen's own objects before the persistent ones (the alert's).
    for (bool persistent : {false, true}) {
      for (SceneObject* root : Scenes::Roots()) {
        if (root->persistent != persistent) continue;
        if (root->name == name) return root;
        if (SceneObject* o = root->FindDeep(name)) return o;
      }
    }
    return nullptr;
  }
  TextLabel* label(const std::string& name) const {
    SceneObject* o = find(name);
    return o != nullptr ? o->Get<TextLabel>() : nullptr;
  }
  std::string text(const std::string& name) const {
    const TextLabel* l = label(name);
    return l != nullptr ? l->text : "<no label " + name + ">";
  }
  bool shown(const std::string& name) const {
    SceneObject* o = find(name);
    return o != nullptr && o->ActiveInHierarchy();
  }
  // A deliberate tap, never the second of a double tap.
  bool tap(SceneObject* o) {
    if (o == nullptr || !o->ActiveInHierarchy()) return false;
    const Vec2 at = PointerInput::Main().ScreenPositionOf(o);
    if (at.x < 0) return false;
    PointerInput::Main().ForgetLastTap();
    PointerInput::Main().Press(at);
    PointerInput::Main().Release(at);
    return true;
  }
  bool tap(const std::string& name) { return tap(find(name)); }
  // Taps a table in the lobby and lets the table scene come up.
  void sitAt(int table) {
    clock->Advance(2);  // tables refuse to open twice a second
    ASSERT_TRUE(tap("Table" + std::to_string(table)));
    frames(3);
  }
  // Leaves the table through its leave control.
  void leave() {
    ASSERT_NE(TableView::singleton(), nullptr);
    // A hint over the table (grandma's introduction) is closed first.
    if (Iris::alertVisible()) Iris::PressCloseBox();
    ASSERT_TRUE(tap(TableView::singleton()->controls->leaveButton));
    if (Iris::alertVisible()) {
      ASSERT_TRUE(Iris::PressButton(0));
    }
    frames(3);
  }
  std::string scene() const { return Scenes::CurrentName(); }

  std::shared_ptr<SilentAudio> audio;
  std::shared_ptr<Audio> previousAudio;
};

}  // namespace lumi::test
