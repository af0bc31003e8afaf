#include "terminal/TerminalFrontEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <memory>

#include "ai/AIData.h"
#include "engine/AppConfig.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Links.h"
#include "platform/Prefs.h"
#include "platform/Startup.h"
#include "lobby/Bankroll.h"
#include "lobby/GameStartup.h"
#include "lobby/StartNotices.h"
#include "lobby/Tables.h"
#include "terminal/CursesScreen.h"
#include "terminal/TerminalGame.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/StringUtils.h"

namespace lumi::terminal {

int RunTerminal(int table, int frames, const std::string& notice) {
  // The screen is the game's: log lines go to a file in the data folder.
  const std::string logPath = (DataFolder::Path() / "lumipoker.log").string();
  // Owner-only, like the rest of the player's files.
  const int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, files::PRIVATE_FILE);
  FILE* logFile = logFd >= 0 ? ::fdopen(logFd, "a") : nullptr;
  if (logFile == nullptr && logFd >= 0) ::close(logFd);
  std::unique_ptr<FILE, int (*)(FILE*)> log(logFile, &std::fclose);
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
  for (const StartNotice& start : StartNotices::Take()) game.showAlert(start.title + "\n\n" + start.text);
  game.bankroll = [] { return Bankroll::ReturnBankroll(); };
  // The classic lobby's start, as the window's: chips left at a table come
  // back (a run that ended at one), and the ads for cookies and replays pay.
  // The tournament edition's lobby starts with its own scene.
  if (AppConfig::usingClassic()) {
    TerminalGame::EnsureLobbyScene();
    Tables::StartLobby();
  }
  game.tableLeft = [] { return Tables::SettleChipsOnTable(); };
  // No browser opens from here (and one started would write over the
  // screen): the player is given the address instead.
  Links::Opener previousOpener = Links::SetOpener([&game](const std::string& url) {
    game.showAlert("Open this address in a browser:\n\n" + url);
    return true;
  });
  int rc = 0;
  if (!notice.empty()) logging::info(notice);
  game.setNotice(notice);
  {
    CursesScreen screen;
    if (table >= 0 && !game.sitDown(table)) rc = 1;
    Clock& clock = Clock::Current();
    double last = clock.MonotonicSeconds();
    bool inputOpen = true;
    for (int n = 0; !game.quitRequested() && inputOpen && (frames == 0 || n < frames); ++n) {
      // Waiting for a key paces the frames.
      for (int key = screen.nextKey(16); key != -1; key = screen.nextKey(0)) {
        if (key == keys::EndOfInput) {
          // Nobody is left to play: the game ends as if she quit.
          logging::info("the terminal's input ended");
          inputOpen = false;
          break;
        }
        game.key(key);
      }
      const double now = clock.MonotonicSeconds();
      const float dt = static_cast<float>(std::min(now - last, 0.1));
      last = now;
      game.frame(dt);
      screen.draw(game.render(screen.cols(), screen.rows()));
    }
  }
  Links::SetOpener(std::move(previousOpener));
  AIData::waitForBackground();  // a run that quit before sitting down
  logging::setSink(previous);
  return rc;
}

}  // namespace lumi::terminal
