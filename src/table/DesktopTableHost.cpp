/*
 * Answers the table's requests to its host on the desktop, where bankroll, cookies and ads have no
 * service behind them. Most calls log or show a notice and let play go on. The table's number is
 * noted when it opens and again when it closes, and TableClosed also records the hero's chips
 * before it clears the saved amount and pops the scene.
 */
#include "table/DesktopTableHost.h"

#include "engine/Game.h"
#include "platform/Prefs.h"
#include "ui/Iris.h"
#include "ui/SceneStack.h"
#include "util/Log.h"

namespace lumi {

DesktopTableHost& DesktopTableHost::Instance() {
  // Created on the first call and shared by every caller afterwards.
  static DesktopTableHost host;
  return host;
}

bool DesktopTableHost::hasInitialScene() const { return SceneStack::initialSceneSet; }

// Fifty big blinds, so a blind of 20 gives 1000; the cast keeps the product in 64 bits.
int64_t DesktopTableHost::bankroll() const { return static_cast<int64_t>(50) * Game::bigBlind; }

void DesktopTableHost::subtractFromBankroll(int64_t chips) {
  logging::info("there is no bankroll yet: the buy-in of " + std::to_string(chips) + " is given as table chips");
}

bool DesktopTableHost::useCookie() {
  logging::info("there are no cookies yet: grandma's table opens without one");
  return true;
}

void DesktopTableHost::offerCookieAd() { logging::info("no cookie ads on the desktop"); }

void DesktopTableHost::showLobbyAlert(const std::string& text, bool reloadLobby) {
  lastNotice = text;
  // Set before the message appears, so the flag is in place whenever the alert is closed.
  Iris::reloadSceneOnNextAlertClose = reloadLobby;
  Iris::ShowMessageWithoutTitle(text);
}

void DesktopTableHost::pushGameBoard() {
  lastTable = Game::tableNum;
  SceneStack::PushScene("GameBoard");
}

void DesktopTableHost::viewAd(int reason) {
  const std::string text = reason == Game::AD_FOR_REPLAY
                               ? "Your replays are used up, and rewarded ads are not available here yet."
                               : "Rewarded ads are not available here yet.";
  lastNotice = text;
  logging::info("no rewarded ads on the desktop (reason " + std::to_string(reason) + ")");
  Iris::ShowMessageWithoutTitle(text);
}

void DesktopTableHost::promptToDoubleLeaguePoints() {
  logging::info("no lobby to offer doubling the league points");
}

void DesktopTableHost::TableClosed() {
  Prefs& prefs = Prefs::Current();
  lastTable = Game::tableNum;
  // Her real chips: a replay's never reach "chips_on_table".
  const Game* table = Game::singleton;
  // From table 1 up the saved chips count. Below 1 the live stack of seat 0 is read, or the saved
  // value when there is no game.
  lastChips = lastTable >= 1 || table == nullptr ? prefs.GetInt("chips_on_table", 0) : table->stack(0);
  logging::info("the hero left table " + std::to_string(lastTable) + " with " + std::to_string(lastChips) +
                " chips; there is no bankroll to return them to yet, so they are not kept");
  // No bankroll paid for them, so no later lobby may credit them.
  prefs.SetInt("chips_on_table", 0);
  // Saved before the pop, so the scene uncovered next finds 0 chips on the table.
  prefs.Save();
  SceneStack::PopTopScene();
}

}  // namespace lumi
