/*
 * Plays queued steps on a CustomAnimator frame by frame and checks on which frame each one starts,
 * writes and ends. A test queues steps, step() advances the world by a fixed frame time, and the
 * assertions read object state, logged sounds or the frame number a callback stored. The expected
 * numbers follow one pattern: a step shows t = 0 on the frame it starts, adds the frame time on
 * later frames and ends once its length is reached. The step waiting behind a blocking one begins
 * on the frame after that.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "animation/CustomAnimator.h"
#include "platform/Audio.h"
#include "platform/FrameLoop.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

class CustomAnimatorTest : public test::WorldTest {
 protected:
  // Hears the sound steps as the app's player would.
  struct Player : TableSoundPlayer {
    CustomAnimatorTest* test = nullptr;
    // Off: the player takes no names, as the table's without a table.
    bool takes = true;
    // Logs the name with the current frame. Returning false says that the name was not taken,
    // which sends it on to Audio and leaves the list alone.
    bool Play(const std::string& name) override {
      if (!takes) return false;
      test->sounds.push_back({name, test->frame});
      return true;
    }
  };
  Player* player = nullptr;
  void SetUp() override {
    WorldTest::SetUp();
    // The flag is shared by all animations, so it is cleared before and after each test; left on,
    // it would make the next test's moves land at once.
    CustomAnimation::noAnimation() = false;
    auto made = std::make_unique<Player>();
    made->test = this;
    player = made.get();
    Session::Current().provide<TableSoundPlayer>(std::move(made));
    holder = Scenes::CreateRoot("Animator");
    animator = holder->Add<CustomAnimator>();
  }
  void TearDown() override {
    CustomAnimation::noAnimation() = false;
    WorldTest::TearDown();
  }
  // Runs frames one by one, counting them so callbacks can record when they ran.
  void step(int count, float dt) {
    // The counter goes up before the frame runs, so a callback in the first frame sees 1, and a
    // stored 0 can mean that it never ran.
    for (int i = 0; i < count; ++i) {
      ++frame;
      frames(1, dt);
    }
  }
  SceneObject* card(const std::string& name) {
    SceneObject* o = Scenes::CreateRoot(name);
    o->Add<Sprite>("cards/back");
    return o;
  }
  // Builds a callback that writes the current frame into *when, so that int must outlive the
  // queued step.
  CustomAnimation::Method at(int* when) {
    return [this, when](const std::string&) { *when = frame; };
  }

  int frame = 0;
  std::vector<std::pair<std::string, int>> sounds;
  SceneObject* holder = nullptr;
  CustomAnimator* animator = nullptr;
};

TEST_F(CustomAnimatorTest, EndMethodRunsAfterTheMoveHasLanded) {
  SceneObject* c = card("Card");
  auto move = std::make_shared<CustomAnimation>(c, 1.0f);
  move->position2 = {4, 0, 0};
  animator->AddAnimation(move);
  int endFrame = 0;
  Vec3 positionAtEnd;
  animator->AddEndMethod([&](const std::string& arg) {
    endFrame = frame;
    positionAtEnd = c->localPosition;
    EXPECT_EQ(arg, "go");
  }, "go");
  // The move shows t = 0, .25, .5, .75 and ends on frame 5 at t = 1; the
  // zero-length end step gives 0/0 on frame 6 and ends on frame 7.
  step(1, 0.25f);
  EXPECT_FLOAT_EQ(c->localPosition.x, 0);
  step(3, 0.25f);
  EXPECT_FLOAT_EQ(c->localPosition.x, 3);
  step(2, 0.25f);
  EXPECT_FLOAT_EQ(c->localPosition.x, 4);
  EXPECT_EQ(endFrame, 0);
  step(1, 0.25f);
  EXPECT_EQ(endFrame, 7);
  EXPECT_FLOAT_EQ(positionAtEnd.x, 4);
  EXPECT_TRUE(animator->Idle());
}

TEST_F(CustomAnimatorTest, WaitsEndOnTheFirstFrameThatStartsPastTheirLength) {
  struct Case {
    float seconds, dt;
    int endFrame;
  };
  // Elapsed time is 0 on frame 1, so 0.5 s at 0.2 shows 0, 0.2, 0.4, 0.6 and ends on frame 4. At
  // 0.25 it is exactly 0.5 on frame 3, and reaching the length is enough. 1/64 has no rounding
  // error in binary, so 64 additions give 1 on frame 65.
  for (const Case& k : {Case{0.5f, 0.2f, 4}, Case{0.5f, 0.25f, 3}, Case{1.0f, 1.0f / 64, 65}, Case{0.1f, 1.0f, 2}}) {
    SCOPED_TRACE(testing::Message() << k.seconds << " s at " << k.dt);
    frame = 0;
    int ended = 0;
    animator->AddDelay(k.seconds);
    animator->AddEndMethod(at(&ended));
    step(200, k.dt);
    // The end step takes two more frames after the wait.
    EXPECT_EQ(ended, k.endFrame + 2);
  }
  animator->AddDelay(0);
  EXPECT_TRUE(animator->Idle());
}

TEST_F(CustomAnimatorTest, IdleFramesDelayTheStartByOneLessThanAdded) {
  // A step added with k idle frames starts on frame k - 1, at once for k <= 2.
  for (auto [idle, startFrame] : std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 4}, {10, 9}}) {
    SCOPED_TRACE(idle);
    frame = 0;
    int started = 0;
    auto s = std::make_shared<CustomAnimation>(0.0f);
    s->idleFrames = idle;
    s->startMethod = at(&started);
    animator->AddAnimation(s);
    step(12, 0.01f);
    EXPECT_EQ(started, startFrame);
  }
}

TEST_F(CustomAnimatorTest, AsyncSoundWithIdleFramesPlaysDuringTheFollowingMove) {
  SceneObject* c = card("Card");
  // With an idle count the sound does not block, so the move starts beside it on frame 1. Ten idle
  // frames put the sound on frame 9, when the move has 8/60 s behind it and y is about 0.8.
  animator->AddSound("chips", 10);
  auto move = std::make_shared<CustomAnimation>(c, 1.0f);
  move->position2 = {0, 6, 0};
  animator->AddAnimation(move);
  step(8, 1.0f / 60);
  EXPECT_TRUE(sounds.empty());
  step(1, 1.0f / 60);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0], (std::pair<std::string, int>{"chips", 9}));
  EXPECT_GT(c->localPosition.y, 0);
  EXPECT_LT(c->localPosition.y, 6);
  // Negative idle counts are none.
  animator->AddSound("deal_hero", -4);
  // The move is still running and holds this sound back until it ends near frame 61; 9 + 70 frames
  // go well past that.
  step(70, 1.0f / 60);
  EXPECT_EQ(sounds.back().first, "deal_hero");
}

TEST_F(CustomAnimatorTest, AsyncRunsPlayWithTheNextBlockingStepWhichHoldsBackTheRest) {
  int a = 0, b = 0, c = 0, d = 0;
  auto make = [&](float seconds, bool async, int* started) {
    auto s = std::make_shared<CustomAnimation>(seconds);
    s->async = async;
    s->startMethod = at(started);
    animator->AddAnimation(s);
  };
  // Two async waits and a blocking one start together. The last step starts on frame 5 while the
  // 0.5 s waits still run, so only the blocking step held it back.
  make(0.5f, true, &a);
  make(0.5f, true, &b);
  make(0.3f, false, &c);
  make(0.1f, false, &d);
  step(1, 0.1f);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(d, 0);
  // The blocking 0.3 s wait ends on frame 4; the one behind it starts on frame 5.
  step(3, 0.1f);
  EXPECT_EQ(d, 0);
  step(1, 0.1f);
  EXPECT_EQ(d, 5);
}

TEST_F(CustomAnimatorTest, WithoutAnimationEveryStepLandsOnItsFirstFrame) {
  CustomAnimation::noAnimation() = true;
  std::vector<SceneObject*> cards;
  for (int i = 0; i < 10; ++i) {
    cards.push_back(card("Card" + std::to_string(i)));
    auto move = std::make_shared<CustomAnimation>(cards.back(), 0.5f);
    move->position2 = {static_cast<float>(i), 1, 0};
    // If idle frames still counted, 7 of them would put a start on frame 6 instead of at once.
    move->idleFrames = 7;
    animator->AddAnimation(move);
  }
  int ended = 0;
  animator->AddEndMethod(at(&ended));
  // Each move lands on the frame it starts but still blocks the one behind it, so only the first
  // card has moved here. Ten moves take frames 1 to 10, and the end step runs on frame 11 without
  // the second frame it needs when animation is on.
  step(1, 1.0f / 60);
  EXPECT_FLOAT_EQ(cards[0]->localPosition.y, 1);
  EXPECT_FLOAT_EQ(cards[1]->localPosition.y, 0);
  step(9, 1.0f / 60);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(cards[static_cast<size_t>(i)]->localPosition.x, static_cast<float>(i));
    EXPECT_FLOAT_EQ(cards[static_cast<size_t>(i)]->localPosition.y, 1);
  }
  step(1, 1.0f / 60);
  EXPECT_EQ(ended, 11);

  // forceAnimation still plays out in time.
  SceneObject* forced = card("Forced");
  auto move = std::make_shared<CustomAnimation>(forced, 1.0f);
  move->position2 = {2, 0, 0};
  move->forceAnimation = true;
  animator->AddAnimation(move);
  // Frame 1 shows t = 0 and frame 2 shows t = 0.25, so x is 2 * 0.25 = 0.5 rather than 2.
  step(2, 0.25f);
  EXPECT_FLOAT_EQ(forced->localPosition.x, 0.5f);
}

TEST_F(CustomAnimatorTest, OnlyChangedPropertiesAreWrittenAndTheCompanionFollows) {
  SceneObject* shadow = card("Shadow");
  SceneObject* face = card("Face");
  shadow->localPosition = {1, 1, 0};
  auto move = std::make_shared<CustomAnimation>(shadow, 1.0f);
  // The companion gets the same scale, turn and alpha as the main object. No target position is
  // set, which keeps the step off both positions.
  move->gameObject2 = face;
  move->scale2 = {2, 2, 1};
  move->rotation2 = {0, 0, -360};
  move->alpha2 = 0.4f;
  animator->AddAnimation(move);
  step(1, 0.5f);
  // Other code moves the shadow mid-step; the step never writes positions.
  shadow->localPosition = {9, 9, 0};
  step(1, 0.5f);
  // Halfway, scale 1 to 2 gives 1.5 and alpha 1 to 0.4 gives 0.7. Angles are mixed as plain
  // numbers, so a full circle passes through -180 instead of counting as no turn.
  EXPECT_FLOAT_EQ(face->localScale.x, 1.5f);
  EXPECT_FLOAT_EQ(face->localEulerAngles.z, -180);
  EXPECT_NEAR(face->Get<Sprite>()->color.a, 0.7f, 1e-6);
  step(1, 0.5f);
  EXPECT_EQ(shadow->localPosition, (Vec3{9, 9, 0}));
  EXPECT_EQ(face->localPosition, (Vec3{0, 0, 0}));
  EXPECT_EQ(shadow->localScale, (Vec3{2, 2, 1}));
  EXPECT_EQ(face->localScale, (Vec3{2, 2, 1}));
  EXPECT_FLOAT_EQ(face->localEulerAngles.z, -360);
  EXPECT_FLOAT_EQ(shadow->Get<Sprite>()->color.a, 0.4f);

  // Positions: the companion sits 0.01 nearer, in local and in world terms.
  auto slide = std::make_shared<CustomAnimation>(shadow, 0.1f);
  slide->gameObject2 = face;
  slide->position2 = {3, -2, -1};
  slide->destroyWhenDone = true;
  animator->AddAnimation(slide);
  int ended = 0;
  animator->AddEndMethod(at(&ended));
  step(2, 0.1f);
  EXPECT_EQ(face->localPosition, (Vec3{3, -2, -1.01f}));
  EXPECT_TRUE(shadow->destroyed());
  EXPECT_TRUE(face->destroyed());
  step(2, 0.1f);
  EXPECT_GT(ended, 0);
}

TEST_F(CustomAnimatorTest, WorldPositionsMoveObjectsUnderAParent) {
  SceneObject* seat = Scenes::CreateRoot("Seat");
  seat->localPosition = {10, 0, 0};
  seat->localScale = {2, 2, 1};
  SceneObject* chip = seat->AddChild("Chip");
  auto move = std::make_shared<CustomAnimation>(chip, 0.2f);
  // The target is in world terms. The seat sits at x = 10 with scale 2, so the chip's local x must
  // end at (0 - 10) / 2 = -5.
  move->worldPosition2 = {0, 4, -3};
  animator->AddAnimation(move);
  step(3, 0.1f);
  EXPECT_NEAR(chip->WorldPosition().x, 0, 1e-5);
  EXPECT_NEAR(chip->WorldPosition().y, 4, 1e-5);
  EXPECT_NEAR(chip->localPosition.x, -5, 1e-5);
}

TEST_F(CustomAnimatorTest, StepOrderStartSoundPicturesScaleThenEnd) {
  // Two entries share the name Ah and the first one wins. An unknown name or an index outside 0 to
  // 2 gives null.
  animator->spriteBox = {{"back", "cards/back"}, {"Ah", "cards/Ah"}, {"Ah", "cards/other"}};
  EXPECT_EQ(animator->GetSprite("Ah")->resource, "cards/Ah");
  EXPECT_EQ(animator->GetSprite("Kd"), nullptr);
  EXPECT_EQ(animator->GetSprite(1)->name, "Ah");
  EXPECT_EQ(animator->GetSprite(3), nullptr);
  EXPECT_EQ(animator->GetSprite(-1), nullptr);

  SceneObject* shadow = card("Shadow");
  SceneObject* face = card("Face");
  std::vector<std::string> order;
  auto s = std::make_shared<CustomAnimation>(shadow, 0.0f);
  s->gameObject2 = face;
  s->soundName = "deal_community";
  s->imageName = "Kd";  // not in the box: the picture becomes empty
  s->imageName2 = "Ah";
  s->newScale = {3, 3, 1};
  // The start method runs on frame 1. Three idle frames after it put sound, pictures and scale on
  // frame 3, counted one less as for the idle frames before a start, and the zero-length step then
  // ends on frame 4.
  s->idleFramesAfterStartMethod = 3;
  s->startArg = "s";
  s->endArg = "e";
  s->startMethod = [&](const std::string& a) {
    order.push_back("start " + a + " @" + std::to_string(frame));
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(face->Get<Sprite>()->pictureName, "cards/back");
  };
  s->endMethod = [&](const std::string& a) { order.push_back("end " + a + " @" + std::to_string(frame)); };
  animator->AddAnimation(s);
  step(1, 0.1f);
  EXPECT_EQ(order, std::vector<std::string>{"start s @1"});
  EXPECT_EQ(shadow->localScale, Vec3::one());
  step(2, 0.1f);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].second, 3);
  EXPECT_EQ(shadow->Get<Sprite>()->pictureName, "");
  EXPECT_EQ(face->Get<Sprite>()->pictureName, "cards/Ah");
  EXPECT_EQ(shadow->localScale, (Vec3{3, 3, 1}));
  EXPECT_EQ(face->localScale, (Vec3{3, 3, 1}));
  step(3, 0.1f);
  EXPECT_EQ(order, (std::vector<std::string>{"start s @1", "end e @4"}));
  EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(CustomAnimatorTest, ZeroLengthChangesNeverWriteNotANumber) {
  SceneObject* c = card("Card");
  auto s = std::make_shared<CustomAnimation>(c, 0.0f);
  s->scale2 = {1.4f, 1.4f, 1};
  s->async = true;
  animator->AddAnimation(s);
  // On the first frame, elapsed 0 over length 0 is not a number, and writing it would spoil the
  // scale. That frame therefore leaves the scale at one, and the next, with 0.02 s elapsed, lands
  // on the target.
  step(1, 0.02f);
  EXPECT_FALSE(std::isnan(c->localScale.x));
  EXPECT_EQ(c->localScale, Vec3::one());
  step(1, 0.02f);
  EXPECT_EQ(c->localScale, (Vec3{1.4f, 1.4f, 1}));
}

TEST_F(CustomAnimatorTest, GroupFadesAndGoneObjectsAreSkipped) {
  SceneObject* panel = Scenes::CreateRoot("Panel");
  auto* group = panel->Add<CanvasGroup>();
  group->alpha = 0.8f;
  auto fade = std::make_shared<CustomAnimation>(group, 0.4f);
  EXPECT_FLOAT_EQ(fade->alpha1, 0.8f);
  fade->alpha2 = 0;
  animator->AddAnimation(fade);
  // Three frames show 0, 0.1 and 0.2 s of 0.4, so alpha is halfway from 0.8 to 0.
  step(3, 0.1f);
  EXPECT_NEAR(group->alpha, 0.4f, 1e-6);

  // An object destroyed while its step waits: the queue goes on without it.
  SceneObject* c = card("Doomed");
  auto move = std::make_shared<CustomAnimation>(c, 0.3f);
  move->position2 = {5, 5, 0};
  animator->AddAnimation(move);
  int ended = 0;
  animator->AddEndMethod(at(&ended));
  // The card goes before its move has started and the panel in the middle of its fade, so a
  // waiting step and a running one both lose their object.
  SceneObject::Destroy(c);
  SceneObject::Destroy(panel);
  step(20, 0.1f);
  EXPECT_GT(ended, 0);
  EXPECT_TRUE(animator->Idle());
}

TEST_F(CustomAnimatorTest, EndMethodsMayQueueOnTheSameAnimator) {
  std::vector<int> turns;
  // The function refers to itself by reference, so it must live until the last queued call has
  // run. Each call queues a wait and the next call from inside the animator's own frame, and n < 5
  // ends the chain.
  std::function<void(const std::string&)> turn = [&](const std::string& arg) {
    const int n = std::stoi(arg);
    turns.push_back(n);
    if (n < 5) {
      animator->AddDelay(0.1f);
      animator->AddEndMethod(turn, std::to_string(n + 1));
    }
  };
  animator->AddEndMethod(turn, "1");
  step(40, 0.1f);
  EXPECT_EQ(turns, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(CustomAnimatorTest, StepsMayBeQueuedFromAnotherThread) {
  std::atomic<int> ran{0};
  std::thread producer([&] {
    for (int i = 0; i < 200; ++i) animator->AddEndMethod([&](const std::string&) { ++ran; });
  });
  for (int i = 0; i < 1000 && ran.load() < 200; ++i) step(1, 0.01f);
  producer.join();
  // An end step takes two frames, so 400 are enough for all 200 even if none ran in the loop
  // above. The producer is joined first, so nothing is queued after this.
  step(400, 0.01f);
  EXPECT_EQ(ran.load(), 200);
}

TEST_F(CustomAnimatorTest, WorksAsTheEnginesWorkQueue) {
  WorkQueue& queue = *animator;
  EXPECT_TRUE(queue.Idle());
  queue.AddSound("check_hero");
  queue.AddDelay(0.5f);
  int ended = 0;
  queue.AddEndMethod([&](const std::string&) { ended = frame; });
  EXPECT_FALSE(queue.Idle());
  // Callbacks never run inside the call that queued them.
  EXPECT_EQ(ended, 0);
  step(1, 0.25f);
  EXPECT_EQ(sounds.size(), 1u);
  // The blocking sound ends on frame 2, the wait on frame 5, the end step on frame 7.
  step(10, 0.25f);
  EXPECT_EQ(ended, 7);
  EXPECT_TRUE(queue.Idle());
}

TEST_F(CustomAnimatorTest, NamesNoPlayerTakesGoToTheAudioPlayer) {
  auto audio = std::make_shared<SilentAudio>();
  // Set returns the player it replaces, which is put back at the end because it is shared beyond
  // this test.
  auto previous = Audio::Set(audio);
  player->takes = false;
  test::LogCapture log;
  animator->AddSound("no_such_clip");
  // The same name twice: both plays must reach the audio player, but the missing clip is logged
  // once.
  animator->AddSound("no_such_clip");
  step(5, 0.1f);
  ASSERT_EQ(audio->played().size(), 2u);
  EXPECT_EQ(audio->played()[0].clip, "no_such_clip");
  EXPECT_FALSE(audio->played()[0].found);
  int reports = 0;
  for (const auto& line : log.lines()) reports += line.find("no_such_clip") != std::string::npos ? 1 : 0;
  EXPECT_EQ(reports, 1);
  Audio::Set(previous);
}

}  // namespace
}  // namespace lumi
