#pragma once
// A fresh world for league tests: no server chosen yet, short network bounds,
// a recording stand-in for the screens, and helpers that run frames until the
// transport has delivered.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/AppConfig.h"
#include "league/NetworkRequest.h"
#include "league/NetworkTools.h"
#include "league/Networking.h"
#include "platform/Device.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

namespace lumi::test {

class LeagueWorldTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Settings::Override("league.connect_timeout_ms", "1000");
    Settings::Override("league.read_timeout_ms", "400");
    ui = std::make_shared<RecordingNetworkingUi>();
    Networking::SetUi(ui);
  }

  void TearDown() override {
    // Replies still on their way would land in the next test.
    NetworkRequest::WaitForIdle(20000);
    frames(2);
    // Those frames may have sent a request of their own (the league panel's
    // refresh): its thread must be done before the statics are reset.
    NetworkRequest::WaitForIdle(20000);
    WorldTest::TearDown();
  }

  // Runs frames until done() holds; false if it never did (bounded).
  bool pumpUntil(const std::function<bool()>& done, int maxFrames = 4000) {
    for (int i = 0; i < maxFrames; ++i) {
      frames(1);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // Every request finished and delivered.
  void settle() {
    ASSERT_TRUE(NetworkRequest::WaitForIdle(20000));
    frames(2);
  }

  std::shared_ptr<RecordingNetworkingUi> ui;
};

}  // namespace lumi::test
