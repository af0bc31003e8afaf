// pokertool mtt: a whole tournament headless, the game's bots in every seat
// of the hero's table (the hero's too), the other tables simulated, the
// field's chips checked after every action of the hero and every hand.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "engine/HandRecorder.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/DurableWriter.h"
#include "platform/Prefs.h"
#include "ai/BotLevels.h"
#include "tournament/HeadlessTournament.h"
#include "tournament/Tournament.h"

namespace lumi::tool {
namespace {

int runMtt(const std::vector<std::string>& args) {
  int64_t tournament = -1, seed = 0, secondsPerHand = 30;
  bool seeded = false, status = false;
  int botLevel = -1;
  std::string dataDir, history;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--tournament") {
      if (!optionNumber(args, i, 0, Tournament::NUM_TOURNAMENTS - 1, tournament)) {
        return usageError("mtt", "--tournament wants 0 to " + std::to_string(Tournament::NUM_TOURNAMENTS - 1));
      }
    } else if (a == "--seed") {
      if (!optionNumber(args, i, INT64_MIN, INT64_MAX, seed)) return usageError("mtt", "--seed wants a number");
      seeded = true;
    } else if (a == "--seconds-per-hand") {
      if (!optionNumber(args, i, 0, 3600, secondsPerHand))
        return usageError("mtt", "--seconds-per-hand wants 0 to 3600");
    } else if (a == "--status") {
      status = true;
    } else if (a == "--history") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return usageError("mtt", "--history wants a file");
      history = args[++i];
    } else if (a == "--bots" && i + 1 < args.size() && BotLevels::find(std::string_view(args[i + 1])) != nullptr) {
      botLevel = BotLevels::find(std::string_view(args[++i]))->id;
    } else if (a == "--data-dir") {
      if (i + 1 >= args.size()) return usageError("mtt", "--data-dir wants a folder");
      dataDir = args[++i];
    } else {
      return usageError("mtt", "unexpected argument '" + a + "'");
    }
  }
  if (tournament < 0 && dataDir.empty()) return usageError("mtt", "--tournament is required");
  if (status && dataDir.empty()) return usageError("mtt", "--status wants --data-dir");
  if (status) {
    // What the folder holds, read as the game reads it at start-up, but
    // only read: a damaged file stays where it is for the game to find.
    DataFolder::Set(dataDir);
    auto previousPrefs = Prefs::Use(std::make_shared<Prefs>(DataFolder::Path() / "prefs", Prefs::Access::ReadOnly));
    const int t = Tournament::activeTournamentNum();
    int negative = 0;
    if (t >= 0) {
      Tournament::loadTournament();
      negative = Tournament::playerStack() < 0 ? 1 : 0;
      for (int s : Tournament::opponentStacks()) negative += s < 0 ? 1 : 0;
    }
    std::printf("active %d total %lld alive %d rank %d over %d negative %d hero %d\n", t,
                static_cast<long long>(t >= 0 ? Tournament::totalChips() : 0), Tournament::numAlive(), Tournament::rank(),
                Prefs::Current().GetInt("tournamentOver", 0), negative, Tournament::playerStack());
    Prefs::Use(previousPrefs);
    return 0;
  }
  if (tournament < 0) tournament = 1;

  SystemClock wall;
  if (!seeded) seed = static_cast<int64_t>(wall.SeededUniform() * 9.0e15) + 1;
  // Without a data folder of its own, the run keeps its files in a
  // scratch folder and its preferences in memory.
  std::filesystem::path scratch;
  std::shared_ptr<Prefs> previous;
  if (dataDir.empty()) {
    scratch = std::filesystem::temp_directory_path() / ("pokertool-mtt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    DataFolder::Set(scratch);
    previous = Prefs::Use(std::make_shared<Prefs>());
  } else {
    DataFolder::Set(dataDir);
    previous = Prefs::Use(std::make_shared<Prefs>(DataFolder::Path() / "prefs"));
  }
  auto clock = std::make_shared<FakeClock>();
  clock->SetLocal(2026, 1, 1, 12);
  ScopedClock useClock(clock);

  HeadlessTournament::Options options;
  options.tournament = static_cast<int>(tournament);
  options.seed = seed;
  options.secondsPerHand = static_cast<int>(secondsPerHand);
  options.historyFile = history;
  options.historyFirstNumber = HandRecorder::ClockHandNumber();
  // The level the player chose (the data folder's preferences), unless named.
  options.botLevel = botLevel >= 0 ? botLevel : BotLevels::preferred();
  if (!history.empty() && dataDir.empty()) {
    // A fresh tournament starts a fresh history; a resumed one goes on with its own.
    std::FILE* f = std::fopen(history.c_str(), "w");
    if (f == nullptr) return usageError("mtt", "cannot write the history file " + history);
    std::fclose(f);
  }
  std::string fault;
  long hands = 0, changes = 0, checks = 0;
  int place = 0, prize = 0, level = 0, t = 0;
  bool resumed = false, over = false;
  int64_t total = 0;
  const double start = wall.MonotonicSeconds();
  // The saves go to the durable writer's thread, which writes what has
  // piled up while it synced the last batch; all of it is on the disk
  // before the time is taken.
  DurableWriter::Main().Start();
  {
    HeadlessTournament run(options);
    while (run.playHand()) {
    }
    fault = run.fault();
    hands = run.hands();
    changes = run.tableChanges();
    checks = run.checks();
    place = run.place();
    prize = run.prize();
    resumed = run.resumed();
    over = run.over();
    total = run.expectedTotal();
    level = Tournament::blindLevel();
    t = Tournament::activeTournamentNum();
  }
  DurableWriter::Main().Stop();
  const double seconds = wall.MonotonicSeconds() - start;
  Prefs::Use(previous);
  if (!scratch.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
  }

  std::printf("tournament %d (%d players), seed %lld%s\n", t, Tournament::KINDS[static_cast<size_t>(t < 0 ? 0 : t)].players,
              static_cast<long long>(seed), resumed ? ", resumed" : "");
  if (over) {
    std::printf("place %d, prize %d chips\n", place, prize);
  } else {
    std::printf("not finished\n");
  }
  std::printf("hands %ld, table changes %ld, blind level %d\n", hands, changes, level);
  std::printf("invariants checked %ld times: the field's total stays %lld chips, no stack is negative: %s\n", checks,
              static_cast<long long>(total), fault.empty() ? "held" : "BROKEN");
  std::printf("time %.3f s\n", seconds);
  if (!fault.empty()) {
    std::fprintf(stderr, "pokertool mtt: invariant broken: %s\n", fault.c_str());
    return 1;
  }
  return 0;
}

const Registrar registrar(
    {"mtt", "--tournament 0-4 [--seed S] [--seconds-per-hand N] [--bots classic|expert] [--data-dir DIR [--status]] [--history FILE]",
     "play a whole tournament headless with a computer player in the hero's seat and report her place, the prize, "
     "the hands and the invariants checked (the field's total never changes, no stack is negative); the opponents "
     "play the level the preferences choose (the data folder's), or the one --bots names; with "
     "--data-dir the tournament is kept in that folder and a stopped run resumes from it; --status prints what the folder holds",
     &runMtt});

}  // namespace
}  // namespace lumi::tool
