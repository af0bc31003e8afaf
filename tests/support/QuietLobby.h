#pragma once
// A lobby for tests that open a table: a fixed bankroll, cookies and a
// scene stack always there, and nothing else happening; a test overrides
// what it watches.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/TableHooks.h"

namespace lumi::test {

class QuietLobby : public TableHost {
 public:
  explicit QuietLobby(int64_t chips = 1000000) : chips_(chips) {}
  bool hasInitialScene() const override { return true; }
  int64_t bankroll() const override { return chips_; }
  void subtractFromBankroll(int64_t) override {}
  bool useCookie() override { return true; }
  void offerCookieAd() override {}
  void showLobbyAlert(const std::string&, bool) override {}
  void pushGameBoard() override {}
  void hideLeagueRanking() override {}
  void viewAd(int) override {}
  void promptToDoubleLeaguePoints() override {}
  std::optional<std::string> leagueUsername() const override { return std::nullopt; }

 private:
  int64_t chips_;
};

}  // namespace lumi::test
