#pragma once
// A lobby for tests that open a table: a bankroll in memory, cookies and a
// scene stack always there, and nothing else happening; a test overrides
// what it watches.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/TableHooks.h"
#include "support/MemoryWallet.h"

namespace lumi::test {

class QuietLobby : public TableHost, public MemoryWallet {
 public:
  explicit QuietLobby(int64_t chips = 1000000) : MemoryWallet(chips) {}
  bool hasInitialScene() const override { return true; }
  TableWallet& wallet() override { return *this; }
  bool useCookie() override { return true; }
  void offerCookieAd() override {}
  void showLobbyAlert(const std::string&, bool) override {}
  void pushGameBoard() override {}
  void hideLeagueRanking() override {}
  void viewAd(int) override {}
  void promptToDoubleLeaguePoints() override {}
  std::optional<std::string> leagueUsername() const override { return std::nullopt; }
};

}  // namespace lumi::test
