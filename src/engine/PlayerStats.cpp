/*
 * Keeps a rolling list of pre-flop action texts in the session's state, mirrors it to a file in
 * the data folder and works out two percentages from it. UpdateStats appends a hand, drops the
 * oldest beyond the limit and saves at once; VPIP and PFR read the same list on demand, so Load
 * has to run before they can reflect earlier play. League points take another route: the total
 * lives in the wallet, and a new one also goes to the session's sender if there is one.
 */
#include "engine/PlayerStats.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/Game.h"
#include "engine/Wallet.h"
#include "platform/DataFolder.h"
#include "platform/FileUtil0.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/Message.h"

namespace lumi {

PlayerStats::State& PlayerStats::state() { return Session::Current().state<State>(); }

int64_t PlayerStats::currentLeaguePoints() { return Wallet::Current().leaguePoints(); }

std::string PlayerStats::FilePath() { return DataFolder::PathString() + "/" + FILE_NAME; }

void PlayerStats::Load() {
  std::string why;
  auto bytes = files::readWhole(FilePath(), &why);
  // No bytes and no reason counts as nothing saved yet and leaves the list as it is. A reason
  // means the read failed, which is handled like a file that does not parse.
  if (!bytes && why.empty()) return;
  if (bytes) {
    try {
      // The same layout as a persistent list: a count, then the texts.
      state().preflopActions = PersistentList::ParseList(std::move(*bytes));
      return;
    } catch (const std::exception& e) {
      why = e.what();
    }
  }
  // The next save would replace it: the damaged file is kept aside first.
  std::string error;
  if (const auto aside = DataFolder::KeepDamaged(FilePath(), &error)) {
    logging::warning("preflop_actions is damaged (" + why + "); kept as " + aside->string() + ", starting afresh");
  } else {
    logging::error("preflop_actions is damaged (" + why + ") and could not be moved aside: " + error);
  }
}

void PlayerStats::Save() {
  const State& s = state();
  if (!s.persist) return;
  Message message;
  // The count goes first because Load parses the file as a persistent list; changing this order
  // would make saved files unreadable.
  message.write4Bytes(static_cast<int32_t>(s.preflopActions.size()));
  for (const auto& text : s.preflopActions) message.writeString(text);
  try {
    FileUtil0::WriteFileBytes(FilePath(), message.returnBytes());
  } catch (const std::exception& e) {
    // The table plays on; the next hand tries again.
    logging::error(std::string("could not save preflop_actions: ") + e.what());
  }
}

void PlayerStats::UpdateStats(const std::string& preflopActionsForHand) {
  std::vector<std::string>& actions = state().preflopActions;
  actions.push_back(preflopActionsForHand);
  while (actions.size() > MAX_HANDS) actions.erase(actions.begin());
  Save();
}

double PlayerStats::VPIP() {
  const std::vector<std::string>& actions = state().preflopActions;
  if (actions.size() < 5) return 0;
  // A hand counts once however many calls or raises its text holds. With 20 hands, 5 of them
  // containing a 1 or a 2, the result is 25.0.
  const auto n = std::count_if(actions.begin(), actions.end(), [](const std::string& t) {
    return t.find('1') != std::string::npos || t.find('2') != std::string::npos;
  });
  return 100.0 * static_cast<double>(n) / static_cast<double>(actions.size());
}

float PlayerStats::PFR() {
  const std::vector<std::string>& actions = state().preflopActions;
  if (actions.size() < 5) return 0;
  const auto n = std::count_if(actions.begin(), actions.end(),
                               [](const std::string& t) { return t.find('2') != std::string::npos; });
  return static_cast<float>(100.0 * static_cast<double>(n) / static_cast<double>(actions.size()));
}

void PlayerStats::AddToLeaguePoints(int64_t chipsWon) {
  if (Game::shared().tableNum == 0) return;
  const int64_t total = chipsWon + currentLeaguePoints();
  // The sender gets the new total, not the chips just won.
  Wallet::Current().setLeaguePoints(total);
  if (auto* sender = Session::Current().service<LeaguePointsSender>()) sender->sendLeaguePoints(total);
}

}  // namespace lumi
