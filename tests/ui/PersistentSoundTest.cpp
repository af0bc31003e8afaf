// The interface's own sounds: a screen's opening sound waits a quarter
// second and stays quiet while the session's table sound player says the
// table's sounds are off.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "animation/CustomAnimation.h"
#include "platform/Session.h"
#include "ui/PersistentSound.h"

namespace lumi {
namespace {

class PersistentSoundTest : public test::UiTest {};

struct Switch : TableSoundPlayer {
  bool muted = false;
  bool Play(const std::string&) override { return false; }
  bool Muted() const override { return muted; }
};

TEST_F(PersistentSoundTest, TheOpeningSoundFollowsTheTablesSwitch) {
  struct Case {
    const char* what;
    bool player, muted, heard;
  };
  const Case cases[] = {
      {"no table player", false, false, true},
      {"table sounds on", true, false, true},
      {"table sounds off", true, true, false},
  };
  Scenes::CreateRoot("Sound")->Add<PersistentSound>();
  frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case without a player comes first: none is provided yet.
    if (c.player) {
      auto s = std::make_unique<Switch>();
      s->muted = c.muted;
      Session::Current().provide<TableSoundPlayer>(std::move(s));
    }
    ASSERT_EQ(Session::Current().service<TableSoundPlayer>() != nullptr, c.player);
    audio->Clear();
    PersistentSound::OpenScene();
    frames(10, 0.02f);
    EXPECT_TRUE(audio->played().empty()) << "not before a quarter second";
    frames(10, 0.02f);
    const auto played = audio->played();
    EXPECT_EQ(played.size(), c.heard ? 1u : 0u);
    if (!played.empty()) {
      EXPECT_EQ(played[0].clip, PersistentSound::OPEN_SCENE);
    }
  }
}

}  // namespace
}  // namespace lumi
