// pokertool sim: whole hands at a headless table, every seat played by a
// computer player (the game's bots by default), judged by an independent
// referee (the legal sizes, the turns, the streets, the pots and their
// winners), and reporting what each seat won.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "Commands.h"
#include "ai/SelfPlay.h"
#include "engine/AppConfig.h"
#include "engine/Game.h"
#include "engine/TableAudit.h"
#include "platform/Clock.h"

namespace lumi::tool {
namespace {

struct Options {
  long hands = 0;
  bool seeded = false;
  int64_t seed = 0;
  int opponents = 5;
  int table = 2;
  bool random = false;
  bool charts = false;
  bool expert = false;
  std::vector<int> callers, raisers;
};

int parse(const std::vector<std::string>& args, Options& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](auto& out, int64_t lo, int64_t hi) {
      int64_t n = 0;
      if (!optionNumber(args, i, lo, hi, n)) return false;
      out = static_cast<std::remove_reference_t<decltype(out)>>(n);
      return true;
    };
    int64_t v = 0;
    if (a == "--hands") {
      if (!value(o.hands, 1, 100000000)) return usageError("sim", "--hands wants a count from 1 to 100000000");
    } else if (a == "--seed") {
      if (!value(o.seed, INT64_MIN, INT64_MAX)) return usageError("sim", "--seed wants a number");
      o.seeded = true;
    } else if (a == "--opponents") {
      if (!value(v, 1, 5) || (v != 1 && v != 3 && v != 5)) return usageError("sim", "--opponents wants 1, 3 or 5");
      o.opponents = static_cast<int>(v);
    } else if (a == "--table") {
      if (!value(v, 0, 7)) return usageError("sim", "--table wants 0 to 7");
      o.table = static_cast<int>(v);
    } else if (a == "--caller") {
      if (!value(v, 0, 5)) return usageError("sim", "--caller wants a seat from 0 to 5");
      o.callers.push_back(static_cast<int>(v));
    } else if (a == "--raiser") {
      if (!value(v, 0, 5)) return usageError("sim", "--raiser wants a seat from 0 to 5");
      o.raisers.push_back(static_cast<int>(v));
    } else if (a == "--random") {
      o.random = true;
    } else if (a == "--bots") {
      if (i + 1 >= args.size() || (args[i + 1] != "classic" && args[i + 1] != "expert")) {
        return usageError("sim", "--bots wants classic or expert");
      }
      o.expert = args[++i] == "expert";
    } else if (a == "--charts") {
      o.charts = true;
    } else {
      return usageError("sim", "unexpected argument '" + a + "'");
    }
  }
  if (o.hands == 0) return usageError("sim", "--hands is required");
  return 0;
}

const char* playerName(SelfPlay::Player p) {
  switch (p) {
    case SelfPlay::Player::Bot:
      return "bot";
    case SelfPlay::Player::Caller:
      return "caller";
    case SelfPlay::Player::Raiser:
      return "raiser";
    case SelfPlay::Player::Expert:
      return "expert";
    default:
      return "random";
  }
}

int runSim(const std::vector<std::string>& args) {
  Options o;
  if (const int rc = parse(args, o); rc != 0) return rc;

  SystemClock wall;
  if (!o.seeded) o.seed = static_cast<int64_t>(wall.SeededUniform() * 9.0e15) + 1;
  const int previousCharts = AppConfig::newAIVariation2;
  if (o.charts) AppConfig::newAIVariation2 = 1;
  SelfPlay::Options options;
  options.seed = o.seed;
  options.table = o.table;
  options.opponents = o.opponents;
  for (auto& p : options.players) {
    p = o.random ? SelfPlay::Player::Random : o.expert ? SelfPlay::Player::Expert : SelfPlay::Player::Bot;
  }
  for (int seat : o.callers) options.players[static_cast<size_t>(seat)] = SelfPlay::Player::Caller;
  for (int seat : o.raisers) options.players[static_cast<size_t>(seat)] = SelfPlay::Player::Raiser;

  std::string broken;
  long played = 0, showdowns = 0, rebuys = 0;
  std::array<int64_t, 6> net{};
  std::array<int, 6> seated{};
  int64_t tableTotal = 0, expected = 0;
  TableAudit::Counts counts;
  long faults = 0;
  std::array<int, 6> finalStacks{};
  double seconds = 0;
  {
    SelfPlay play(options);
    seated = play.startingStacks();
    const double start = wall.MonotonicSeconds();
    while (play.handsPlayed() < o.hands && play.playHand()) {
    }
    seconds = wall.MonotonicSeconds() - start;
    broken = play.why();
    played = play.handsPlayed();
    showdowns = play.showdowns();
    rebuys = play.rebuys();
    net = play.net();
    for (int s = 0; s < 6; ++s) {
      finalStacks[static_cast<size_t>(s)] = play.game().stack(s);
      tableTotal += finalStacks[static_cast<size_t>(s)];
    }
    expected = play.game().expectedTableTotal();
    counts = play.audit().counts();
    faults = play.audit().faultCount();
  }
  AppConfig::newAIVariation2 = previousCharts;

  std::printf("seed %lld, table %d (blinds %d/%d), %d opponents%s\n", static_cast<long long>(o.seed), Game::tableNum,
              Game::smallBlind, Game::bigBlind, o.opponents, o.charts ? ", preflop charts on" : "");
  std::printf("hands played %ld, %.0f hands/s, %ld showdowns, %ld rebuys\n", played,
              seconds > 0 ? played / seconds : 0.0, showdowns, rebuys);
  std::printf("final stacks:");
  for (int s : finalStacks) std::printf(" %d", s);
  std::printf("\nchips on the table %lld (expected %lld)\n", static_cast<long long>(tableTotal),
              static_cast<long long>(expected));
  std::printf("referee: %ld faults in %ld hands, %ld actions, %ld showdowns\n", faults, counts.hands, counts.actions,
              counts.showdowns);
  std::printf("  %ld full raises, %ld all-ins, %ld of them short raises; betting not reopened %ld times, reopened by "
              "short all-ins %ld times\n",
              counts.fullRaises, counts.allIns, counts.shortAllIns, counts.notReopened, counts.reopened);
  std::printf("  %ld side pots, %ld split pots, %ld odd chips\n", counts.sidePots, counts.splitPots, counts.oddChips);
  std::printf("  illegal requests turned into the nearest legal action: %ld below the minimum raise, %ld raises the "
              "betting was not open to; %ld raises beyond the stack went all in\n",
              counts.belowMinimum, counts.notOpen, counts.beyondStack);
  std::printf("seat  player  chips won  per 100 hands  big blinds per 100 hands\n");
  for (int s = 0; s < 6; ++s) {
    if (seated[static_cast<size_t>(s)] == 0) continue;
    const double per100 = played > 0 ? 100.0 * static_cast<double>(net[static_cast<size_t>(s)]) / played : 0.0;
    std::printf("%4d  %-6s  %9lld  %13.1f  %24.2f\n", s, playerName(options.players[static_cast<size_t>(s)]),
                static_cast<long long>(net[static_cast<size_t>(s)]), per100, per100 / Game::bigBlind0);
  }
  if (!broken.empty()) {
    std::fprintf(stderr, "pokertool sim: invariant broken in hand %ld: %s\n", played + 1, broken.c_str());
    return 1;
  }
  return 0;
}

const Registrar registrar(
    {"sim", "--hands N [--seed S] [--opponents 1|3|5] [--table 0-7] [--caller SEAT]... [--raiser SEAT]... [--charts] "
     "[--random] [--bots classic|expert]",
     "play N hands at a headless table with a computer player in every seat (the hero's too): the game's bots "
     "(the classic level, or with --bots expert the expert level), "
     "always-call players at the --caller seats, always-raise players at the --raiser seats, or with --random "
     "random players; busted seats buy back in (from the deepest stack when it can spare them), a referee "
     "with its own account of the rules judges every action, street and payout (any fault exits 1), and each "
     "seat's winnings are reported",
     &runSim});

}  // namespace
}  // namespace lumi::tool
