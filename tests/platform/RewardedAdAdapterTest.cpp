#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/PointerInput.h"
#include "platform/RewardedAdAdapter.h"
#include "platform/RewardedAds.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "platform/Util.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

constexpr const char* UNIT = "a1b2c3d4e5f60718";

// The local service, noting when a load is asked for (whole seconds).
class CountingAds : public LocalRewardedAds {
 public:
  std::vector<int64_t> loads;
  void LoadRewardedAd(const std::string& unit) override {
    loads.push_back(Util::NowInSeconds());
    LocalRewardedAds::LoadRewardedAd(unit);
  }
};

class RewardedAdAdapterTest : public test::WorldTest, public RewardedAdAdapter::Outcomes {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Settings::Reset();
    Settings::Override("ads.unit.test", UNIT);
    Settings::Override(LocalRewardedAds::AD_SECONDS, "3");
    PointerInput::Main().Reset();
    PointerInput::Main().SetScreen(720, 1280, 1);
    ads = std::make_shared<CountingAds>();
    RewardedAds::Use(ads);
    start = Util::NowInSeconds();
  }
  void TearDown() override {
    Scenes::Reset();
    Settings::Reset();
    WorldTest::TearDown();
  }
  // Wall clock and frame time together, in tenths of a second.
  void run(double secondsToRun) {
    for (int i = 0; i < static_cast<int>(secondsToRun * 10 + 0.5); ++i) {
      clock->Advance(0.1);
      frames(1, 0.1f);
    }
  }
  RewardedAdAdapter* adapter() { return RewardedAdAdapter::Ensure("sandbox-key", UNIT, this); }
  void NoAdToShow() override { ++noAds; }
  void RewardEarned() override { ++rewards; }
  void tapClose() {
    SceneObject* close = Scenes::Find(std::string(LocalRewardedAds::PANEL) + "/Close");
    ASSERT_NE(close, nullptr);
    const Vec2 at = PointerInput::Main().ScreenPositionOf(close);
    PointerInput::Main().Press(at);
    PointerInput::Main().Release(at);
  }

  std::shared_ptr<CountingAds> ads;
  int rewards = 0;
  int noAds = 0;
  int64_t start = 0;
};

TEST_F(RewardedAdAdapterTest, FailedLoadsBackOffByDoublingUpTo64SecondsWhileTheCheckAsksEvery30) {
  Settings::Override(LocalRewardedAds::LOAD_SECONDS, "0");
  Settings::Override(LocalRewardedAds::FORCE_FAILURE, "load");
  RewardedAdAdapter* a = adapter();
  frames(1);
  EXPECT_EQ(a->retryTimestamp, start + RewardedAdAdapter::START_RETRY_SECONDS);
  EXPECT_FALSE(a->initialized);

  // Each consecutive failure: the delay it schedules and when.
  std::vector<int64_t> delays, failedAt;
  int attempts = 0;
  for (int i = 0; i < 6000 && delays.size() < 8; ++i) {
    run(0.1);
    if (a->retryAttempt != attempts) {
      attempts = a->retryAttempt;
      delays.push_back(a->retryTimestamp - Util::NowInSeconds());
      failedAt.push_back(Util::NowInSeconds());
    }
  }
  EXPECT_EQ(delays, (std::vector<int64_t>{2, 4, 8, 16, 32, 64, 64, 64}));
  // The first load is the check on the first frame after initialisation;
  // the next three are the retries, due once the scheduled second is past.
  ASSERT_GE(ads->loads.size(), 4u);
  EXPECT_EQ(ads->loads[0], start);
  for (size_t i = 1; i <= 3; ++i) EXPECT_EQ(ads->loads[i], failedAt[i - 1] + delays[i - 1] + 1) << "retry " << i;
  // Once the back-off is longer than the check, the check asks every 30 s.
  for (size_t i = 1; i < ads->loads.size(); ++i) EXPECT_LE(ads->loads[i] - ads->loads[i - 1], RewardedAdAdapter::CHECK_SECONDS + 1);
  EXPECT_FALSE(RewardedAdAdapter::adLoaded());

  // A load that works resets the sequence.
  Settings::Override(LocalRewardedAds::FORCE_FAILURE, "none");
  run(66);
  EXPECT_TRUE(RewardedAdAdapter::adLoaded());
  EXPECT_EQ(a->retryAttempt, 0);
  const size_t loadsWhileLoaded = ads->loads.size();
  run(120);
  EXPECT_EQ(ads->loads.size(), loadsWhileLoaded);  // a loaded ad is not asked for again
  Settings::Override(LocalRewardedAds::FORCE_FAILURE, "load");
  RewardedAdAdapter::ShowAd();
  run(1);
  tapClose();
  run(0.2);
  EXPECT_EQ(a->retryAttempt, 1);
  EXPECT_EQ(a->retryTimestamp - Util::NowInSeconds(), 2);
}

TEST_F(RewardedAdAdapterTest, OnlyAnAdWatchedToItsRewardAndClosedIsPassedOn) {
  RewardedAdAdapter* a = adapter();
  run(3);
  ASSERT_TRUE(a->initialized);
  ASSERT_TRUE(RewardedAdAdapter::AdReady());

  // Closed early: nothing, and the next ad loads.
  RewardedAdAdapter::ShowAd();
  run(1.5);
  EXPECT_FALSE(RewardedAdAdapter::rewardUser());
  tapClose();
  run(0.2);
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(RewardedAdAdapter::AdReady());
  run(2.5);
  ASSERT_TRUE(RewardedAdAdapter::AdReady());

  // Watched to the end: earned at once, passed on only when it is closed.
  RewardedAdAdapter::ShowAd();
  run(3.5);
  EXPECT_TRUE(RewardedAdAdapter::rewardUser());
  EXPECT_FALSE(RewardedAdAdapter::adLoaded());
  EXPECT_EQ(rewards, 0);
  run(10);
  EXPECT_EQ(rewards, 0);
  tapClose();
  EXPECT_EQ(rewards, 0);  // not inside the close
  run(0.2);
  EXPECT_EQ(rewards, 1);
  run(3);
  EXPECT_TRUE(RewardedAdAdapter::AdReady());
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(noAds, 0);
}

TEST_F(RewardedAdAdapterTest, AShowWithoutAnAdSaysSoAndAsksForOne) {
  RewardedAdAdapter* a = adapter();
  Settings::Override(LocalRewardedAds::FILL_PERCENT, "0");
  run(3);
  ASSERT_TRUE(a->initialized);
  const size_t loads = ads->loads.size();
  RewardedAdAdapter::ShowAd();
  EXPECT_EQ(noAds, 1);
  EXPECT_EQ(ads->loads.size(), loads + 1);
  EXPECT_EQ(Scenes::FindRoot(LocalRewardedAds::PANEL), nullptr);

  // A second adapter stands down; the first keeps the service.
  SceneObject* other = Scenes::CreateRoot("Other");
  auto* second = other->Add<RewardedAdAdapter>();
  run(1);
  EXPECT_EQ(RewardedAdAdapter::singleton(), a);
  EXPECT_FALSE(second->enabled);
  EXPECT_EQ(adapter(), a);
}

}  // namespace
}  // namespace lumi
