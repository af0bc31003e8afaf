#pragma once
// The lobby's side of a table on the desktop, until the lobby exists: the
// table opens on top of the sit-down screen and closes back to it. There is
// no bankroll, no cookies and no ads yet, and it says so instead of
// pretending: every table is given exactly its buy-in as table chips, and
// the chips the hero leaves with are not kept anywhere.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/TableHooks.h"

namespace lumi {

class DesktopTableHost : public TableHost {
 public:
  static DesktopTableHost& Instance();

  bool hasInitialScene() const override;
  // Exactly one buy-in of the table being opened.
  int64_t bankroll() const override;
  void subtractFromBankroll(int64_t chips) override;
  bool useCookie() override;
  void offerCookieAd() override;
  void showLobbyAlert(const std::string& text, bool reloadLobby) override;
  void pushGameBoard() override;
  void hideLeagueRanking() override {}
  void viewAd(int reason) override;
  void promptToDoubleLeaguePoints() override;
  std::optional<std::string> leagueUsername() const override { return std::nullopt; }

  // The hero left: the table goes back to the desktop's sit-down screen.
  void TableClosed();

  // What the sit-down screen tells: the last table and what she left it with.
  int lastTable = -1;
  int lastChips = 0;
  // The last text the host could not show anywhere but the log.
  std::string lastNotice;
};

}  // namespace lumi
