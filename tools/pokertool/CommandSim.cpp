// pokertool sim: whole hands at a headless table, every seat played by a bot.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "engine/Bits.h"
#include "engine/Game.h"
#include "engine/HandRanking.h"
#include "engine/HeadlessTable.h"
#include "engine/PlayerStats.h"
#include "engine/TableAudit.h"
#include "platform/Clock.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"

namespace lumi::tool {
namespace {

// Picks one of a few fixed score vectors per decision, so the table sees
// folds, checks, calls, every raise size and all-ins.
class MixedVectorBot : public OpponentBot {
 public:
  void takeTurn(Game& game, int seat) override {
    static constexpr FixedVectorBot::Scores CALLER = {0, 10, 0, 0, 0, 0, 0};
    static constexpr FixedVectorBot::Scores RAISER = {0, 2, 5, 3, 3, 2, 0.3};
    static constexpr FixedVectorBot::Scores GIVE_UP = {0, 0, 0, 0, 0, 0, 0};
    static constexpr FixedVectorBot::Scores SHOVE = {0, 0, 0, 0, 0, 0, 1};
    const double r = Bits::random();
    game.takeAction(game.determineActionsStage, seat, r < 0.4 ? CALLER : r < 0.6 ? RAISER : r < 0.97 ? GIVE_UP : SHOVE);
  }
};

struct Options {
  long hands = 0;
  bool seeded = false;
  int64_t seed = 0;
  int opponents = 5;
  int table = 2;
};

int parse(const std::vector<std::string>& args, Options& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](long& out, long lo, long hi) {
      if (i + 1 >= args.size()) return false;
      char* end = nullptr;
      const long v = std::strtol(args[i + 1].c_str(), &end, 10);
      if (end == args[i + 1].c_str() || *end != '\0' || v < lo || v > hi) return false;
      out = v;
      ++i;
      return true;
    };
    long v = 0;
    if (a == "--hands") {
      if (!value(o.hands, 1, 100000000)) return usageError("sim", "--hands wants a count from 1 to 100000000");
    } else if (a == "--seed") {
      if (i + 1 >= args.size()) return usageError("sim", "--seed wants a number");
      char* end = nullptr;
      o.seed = std::strtoll(args[i + 1].c_str(), &end, 10);
      if (end == args[i + 1].c_str() || *end != '\0') return usageError("sim", "--seed wants a number");
      o.seeded = true;
      ++i;
    } else if (a == "--opponents") {
      if (!value(v, 1, 5) || (v != 1 && v != 3 && v != 5)) return usageError("sim", "--opponents wants 1, 3 or 5");
      o.opponents = static_cast<int>(v);
    } else if (a == "--table") {
      if (!value(v, 0, 7)) return usageError("sim", "--table wants 0 to 7");
      o.table = static_cast<int>(v);
    } else {
      return usageError("sim", "unexpected argument '" + a + "'");
    }
  }
  if (o.hands == 0) return usageError("sim", "--hands is required");
  return 0;
}

// The hero's controls, driven by a bot: fold, check or call, or a raise of
// some size (small ones are refused by the table and become calls).
void heroActs(Game& game, HeadlessPresentation& view) {
  const int owed = game.callLevel - game.investmentInStage[0];
  const int stack = game.stack(0);
  const double r = Bits::random();
  if (owed > 0 && r < 0.15) {
    game.FoldHand();
    if (Bits::random() < 0.5) game.FastForward();
    return;
  }
  if (r > 0.75 && stack > owed) {
    const int sizes[] = {
        game.lastRaiseAmount,        game.currentBigBlind(), game.currentPot / 2, game.currentPot, stack,
        game.lastRaiseAmount / 2 + 1};
    int raiseBy = sizes[Bits::random(5)];
    if (raiseBy < 1) raiseBy = game.currentBigBlind();
    view.setHeroPush(std::min(owed + raiseBy, stack));
  }
  game.TakeAction();
}

int runSim(const std::vector<std::string>& args) {
  Options o;
  if (const int rc = parse(args, o); rc != 0) return rc;

  SystemClock wall;
  if (!o.seeded) o.seed = static_cast<int64_t>(wall.SeededUniform() * 9.0e15) + 1;
  ScopedClock scoped(std::make_shared<FakeClock>());
  auto previousPrefs = Prefs::Use(std::make_shared<Prefs>());
  Prefs::Current().SetInt("prefs_opponents", o.opponents == 5 ? 0 : o.opponents == 1 ? 1 : 2);
  PlayerStats::persist = false;
  Scenes::Reset();
  FrameLoop::Main().Reset();
  Game::random().setSeed(o.seed);
  Bits::Singleton().setSeed(o.seed ^ 0x5DEECE66DLL);
  Game::SetTableBlinds(o.table);
  HandRanking::init();

  TableAudit audit;
  auto table =
      std::make_unique<HeadlessTable>(std::make_unique<AuditingBot>(std::make_unique<MixedVectorBot>(), audit));
  Game& game = table->game();
  HeadlessPresentation& view = table->view();
  const auto startingStacks = Game::classicStartingStacks();
  table->seat(startingStacks);
  table->frames(1);

  long played = 0, rebuys = 0, showdowns = 0;
  std::string broken;
  const double start = wall.MonotonicSeconds();
  while (played < o.hands && broken.empty()) {
    for (int seat = 0; seat < Game::SEATS; ++seat) {
      if (startingStacks[static_cast<size_t>(seat)] > 0 && game.stack(seat) == 0) {
        game.addChips(seat, startingStacks[static_cast<size_t>(seat)]);
        ++rebuys;
      }
    }
    const int done = game.handsCompleted();
    if (game.waitingForNextHand() || !game.handPlayed) game.NewHand();
    bool heroPressed = false;
    const bool finished = table->runUntil(
        [&] {
          if (game.waitingForHero() && !heroPressed && !game.folded[0]) {
            heroPressed = true;
            heroActs(game, view);
          } else if (!game.waitingForHero()) {
            heroPressed = false;
          }
          if (const std::string why = TableAudit::checkChips(game); !why.empty()) broken = why;
          return !broken.empty() || game.handsCompleted() > done;
        },
        20000, 0.25f);
    if (!broken.empty()) break;
    if (!finished) {
      broken = "the table stopped in the middle of a hand";
      break;
    }
    // Let a fast-forwarded hand's automatic restart come due before the rebuys.
    if (!game.waitingForNextHand()) table->runUntil([&] { return !Game::handOver; }, 100, 0.25f);
    ++played;
    if (game.showdownSeen) ++showdowns;
    if (game.conservationFaults() != 0) broken = "the table's own chip count found a difference";
    if (!audit.faults.empty()) broken = audit.faults.front();
  }
  const double seconds = wall.MonotonicSeconds() - start;

  std::printf("seed %lld, table %d (blinds %d/%d), %d opponents\n", static_cast<long long>(o.seed), Game::tableNum,
              Game::smallBlind, Game::bigBlind, o.opponents);
  std::printf("hands played %ld, %.0f hands/s, %ld showdowns, %ld rebuys\n", played,
              seconds > 0 ? played / seconds : 0.0, showdowns, rebuys);
  std::printf("final stacks:");
  for (int seat = 0; seat < Game::SEATS; ++seat) std::printf(" %d", game.stack(seat));
  std::printf("\nchips on the table %lld (expected %lld, %d odd chips owed to the next sole winner)\n",
              static_cast<long long>([&] {
                int64_t t = 0;
                for (int s = 0; s < Game::SEATS; ++s) t += game.stack(s);
                return t;
              }()),
              static_cast<long long>(game.expectedTableTotal()), game.pendingOddChips());

  table.reset();
  Scenes::Reset();
  FrameLoop::Main().Reset();
  Prefs::Use(previousPrefs);
  PlayerStats::persist = true;
  if (!broken.empty()) {
    std::fprintf(stderr, "pokertool sim: invariant broken in hand %ld: %s\n", played + 1, broken.c_str());
    return 1;
  }
  return 0;
}

const Registrar registrar({"sim", "--hands N [--seed S] [--opponents 1|3|5] [--table 0-7]",
                           "play N hands at a headless table with a bot in every seat (the hero's too), buying busted "
                           "seats back in, checking after every step that no chip is created or lost",
                           &runSim});

}  // namespace
}  // namespace lumi::tool
