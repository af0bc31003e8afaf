/*
 * Steps a frame loop by hand through frames(count, seconds) and checks when queued work, component
 * callbacks and scene loads take effect. Callbacks mostly append to the fixture's log, so an
 * expected vector fixes both the order and the number of calls. Work handed to Invoke or Post only
 * queues; nothing runs until a later frames() call. Callbacks capture locals and the log by
 * reference, so these must stay alive while frames run.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/Components.h"
#include "platform/FrameLoop.h"
#include "platform/Scenes.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

constexpr SceneId TABLES{"Tables"};
constexpr SceneId GAME_BOARD{"GameBoard"};
constexpr SceneId NO_SUCH_SCENE{"NoSuchScene"};

class FrameLoopTest : public test::WorldTest {
 protected:
  // The session's, which the fixture makes in SetUp.
  static FrameLoop& loop() { return FrameLoop::Main(); }
  std::vector<std::string> log;
};

struct Recorder : ComponentOf<Recorder> {
  // Must be set before the first frame, since Start and both updates use it without a null check.
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void Start() override { log->push_back(tag + ".start"); }
  void Update(float) override { log->push_back(tag + ".update"); }
  void LateUpdate(float) override { log->push_back(tag + ".late"); }
};

TEST_F(FrameLoopTest, PhasesRunInOrder) {
  SceneObject* a = Scenes::CreateRoot("A");
  auto* ra = a->Add<Recorder>();
  ra->log = &log;
  ra->tag = "a";
  SceneObject* b = a->AddChild("B");
  auto* rb = b->Add<Recorder>();
  rb->log = &log;
  rb->tag = "b";
  // Queued before the posted step yet logged last: posted work opens the frame, and a zero delay
  // comes due after LateUpdate of that same frame.
  loop().Invoke(nullptr, 0, [&] { log.push_back("delayed"); });
  loop().Post([&] { log.push_back("posted"); });
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"posted", "a.start", "b.start", "a.update", "b.update", "a.late", "b.late",
                                           "delayed"}));
  log.clear();
  // An inactive object gets neither update, and a's Start does not run a second time.
  b->SetActive(false);
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a.update", "a.late"}));
}

TEST_F(FrameLoopTest, DelayedStepsRunOnTheFirstFrameThatReachesThem) {
  // Queued first but due last: steps run by due time, and the two at 0.1 keep the order in which
  // they were queued.
  loop().Invoke(nullptr, 0.5f, [&] { log.push_back("half"); });
  loop().Invoke(nullptr, 0.1f, [&] { log.push_back("tenth"); });
  loop().Invoke(nullptr, 0.1f, [&] { log.push_back("tenth-again"); });
  frames(1, 0.05f);
  EXPECT_TRUE(log.empty());
  frames(1, 0.05f);  // t = 0.1
  EXPECT_EQ(log, (std::vector<std::string>{"tenth", "tenth-again"}));
  frames(7, 0.05f);  // t = 0.45
  EXPECT_EQ(log.size(), 2u);
  frames(2, 0.05f);
  EXPECT_EQ(log.back(), "half");
}

TEST_F(FrameLoopTest, StepsQueuedByStepsWaitForALaterFrame) {
  // The zero delay asked for inside a step waits a frame, so frames 1, 2 and 3 log one entry each.
  // The third makes the size 3 and queues nothing, leaving the last two frames idle.
  std::function<void()> chain = [&] {
    log.push_back("step" + std::to_string(loop().frameCount()));
    if (log.size() < 3) loop().Invoke(nullptr, 0, chain);
  };
  loop().Invoke(nullptr, 0, chain);
  frames(5);
  EXPECT_EQ(log, (std::vector<std::string>{"step1", "step2", "step3"}));
}

TEST_F(FrameLoopTest, StepsDieWithTheirOwner) {
  SceneObject* seat = Scenes::CreateRoot("Seat");
  SceneObject* label = seat->AddChild("Label");
  loop().Invoke(seat, 1, [&] { log.push_back("seat"); });
  loop().Invoke(label, 1, [&] { log.push_back("label"); });
  loop().Invoke(nullptr, 1, [&] { log.push_back("free"); });
  // Counts the steps owned by seat itself; the one owned by its child label is not included.
  EXPECT_EQ(loop().PendingInvokes(seat), 1u);
  SceneObject::Destroy(seat);
  frames(120);
  EXPECT_EQ(log, (std::vector<std::string>{"free"}));
  EXPECT_EQ(loop().PendingInvokes(), 0u);
}

TEST_F(FrameLoopTest, SceneLoadsHappenAtTheEndOfTheFrameAndKeepPersistentObjects) {
  Scenes::Register(TABLES, [] { Scenes::CreateRoot("Lobby"); });
  Scenes::Register(GAME_BOARD, [] { Scenes::CreateRoot("Felt"); });
  ASSERT_TRUE(Scenes::LoadNow(TABLES));
  SceneObject* alert = Scenes::CreateRoot("Alert");
  Scenes::DontDestroyOnLoad(alert);
  Handle lobby(Scenes::FindRoot("Lobby"));

  struct Loader : ComponentOf<Loader> {
    std::vector<std::string>* log = nullptr;
    void Update(float) override {
      Scenes::Load(GAME_BOARD);
      log->push_back(Scenes::CurrentName());
    }
  };
  Scenes::FindRoot("Lobby")->Add<Loader>()->log = &log;
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Tables"}));  // still the lobby while the frame ran
  EXPECT_EQ(Scenes::CurrentName(), "GameBoard");
  EXPECT_FALSE(lobby);
  EXPECT_NE(Scenes::FindRoot("Felt"), nullptr);
  EXPECT_EQ(Scenes::FindRoot("Alert"), alert);
  // An unknown scene is refused at once and leaves no load pending.
  EXPECT_FALSE(Scenes::Load(NO_SUCH_SCENE));
  EXPECT_EQ(Scenes::PendingName(), "");
}

TEST_F(FrameLoopTest, PostedWorkFromOtherThreadsRunsOnTheNextFrame) {
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  int results = 0;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) loop().Post([&] { ++results; });
      ++done;
    });
  }
  for (auto& t : threads) t.join();
  // All posters have joined, so 800 steps are queued and none has run. The plain int needs no lock
  // because the increments happen inside frames().
  EXPECT_EQ(results, 0);
  frames(1);
  EXPECT_EQ(results, 800);
}

TEST_F(FrameLoopTest, InjectedTimePlaysLongPausesAtOnce) {
  // Ten seconds of pauses, as a hand's pacing would queue them, in 640 frames of 1/64 s.
  int fired = 0;
  for (int i = 1; i <= 20; ++i) loop().Invoke(nullptr, 0.5f * static_cast<float>(i), [&] { ++fired; });
  // 639/64 is 9.984, past the 19th step at 9.5 but short of the 20th at 10. A step of 1/64 is
  // exact in binary, so the sum reaches 10.0 without rounding.
  frames(639, 1.0f / 64);
  EXPECT_EQ(fired, 19);
  frames(1, 1.0f / 64);
  EXPECT_EQ(fired, 20);
  EXPECT_DOUBLE_EQ(loop().time(), 10.0);
}

}  // namespace
}  // namespace lumi
