// lumipoker: the game in a desktop window.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/FrontEnd.h"
#include "app/Options.h"
#include "game/GameParts.h"
#include "platform/Session.h"
#include "table/Sounds.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const lumi::app::ParseResult parsed = lumi::app::ParseOptions(args);
  if (!parsed.options) {
    std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
    return parsed.exitCode;
  }
  // The game's state lives here, torn down in order when the game ends.
  lumi::ScopedSession session;
  session.session().provide<lumi::TableSoundPlayer>(std::make_unique<lumi::SoundsPlayer>());
  // Every scene, start-up step and the first scene, for this session.
  lumi::RegisterGameParts();
  return lumi::app::RunFrontEnd(*parsed.options);
}
