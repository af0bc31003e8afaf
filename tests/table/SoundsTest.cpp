// Table sounds: which clip a name plays, after how long and how near; the
// chip sounds queued for a group of chips; coins at grandma's table; the
// deal clips in turn; and silence when sounds are off.
#include <gtest/gtest.h>

#include "TableFixture.h"

namespace lumi {
namespace {

// Follows a sound name through Resolve to a clip, a delay and a depth, and on to a silent audio
// device that records what was played and when. Names come in directly through PlaySound, through
// the animation's sound steps, or from ChipSound by way of the animator's queue. No table is
// built: one object holds both the sounds and the animator. The mute flag and the deal turn are
// static, so they are set afresh for each test.
class SoundsTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    audio = std::make_shared<SilentAudio>();
    previous = Audio::Set(audio);
    Session::Current().provide<TableSoundPlayer>(std::make_unique<SoundsPlayer>());
    Game::SetTableBlinds(1);
    Sounds::state().noSound = false;
    // The deal turn outlives a test; from 0 the first deal clip is deal2, which the order checked
    // below relies on.
    Sounds::state().lastDealSound = 0;
    holder = Scenes::CreateRoot("Sounds");
    sounds = holder->Add<Sounds>();
    animator = holder->Add<CustomAnimator>();
    frames(1);
  }
  void TearDown() override {
    Sounds::state().noSound = false;
    // The scene goes while the silent device is still in place, so nothing left in it can play on
    // the one put back next.
    Scenes::Reset();
    Audio::Set(previous);
    WorldTest::TearDown();
  }
  std::shared_ptr<SilentAudio> audio;
  std::shared_ptr<Audio> previous;
  SceneObject* holder = nullptr;
  Sounds* sounds = nullptr;
  CustomAnimator* animator = nullptr;
};

TEST_F(SoundsTest, NamesPlayTheirClipsAfterTheirDelayAtTheirDepth) {
  EXPECT_EQ(Sounds::singleton(), sounds);
  // A sound step reaches the table's sounds, which have no clip for this name.
  CustomAnimation::PlayTableSound("applause");
  frames(1);
  EXPECT_TRUE(audio->played().empty());
  struct Case {
    std::string name;
    std::vector<std::string> clips;  // any of these
    float delay, depth;
  };
  // Where a sound has both a hero and an opponent form, the hero's depth is the lower: -6 against
  // 0 for numbered chips, -7 against -5 for checks, 0 against 1 for folds.
  const std::vector<Case> cases = {
      {"chip1_player", {"chip1"}, 0.24f, -6},  {"chip2_player", {"chip2"}, 0.24f, -6},
      {"chip3_player", {"chip3"}, 0.24f, -6},  {"chip1_opponent", {"chip1"}, 0.23f, 0},
      {"chip2_opponent", {"chip2"}, 0.23f, 0}, {"chip3_opponent", {"chip3"}, 0.23f, 0},
      {"chips", {"chips"}, 0.23f, -4},
      {"chip_player", {"chip1", "chip2", "chip3"}, 0, -5},
      {"check_opponent", {"check1", "check2", "check3"}, 0, -5},
      {"check_hero", {"check1", "check2", "check3"}, 0, -7},
      {"fold_hero", {"fold1", "fold2", "fold3", "fold4", "fold5"}, 0.25f, 0},
      {"fold_opponent", {"fold1", "fold2", "fold3", "fold4", "fold5"}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each name, so the single play expected below can only be its own.
    audio->Clear();
    const double start = FrameLoop::Main().time();
    Sounds::PlaySound(c.name);
    // Twenty frames of 0.02 s make 0.4 s, beyond the longest delay of 0.25 s.
    frames(20, 0.02f);
    const auto played = audio->played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_NE(std::find(c.clips.begin(), c.clips.end(), played[0].clip), c.clips.end()) << played[0].clip;
    EXPECT_FLOAT_EQ(played[0].depth, c.depth);
    // Played in the first frame that reaches the delay.
    EXPECT_GE(played[0].time - start, c.delay - 1e-4);
    // A play can be late by at most one frame: a delay of 0.23 s falls between frames and is met
    // at 0.24 s, within the limit of 0.25 s. The small tolerance absorbs rounding.
    EXPECT_LT(played[0].time - start, c.delay + 0.02 + 1e-4);
  }
  audio->Clear();
  Sounds::PlaySound("applause");
  frames(20);
  EXPECT_TRUE(audio->played().empty());
}

TEST_F(SoundsTest, TheFamiliesVaryAndTheDealsTakeTurns) {
  std::set<std::string> folds;
  // With five clips drawn evenly, 200 draws all but rule out missing one. Resolve only chooses, so
  // nothing is played here.
  for (int i = 0; i < 200; ++i) folds.insert(sounds->Resolve("fold_opponent").clip);
  EXPECT_EQ(folds.size(), 5u);
  std::vector<std::string> deals;
  // The three deal names share one turn, so the clip depends on how many deals came before and not
  // on who receives the card. It wraps from deal3 to deal1.
  for (const char* name : {"deal_opponent", "deal_community", "deal_hero", "deal_opponent"}) {
    deals.push_back(sounds->Resolve(name).clip);
  }
  EXPECT_EQ(deals, (std::vector<std::string>{"deal2", "deal3", "deal1", "deal2"}));
  EXPECT_FLOAT_EQ(sounds->Resolve("deal_community").depth, -3);
  EXPECT_FLOAT_EQ(sounds->Resolve("deal_hero").depth, -6);
}

TEST_F(SoundsTest, GrandmasChipsAreCoins) {
  // The sounds were created under another table's blinds, so this also shows that the table is
  // looked up at each Resolve.
  Game::SetTableBlinds(0);
  EXPECT_EQ(sounds->Resolve("chips").clip, "coins");
  EXPECT_EQ(sounds->Resolve("chip2_opponent").clip, "coin2");
  EXPECT_EQ(sounds->Resolve("chip3_player").clip, "coin3");
  // Checks keep their usual clips here; finding the prefix at position 0 means the clip name
  // starts with it.
  EXPECT_EQ(sounds->Resolve("check_hero").clip.rfind("check", 0), 0u);
}

TEST_F(SoundsTest, ChipSoundsGoBySize) {
  // Together the cases put 1 and 2 chips on the first clip, 3 and 5 on the second, 6 and 9 on the
  // third.
  const std::vector<std::tuple<int, bool, std::string>> cases = {
      {2, false, "chip1_opponent"}, {5, false, "chip2_opponent"}, {6, false, "chip3_opponent"},
      {1, true, "chip1_player"},    {3, true, "chip2_player"},    {9, true, "chip3_player"}};
  for (const auto& [n, hero, name] : cases) {
    Sounds::ChipSound(n, *animator, hero);
    ASSERT_FALSE(animator->animations.empty());
    EXPECT_EQ(animator->animations.back()->soundName, name);
  }
  // Queued sounds play when the queue reaches them, through the sound player.
  audio->Clear();
  // Half a second suffices for all six only because the queue moves on without waiting out each
  // clip's delay; one after another they would need about 1.4 s.
  frames(30);
  EXPECT_EQ(audio->played().size(), cases.size());
}

TEST_F(SoundsTest, SoundsOffMeansNothingQueuedOrPlayed) {
  Sounds::state().noSound = true;
  Sounds::ChipSound(4, *animator, false);
  EXPECT_TRUE(animator->Idle());
  // AddSound queues the step without going through ChipSound, so here the silence has to come when
  // the step is played. Forty frames outlast every delay.
  animator->AddSound("chips");
  frames(40);
  EXPECT_TRUE(audio->played().empty());
  EXPECT_EQ(FrameLoop::Main().PendingInvokes(holder), 0u);
}

TEST_F(SoundsTest, ASecondPlayerStandsAside) {
  SceneObject* other = Scenes::CreateRoot("Other");
  other->Add<Sounds>();
  frames(1);
  EXPECT_EQ(Sounds::singleton(), sounds);
  EXPECT_FALSE(other->activeSelf());
  // The first one leaving takes the sound steps with it: they play the clip
  // of their own name again.
  SceneObject::Destroy(holder);
  frames(1);
  EXPECT_EQ(Sounds::singleton(), nullptr);
  audio->Clear();
  // With no sounds registered the clip plays at once, so no frame is run before the check.
  CustomAnimation::PlayTableSound("applause");
  ASSERT_EQ(audio->played().size(), 1u);
  EXPECT_EQ(audio->played()[0].clip, "applause");
}

TEST_F(SoundsTest, AMissingClipIsQuietAndLoggedOnce) {
  test::LogCapture log;
  sounds->chips = "no_such_clip";
  // Both attempts reach the audio and are recorded as not found, but only the first may write to
  // the log.
  Sounds::PlaySound("chips");
  Sounds::PlaySound("chips");
  frames(30);
  const auto played = audio->played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_FALSE(played[0].found);
  int lines = 0;
  for (const auto& line : log.lines()) lines += line.find("no_such_clip") != std::string::npos ? 1 : 0;
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace lumi
