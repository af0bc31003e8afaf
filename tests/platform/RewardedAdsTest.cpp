/*
 * Drives the local rewarded-ad service through loading, showing, closing and failing, and checks
 * the exact order of what it tells its listener. The fixture sets up a short ad and advances time
 * in whole frames, while AdLog gathers the callbacks as text lines that each check takes away.
 * Loads and shows report nothing inside the call, so a test runs at least one frame before it
 * reads the log. Initialising comes before loading and loading before showing; some tests break
 * that order to see the failure lines.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Keys.h"
#include "platform/PointerInput.h"
#include "platform/RewardedAds.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

constexpr SceneId ELSEWHERE{"Elsewhere"};

constexpr const char* UNIT = "5e6f708192a3b4c5";

// Every event, in order, as one line each.
struct AdLog : RewardedAds::Listener {
  std::vector<std::string> lines;
  void OnInitialized() override { lines.push_back("initialized"); }
  void OnAdLoaded(const std::string& unit) override { lines.push_back("loaded " + unit); }
  void OnAdLoadFailed(const std::string& unit, const std::string& error) override { lines.push_back("load failed " + unit + ": " + error); }
  void OnAdDisplayed(const std::string& unit) override { lines.push_back("displayed " + unit); }
  void OnAdDisplayFailed(const std::string& unit, const std::string& error) override {
    lines.push_back("display failed " + unit + ": " + error);
  }
  void OnAdClicked(const std::string& unit) override { lines.push_back("clicked " + unit); }
  void OnAdRevenuePaid(const std::string& unit, double) override { lines.push_back("revenue " + unit); }
  void OnAdReceivedReward(const std::string& unit, const RewardedAds::Reward&) override { lines.push_back("reward " + unit); }
  void OnAdHidden(const std::string& unit, bool rewarded) override {
    lines.push_back("hidden " + unit + (rewarded ? " rewarded" : " unrewarded"));
  }
  // Moves the lines out and leaves the log empty, so the next check sees just what came after this
  // call.
  std::vector<std::string> take() { return std::exchange(lines, {}); }
};

class RewardedAdsTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Settings::Reset();
    // Overrides follow the reset, which would otherwise wipe them. A load for a unit that is not
    // configured here fails as unknown.
    Settings::Override("ads.unit.test", UNIT);
    Settings::Override(LocalRewardedAds::AD_SECONDS, "3");
    PointerInput::Main().Reset();
    PointerInput::Main().SetScreen(720, 1280, 1);
    KeyActions::Reset();
    KeyMap::Reset();
    TextFocus::Reset();
    ads = std::make_shared<LocalRewardedAds>();
    ads->SetListener(&log);
    ads->SetSdkKey("sandbox-key");
  }
  void TearDown() override {
    Scenes::Reset();
    ads.reset();
    KeyActions::Reset();
    KeyMap::Reset();
    TextFocus::Reset();
    Settings::Reset();
    WorldTest::TearDown();
  }
  // Turns seconds into frames of 1/60 s. The 0.5 rounds to the nearest frame, since the cast cuts
  // off: 1.9 s gives 114 frames and 0.1 s gives 6, together the 120 frames of a 2 s load.
  void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f), 1.0f / 60); }
  // A failed ASSERT in a helper leaves the helper and not the test, so the test still runs on.
  void initialize() {
    ads->Initialize();
    seconds(LocalRewardedAds::INITIALIZE_SECONDS);
    ASSERT_EQ(log.take(), (std::vector<std::string>{"initialized"}));
  }
  void load() {
    ads->LoadRewardedAd(UNIT);
    seconds(2);
    ASSERT_TRUE(ads->IsReady(UNIT));
    log.take();
  }
  // Presses and releases at the object's place on screen within one frame. True means the object
  // was found, not that it reacted; the effect shows in the log or the panel after a later frame.
  bool tap(const std::string& path) {
    SceneObject* o = Scenes::Find(std::string(LocalRewardedAds::PANEL) + "/" + path);
    if (o == nullptr) return false;
    const Vec2 at = PointerInput::Main().ScreenPositionOf(o);
    PointerInput::Main().Press(at);
    PointerInput::Main().Release(at);
    return true;
  }
  std::string text(const std::string& path) {
    SceneObject* o = Scenes::Find(std::string(LocalRewardedAds::PANEL) + "/" + path);
    return o != nullptr ? o->Get<TextLabel>()->text : "(none)";
  }

  AdLog log;
  std::shared_ptr<LocalRewardedAds> ads;
};

TEST_F(RewardedAdsTest, AnAdLoadsAfterItsDelayPlaysToTheEndAndOnlyThenEarnsItsReward) {
  initialize();
  ads->LoadRewardedAd(UNIT);
  ads->LoadRewardedAd(UNIT);  // one at a time
  seconds(1.9f);
  EXPECT_FALSE(ads->IsReady(UNIT));
  seconds(0.1f);
  EXPECT_TRUE(ads->IsReady(UNIT));
  // A single line proves that the second request was dropped while the first was under way.
  EXPECT_EQ(log.take(), (std::vector<std::string>{std::string("loaded ") + UNIT}));

  // The game's own key and the screen beneath wait while the ad plays.
  SceneObject* table = Scenes::CreateRoot("Table");
  int folds = 0;
  KeyMap::Map(Key::F, "fold");
  KeyActions::Bind("fold", table, [&] { ++folds; });
  ads->ShowRewardedAd(UNIT);
  EXPECT_TRUE(ads->IsShowing());
  EXPECT_FALSE(ads->IsReady(UNIT));
  EXPECT_TRUE(log.lines.empty());  // nothing inside the call
  frames(1);
  EXPECT_EQ(log.take(), (std::vector<std::string>{std::string("displayed ") + UNIT, std::string("revenue ") + UNIT}));
  EXPECT_EQ(text("Countdown"), "Reward in 3 s");
  EXPECT_TRUE(KeyInput::Press(Key::F));
  EXPECT_EQ(folds, 0);
  Scenes::Register(ELSEWHERE, [] { Scenes::CreateRoot("Lobby"); });
  Scenes::LoadNow(ELSEWHERE);  // the ad stays over the next screen
  ASSERT_NE(ads->panel(), nullptr);
  EXPECT_TRUE(tap("Video"));
  // The countdown rounds the time left up. Of the ad's 180 frames, 1 + 90 leave about 1.5 s, shown
  // as 2; 84 more leave about 0.1 s, shown as 1; the last 6 pass the end.
  seconds(1.5f);
  EXPECT_EQ(text("Countdown"), "Reward in 2 s");
  EXPECT_EQ(log.take(), (std::vector<std::string>{std::string("clicked ") + UNIT}));
  seconds(1.4f);
  EXPECT_EQ(text("Countdown"), "Reward in 1 s");
  EXPECT_TRUE(log.lines.empty());
  seconds(0.1f);
  EXPECT_EQ(text("Countdown"), "Reward earned");
  EXPECT_EQ(log.take(), (std::vector<std::string>{std::string("reward ") + UNIT}));
  seconds(5);
  EXPECT_TRUE(log.lines.empty());  // paid once, and it waits to be closed

  EXPECT_TRUE(tap("Close"));
  frames(1);
  EXPECT_EQ(log.take(), (std::vector<std::string>{std::string("hidden ") + UNIT + " rewarded"}));
  EXPECT_EQ(Scenes::FindRoot(LocalRewardedAds::PANEL), nullptr);
  EXPECT_FALSE(ads->IsShowing());
  EXPECT_FALSE(TextFocus::Active());
  // The next ad is a new load.
  load();
}

TEST_F(RewardedAdsTest, ClosingBeforeTheEndEarnsNothingAndSaysSo) {
  initialize();
  for (const bool byEscape : {false, true}) {
    load();
    ads->ShowRewardedAd(UNIT);
    seconds(2.5f);
    if (byEscape) {
      EXPECT_TRUE(KeyInput::Press(Key::Escape));
    } else {
      EXPECT_TRUE(tap("Close"));
    }
    // Carries the clock to 3.5 s, past the moment of the reward, to show that a closed ad no
    // longer earns. Revenue is reported all the same, as it comes with the display.
    seconds(1);
    EXPECT_EQ(log.take(), (std::vector<std::string>{std::string("displayed ") + UNIT, std::string("revenue ") + UNIT,
                                                   std::string("hidden ") + UNIT + " unrewarded"}))
        << (byEscape ? "Esc" : "close box");
    EXPECT_EQ(ads->panel(), nullptr);
  }
  // An ad left on screen by a service that went away still closes.
  load();
  ads->ShowRewardedAd(UNIT);
  // Drops the fixture's reference while the panel is open, so the panel has to close without it.
  // TearDown resets the empty pointer again, which does nothing.
  ads.reset();
  EXPECT_TRUE(tap("Close"));
  frames(1);
  EXPECT_EQ(Scenes::FindRoot(LocalRewardedAds::PANEL), nullptr);
}

TEST_F(RewardedAdsTest, FailuresAreReportedInALaterFrameAndALoadCanBeTriedAgain) {
  const std::string unit = UNIT;
  // Before initialisation, and for a unit nobody configured.
  ads->LoadRewardedAd(UNIT);
  EXPECT_TRUE(log.lines.empty());
  frames(1);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"load failed " + unit + ": the ad service is not initialised"}));
  initialize();
  ads->LoadRewardedAd("0000");
  ads->ShowRewardedAd(UNIT);
  frames(1);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"load failed 0000: unknown ad unit \"0000\"", "display failed " + unit + ": no ad is loaded"}));

  struct Case {
    const char* setting;
    const char* value;
  };
  for (const Case& c : {Case{LocalRewardedAds::FILL_PERCENT, "0"}, Case{LocalRewardedAds::FORCE_FAILURE, "load"}}) {
    Settings::Override(c.setting, c.value);
    ads->LoadRewardedAd(UNIT);
    seconds(2);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"load failed " + unit + ": no fill"})) << c.setting;
    EXPECT_FALSE(ads->IsReady(UNIT));
    // Clears the failure setting for the next round, and with it the unit and the 3 s ad length
    // from SetUp. The unit has to be put back; the length does not, as no ad plays later in this
    // test.
    Settings::Reset();
    Settings::Override("ads.unit.test", UNIT);
  }
  // A failed show uses the ad up: the next show needs a new load.
  load();
  // Set after the load, so that the failure under test is the show's.
  Settings::Override(LocalRewardedAds::FORCE_FAILURE, "display");
  ads->ShowRewardedAd(UNIT);
  frames(1);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"display failed " + unit + ": the ad could not be shown"}));
  EXPECT_FALSE(ads->IsReady(UNIT));
  EXPECT_EQ(ads->panel(), nullptr);
}

TEST_F(RewardedAdsTest, WithoutAnSdkKeyTheServiceNeverStarts) {
  test::LogCapture capture;
  ads->SetSdkKey("");
  ads->Initialize();
  seconds(1);
  EXPECT_FALSE(ads->IsInitialized());
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(capture.contains("no SDK key"));
  // The refused start is not final: once a key is set, the same service initialises.
  ads->SetSdkKey("sandbox-key");
  initialize();
}

}  // namespace
}  // namespace lumi
