#include "terminal/TerminalFrontEnd.h"

#include <cstdio>
#include <algorithm>
#include <memory>

#include "ai/AIData.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Prefs.h"
#include "platform/Startup.h"
#include "lobby/Bankroll.h"
#include "lobby/GameStartup.h"
#include "lobby/StartNotices.h"
#include "lobby/Tables.h"
#include "terminal/CursesScreen.h"
#include "terminal/TerminalGame.h"
#include "util/Log.h"
#include "util/StringUtils.h"

namespace lumi::terminal {

int RunTerminal(int table) {
  // The screen is the game's: log lines go to a file in the data folder.
  const std::string logPath = (DataFolder::Path() / "lumipoker.log").string();
  std::unique_ptr<FILE, int (*)(FILE*)> log(std::fopen(logPath.c_str(), "a"), &std::fclose);
  logging::Sink previous = logging::setSink([file = log.get()](logging::Level level, std::string_view text) {
    if (file == nullptr) return;
    std::fprintf(file, "%s: %.*s\n", logging::levelName(level), static_cast<int>(text.size()), text.data());
    std::fflush(file);
  });
  Startup::Run();
  // What the start-up screen does at launch: the statistics and the league
  // points' way to the server.
  GameStartup::Start0();

  TerminalGame game(TablesHost::Instance());
  for (const StartNotice& notice : StartNotices::Take()) game.showAlert(notice.title + "\n\n" + notice.text);
  game.bankroll = [] { return Bankroll::ReturnBankroll(); };
  // Chips left at a table come back as the lobby takes them: at its start
  // (a run that ended at a table) and whenever the hero leaves one.
  Tables::SettleChipsOnTable();
  game.tableLeft = [] { return Tables::SettleChipsOnTable(); };
  int rc = 0;
  {
    CursesScreen screen;
    if (table >= 0 && !game.sitDown(table)) rc = 1;
    Clock& clock = Clock::Current();
    double last = clock.MonotonicSeconds();
    while (!game.quitRequested()) {
      // Waiting for a key paces the frames.
      for (int key = screen.nextKey(16); key != -1; key = screen.nextKey(0)) game.key(key);
      const double now = clock.MonotonicSeconds();
      const float dt = static_cast<float>(std::min(now - last, 0.1));
      last = now;
      game.frame(dt);
      screen.draw(game.render(screen.cols(), screen.rows()));
    }
  }
  AIData::waitForBackground();  // a run that quit before sitting down
  logging::setSink(previous);
  return rc;
}

}  // namespace lumi::terminal
