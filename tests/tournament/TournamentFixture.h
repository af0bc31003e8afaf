#pragma once
// A fresh world with a small roster of our own, so the field's characters
// and names are known.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/AppConfig.h"
#include "engine/Game.h"
#include "platform/Device.h"
#include "engine/TableHooks.h"
#include "league/NetworkRequest.h"
#include "platform/FileUtil0.h"
#include "support/QuietLobby.h"
#include "support/TestSupport.h"
#include "tournament/Tournament.h"

namespace lumi::test {

class FakeLobby : public test::QuietLobby {
 public:
  FakeLobby() : QuietLobby(0) {}
  std::vector<std::string> alerts;
  std::vector<int> ads;
  int tablesPushed = 0;
  void showLobbyAlert(const std::string& text, bool) override { alerts.push_back(text); }
  void pushGameBoard() override { ++tablesPushed; }
  void viewAd(int reason) override { ads.push_back(reason); }
};

class TournamentTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
    useRoster([this](int) { return next++ % 7; });
  }
  void TearDown() override {
    // The stats bar asks the league server for the edition's parameters:
    // its thread ends before the statics are reset.
    NetworkRequest::WaitForIdle(10000);
    WorldTest::TearDown();
  }
  void useRoster(std::function<int(int)> draw) {
    Tournament::roster().RandomOpponentIndex = std::move(draw);
    Tournament::roster().ReturnName = [](int i) { return "Char" + std::to_string(i); };
    Tournament::roster().ReturnSprite = [](int i) { return "face_" + std::to_string(i); };
  }
  static Bytes file(const std::string& path) { return FileUtil0::ReadFileBytes(path).value_or(Bytes{}); }
  static void write(const std::string& path, const Bytes& bytes) { FileUtil0::WriteFileBytes(path, bytes); }
  // Sets the field's stacks by hand: the hero's, then the opponents'.
  static void field(int hero, const std::vector<int>& opponents) {
    Tournament::playerStack() = hero;
    Tournament::opponentStacks() = opponents;
    Tournament::opponentBotIndicies().assign(opponents.size(), 0);
    Tournament::opponentNames().assign(opponents.size(), "x");
    Tournament::updateStats();
  }
  int next = 0;
};

}  // namespace lumi::test
