#pragma once
// A world with a few stand-in screens registered, a pointer on a 720 by 1280
// screen, and the interface's statics back to their start.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/Audio.h"
#include "platform/Components.h"
#include "platform/PointerInput.h"
#include "platform/Scenes.h"
#include "support/TestSupport.h"
#include "ui/Iris.h"
#include "ui/SceneStack.h"
#include "ui/Widgets.h"

namespace lumi::test {

class UiTest : public WorldTest {
 protected:
  // Stand-ins for the game's screens, under their names.
  static constexpr SceneId STARTUP{"Startup"};
  static constexpr SceneId TABLES{"Tables"};
  static constexpr SceneId CASHIER{"Cashier"};
  static constexpr SceneId MENU{"Menu"};

  void SetUp() override {
    WorldTest::SetUp();
    PointerInput::Main().SetScreen(720, 1280, 1);
    audio = std::make_shared<SilentAudio>();
    previousAudio = Audio::Set(audio);
    for (SceneId scene : {STARTUP, TABLES, CASHIER, MENU}) {
      const std::string name = scene.str();
      Scenes::Register(scene, [this, name] {
        ++builds[name];
        SceneObject* root = Scenes::CreateRoot(name);
        root->Add<Canvas>();
        // A button filling the screen, to see whether touches reach it.
        SceneObject* b = widgets::Element(root, "Button", {0.5f, 0.5f}, {0, 0}, {720, 1280});
        b->Add<Sprite>()->drawBlank = true;
        b->Add<PointerHandlers>()->Add(PointerEventType::Click, [this, name](const PointerEvent&) { ++taps[name]; });
      });
    }
  }
  void TearDown() override {
    Scenes::Reset();
    Audio::Set(previousAudio);
    WorldTest::TearDown();
  }
  void tapAt(Vec2 at) {
    PointerInput::Main().Press(at);
    PointerInput::Main().Release(at);
  }
  bool tap(SceneObject* o) {
    const Vec2 at = PointerInput::Main().ScreenPositionOf(o);
    if (at.x < 0) return false;
    tapAt(at);
    return true;
  }

  std::map<std::string, int> builds, taps;
  std::shared_ptr<SilentAudio> audio;
  std::shared_ptr<Audio> previousAudio;
};

}  // namespace lumi::test
