// pokertool sim: whole hands at a headless table, every seat played by a
// computer player (the game's bots by default), judged by an independent
// referee (the legal sizes, the turns, the streets, the pots and their
// winners), and reporting what each seat won.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "Commands.h"
#include "engine/HandRecorder.h"
#include "ai/AIData.h"
#include "ai/BotLevels.h"
#include "ai/SelfPlay.h"
#include "engine/Bits.h"
#include "engine/AppConfig.h"
#include "engine/Game.h"
#include "engine/TableAudit.h"
#include "platform/Clock.h"

namespace lumi::tool {
namespace {

// What the command line asked for. parse fills it, and runSim turns it into the options of
// SelfPlay, whose seats each need a player.
struct Options {
  long hands = 0;
  // Kept apart from the seed so that --seed 0 is a real seed and not taken for a missing one.
  bool seeded = false;
  int64_t seed = 0;
  int opponents = 5;
  int table = 2;
  bool random = false;
  bool charts = false;
  int level = BotLevels::CLASSIC;
  std::vector<int> callers, raisers;
  int threads = 1;
  std::string history;
};

// The hands are dealt at tables of this many, each with its own generators
// seeded from the seed and the table's number, so a seed gives the same
// results however many workers play the tables.
constexpr long TABLE_HANDS = 2000;

int parse(const std::vector<std::string>& args, Options& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Works on the loop's own i, so the step past the value carries over to the loop. On failure
    // out keeps its old value. The cast can't lose anything as long as lo and hi fit the type of
    // out, which each call has to see to.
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
      // The range alone would let 2 and 4 through, so the three allowed counts are checked as
      // well.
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
    } else if (a == "--threads") {
      if (!value(o.threads, 1, 256)) return usageError("sim", "--threads wants a count from 1 to 256");
    } else if (a == "--random") {
      o.random = true;
    } else if (a == "--bots") {
      // The value is a name, not a number, so optionNumber can't read it and i is stepped by hand
      // below. A missing value gives nullptr and so the same message as an unknown name.
      const BotLevel* level = i + 1 < args.size() ? BotLevels::find(std::string_view(args[i + 1])) : nullptr;
      if (level == nullptr) return usageError("sim", "--bots wants " + BotLevels::names(" or "));
      // A level can be known to BotLevels and still have no player here, so it is refused before
      // any hand is dealt.
      if (!SelfPlay::seats(level->id)) return usageError("sim", std::string("self-play cannot seat the level ") + level->name);
      o.level = level->id;
      ++i;
    } else if (a == "--charts") {
      o.charts = true;
    } else if (a == "--history") {
      // An empty name is refused because an empty history means that none was asked for.
      if (i + 1 >= args.size() || args[i + 1].empty()) return usageError("sim", "--history wants a file");
      o.history = args[++i];
    } else {
      return usageError("sim", "unexpected argument '" + a + "'");
    }
  }
  // --hands accepts nothing below 1, so 0 here can only mean that it was not given.
  if (o.hands == 0) return usageError("sim", "--hands is required");
  return 0;
}

// The names are at most six letters, the width of the player column in the report. A player added
// to SelfPlay without a case here would be shown as random.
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

// What one table reports; plain data, so a worker can send it down a pipe.
struct TableResult {
  long played = 0, showdowns = 0, rebuys = 0, faults = 0;
  std::array<int64_t, 6> net{};
  std::array<int, 6> seated{}, finalStacks{};
  int64_t tableTotal = 0, expected = 0;
  // Sent as raw bytes with the rest of the struct, so Counts has to stay free of pointers and of
  // members that own memory.
  TableAudit::Counts counts;
  double seconds = 0;
  // A fixed array and not a std::string, whose pointer would mean nothing in the process that
  // receives the bytes. An empty text means that no invariant broke.
  char broken[512] = {};
};

// Adds field by field, so a counter added to Counts has to be added here too or it is missing from
// the report.
void add(TableAudit::Counts& to, const TableAudit::Counts& c) {
  to.hands += c.hands, to.actions += c.actions, to.showdowns += c.showdowns;
  to.fullRaises += c.fullRaises, to.allIns += c.allIns, to.shortAllIns += c.shortAllIns;
  to.notReopened += c.notReopened, to.reopened += c.reopened;
  to.sidePots += c.sidePots, to.splitPots += c.splitPots, to.oddChips += c.oddChips;
  to.belowMinimum += c.belowMinimum, to.notOpen += c.notOpen, to.beyondStack += c.beyondStack;
}

// Table 0 keeps the seed itself, so a run of one table deals as it always has.
int64_t tableSeed(int64_t seed, long table) { return table == 0 ? seed : seed ^ Bits::hash64(table); }

// Plays one table from start to end in the calling process and copies what the report needs out of
// SelfPlay, which is gone when this returns.
TableResult playTable(const SelfPlay::Options& options, long hands, SystemClock& wall) {
  TableResult r;
  SelfPlay play(options);
  r.seated = play.startingStacks();
  const double start = wall.MonotonicSeconds();
  // The count is tested first, so no hand is dealt beyond the number asked for. playHand returning
  // false ends the table early, and the text from why() goes along with the result.
  while (play.handsPlayed() < hands && play.playHand()) {
  }
  r.seconds = wall.MonotonicSeconds() - start;
  // Cuts a longer text to 511 characters and always ends it with a zero.
  std::snprintf(r.broken, sizeof r.broken, "%s", play.why().c_str());
  r.played = play.handsPlayed();
  r.showdowns = play.showdowns();
  r.rebuys = play.rebuys();
  r.net = play.net();
  // Adds up the chips in front of all six seats; the report prints the sum beside the expected
  // total, so chips lost or made up would show.
  for (int s = 0; s < 6; ++s) {
    r.finalStacks[static_cast<size_t>(s)] = play.game().stack(s);
    r.tableTotal += r.finalStacks[static_cast<size_t>(s)];
  }
  r.expected = play.game().expectedTableTotal();
  r.counts = play.audit().counts();
  r.faults = play.audit().faultCount();
  return r;
}

// A pipe may hand over fewer bytes than asked for, so this goes on until size bytes are in. A
// signal only repeats the read. End of file before that, as when a worker dies halfway, returns
// false and leaves the target partly filled.
bool readAll(int fd, void* to, size_t size) {
  auto* at = static_cast<char*>(to);
  while (size > 0) {
    const ssize_t got = read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// Runs in the worker only. It leaves through _exit, so the exit handlers and stdio buffers copied
// from the parent are not run or flushed a second time. Status 1 tells the parent that the result
// did not get through.
[[noreturn]] void sendAndExit(int fd, const TableResult& r) {
  const auto* at = reinterpret_cast<const char*>(&r);
  size_t left = sizeof r;
  while (left > 0) {
    const ssize_t put = write(fd, at, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) _exit(1);
    at += put;
    left -= static_cast<size_t>(put);
  }
  _exit(0);
}

// Every table of a run of several is played in a worker process forked from
// this one once the data is loaded: the game keeps its state in statics, so
// a process of its own gives each table the same start whichever worker
// plays it. Up to `threads` of them run at once.
bool playTables(const SelfPlay::Options& base, long hands, int threads, std::vector<TableResult>& results,
                SystemClock& wall, std::string& error) {
  // Rounds up: 5000 hands make 3 tables, and handsAt gives them 2000, 2000 and 1000.
  const long tables = (hands + TABLE_HANDS - 1) / TABLE_HANDS;
  // Every table has its slot from the start, found by its number, so the report's order does not
  // depend on which worker ends first.
  results.assign(static_cast<size_t>(tables), TableResult{});
  // Read once, so all tables count from the same base: table 1 starts 2000 above table 0, and no
  // two tables share a hand number.
  const int64_t firstHand = HandRecorder::ClockHandNumber();
  auto optionsFor = [&](long t) {
    SelfPlay::Options o = base;
    o.seed = tableSeed(base.seed, t);
    // Each table writes its own part of the history, numbered as if one
    // table had played them all; the parts are joined in order at the end.
    o.historyFirstNumber = firstHand + t * TABLE_HANDS;
    o.historyTableSuffix = " #" + std::to_string(t + 1);
    // With a single table the history file is written directly; several would mix their hands in
    // it, so each gets a .part file.
    if (!base.historyFile.empty() && tables > 1) o.historyFile = base.historyFile + ".part" + std::to_string(t);
    return o;
  };
  auto handsAt = [&](long t) { return std::min(TABLE_HANDS, hands - t * TABLE_HANDS); };
  if (tables == 1) {
    // A single table needs no process of its own. A broken invariant is no error here: it travels
    // in the result and runSim reports it.
    results[0] = playTable(optionsFor(0), handsAt(0), wall);
    return true;
  }
  // Has to come before the first fork: the workers inherit the loaded data, which is why they can
  // run with loadData off.
  AIData::ensureLoaded();
  Game::SetTableBlinds(base.table);  // for the report, which this process writes
  struct Worker {
    pid_t pid;
    int fd;
    long table;
  };
  std::vector<Worker> running;
  long next = 0;
  bool ok = true;
  // Each round starts workers until `threads` are running or no table is left, then collects one,
  // which frees a place. A failure stops new tables from starting and leaves the loop.
  while (ok && (next < tables || !running.empty())) {
    while (ok && next < tables && static_cast<int>(running.size()) < threads) {
      int fds[2];
      if (pipe(fds) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        ok = false;
        break;
      }
      // Text still waiting in stdio buffers would be copied into the child and could come out
      // twice.
      std::fflush(nullptr);
      const pid_t pid = fork();
      if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        ok = false;
        break;
      }
      if (pid == 0) {
        close(fds[0]);
        SelfPlay::Options o = optionsFor(next);
        o.loadData = false;
        // Doesn't return, so the child never reaches the parent's code below and can't fork
        // workers itself.
        sendAndExit(fds[1], playTable(o, handsAt(next), wall));
      }
      // The parent must drop its copy of the write end, or readAll would wait forever on a worker
      // that died: end of file comes only when every write end is closed. Closing it before the
      // next fork also keeps it out of later workers.
      close(fds[1]);
      // next moves on only here, after the fork, so the child above saw the number of its own
      // table.
      running.push_back({pid, fds[0], next++});
    }
    if (running.empty()) break;
    // Collect the oldest worker; the others keep playing meanwhile.
    const Worker w = running.front();
    running.erase(running.begin());
    // Read before waiting: a worker blocks in write while the pipe is full, so waiting for its
    // exit first could hang both.
    const bool got = readAll(w.fd, &results[static_cast<size_t>(w.table)], sizeof(TableResult));
    close(w.fd);
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The result counts only if all its bytes came and the worker exited with 0; death by a signal
    // fails the WIFEXITED test.
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      error = "the worker for table " + std::to_string(w.table) + " failed";
      ok = false;
    }
  }
  // Workers are left here only after a failure. They are stopped, and waited for so that none
  // stays behind as a zombie.
  for (const Worker& w : running) {
    kill(w.pid, SIGTERM);
    close(w.fd);
    waitpid(w.pid, nullptr, 0);
  }
  // Opened to append, as runSim has already emptied the file. The parts are copied in table order,
  // which puts the hand numbers in order, and are removed after a failed run too. A part that
  // can't be opened is passed over.
  if (!base.historyFile.empty()) {
    std::FILE* out = std::fopen(base.historyFile.c_str(), "a");
    if (out == nullptr) {
      error = "cannot write the history file " + base.historyFile;
      ok = false;
    }
    for (long t = 0; t < tables; ++t) {
      const std::string part = base.historyFile + ".part" + std::to_string(t);
      if (out != nullptr) {
        if (std::FILE* in = std::fopen(part.c_str(), "r")) {
          char buffer[1 << 16];
          for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) std::fwrite(buffer, 1, n, out);
          std::fclose(in);
        }
      }
      std::remove(part.c_str());
    }
    // fclose writes out the last buffered text, so a full disk may show only here.
    if (out != nullptr && std::fclose(out) != 0) {
      error = "cannot write the history file " + base.historyFile;
      ok = false;
    }
  }
  return ok;
}

int runSim(const std::vector<std::string>& args) {
  Options o;
  if (const int rc = parse(args, o); rc != 0) return rc;

  // Done before any hand is played, so a path that can't be written fails at once and not after a
  // long run.
  if (!o.history.empty()) {
    // A new history for every run: hand numbers start again at 1.
    std::FILE* f = std::fopen(o.history.c_str(), "w");
    if (f == nullptr) return usageError("sim", "cannot write the history file " + o.history);
    std::fclose(f);
  }
  SystemClock wall;
  if (!o.seeded) o.seed = static_cast<int64_t>(wall.SeededUniform() * 9.0e15) + 1;
  // The setting is global to the process. It has to be in place before playTables, so that forked
  // workers inherit it, and is put back afterwards whether the run succeeded or not.
  const int previousCharts = AppConfig::params().newAIVariation2;
  if (o.charts) AppConfig::params().newAIVariation2 = 1;
  SelfPlay::Options options;
  options.seed = o.seed;
  options.table = o.table;
  options.opponents = o.opponents;
  options.historyFile = o.history;
  for (auto& p : options.players) {
    p = o.random ? SelfPlay::Player::Random : SelfPlay::forLevel(o.level);
  }
  // These override the player set for every seat above, and raisers come last: a seat given to
  // both --caller and --raiser plays as a raiser.
  for (int seat : o.callers) options.players[static_cast<size_t>(seat)] = SelfPlay::Player::Caller;
  for (int seat : o.raisers) options.players[static_cast<size_t>(seat)] = SelfPlay::Player::Raiser;

  std::vector<TableResult> results;
  std::string error;
  const double start = wall.MonotonicSeconds();
  const bool ok = playTables(options, o.hands, o.threads, results, wall, error);
  const double seconds = wall.MonotonicSeconds() - start;
  AppConfig::params().newAIVariation2 = previousCharts;
  if (!ok) {
    std::fprintf(stderr, "pokertool sim: %s\n", error.c_str());
    return 1;
  }

  // The tables in order; the first broken invariant ends the report.
  TableResult all;
  std::string broken;
  long brokenAt = 0;
  for (const TableResult& r : results) {
    all.played += r.played, all.showdowns += r.showdowns, all.rebuys += r.rebuys, all.faults += r.faults;
    for (size_t s = 0; s < 6; ++s) all.net[s] += r.net[s];
    // Seats and final stacks are overwritten, not summed, so the last table read is the one shown;
    // the seating comes from the same options at each table.
    all.seated = r.seated;
    all.finalStacks = r.finalStacks;
    all.tableTotal += r.tableTotal, all.expected += r.expected;
    add(all.counts, r.counts);
    if (r.broken[0] != 0) {
      broken = r.broken;
      // all.played already holds the earlier tables' hands, so the number runs over the whole run:
      // 2000 hands at the first table and 350 at the second give hand 2351.
      brokenAt = all.played + 1;
      break;
    }
  }
  const long played = all.played;
  // One table times its hands alone; several, the whole run on the wall clock.
  const double elapsed = results.size() == 1 ? results[0].seconds : seconds;

  // The blinds come from this process's own Game. A single table was played in it; with several,
  // playTables set them here, since what the workers set stays in the workers.
  std::printf("seed %lld, table %d (blinds %d/%d), %d opponents%s\n", static_cast<long long>(o.seed), Game::shared().tableNum,
              Game::shared().smallBlind, Game::shared().bigBlind, o.opponents, o.charts ? ", preflop charts on" : "");
  std::printf("hands played %ld, %.0f hands/s, %ld showdowns, %ld rebuys\n", played,
              elapsed > 0 ? played / elapsed : 0.0, all.showdowns, all.rebuys);
  if (results.size() > 1) {
    std::printf("%zu tables of up to %ld hands, %d thread%s\n", results.size(), TABLE_HANDS, o.threads,
                o.threads == 1 ? "" : "s");
  }
  std::printf("final stacks%s:", results.size() > 1 ? " (last table)" : "");
  for (int s : all.finalStacks) std::printf(" %d", s);
  std::printf("\nchips on the table%s %lld (expected %lld)\n", results.size() > 1 ? "s" : "",
              static_cast<long long>(all.tableTotal), static_cast<long long>(all.expected));
  const TableAudit::Counts& counts = all.counts;
  std::printf("referee: %ld faults in %ld hands, %ld actions, %ld showdowns\n", all.faults, counts.hands, counts.actions,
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
    // A seat that started with no chips was not in the game, so it gets no line.
    if (all.seated[static_cast<size_t>(s)] == 0) continue;
    // A seat that won 5000 chips in 2000 hands shows 250 per 100 hands, which with a bigBlind0 of
    // 100 is 2.5 big blinds. No hands played gives 0 and not a division by zero.
    const double per100 = played > 0 ? 100.0 * static_cast<double>(all.net[static_cast<size_t>(s)]) / played : 0.0;
    std::printf("%4d  %-6s  %9lld  %13.1f  %24.2f\n", s, playerName(options.players[static_cast<size_t>(s)]),
                static_cast<long long>(all.net[static_cast<size_t>(s)]), per100, per100 / Game::shared().bigBlind0);
  }
  // Comes after the full report, so the figures up to the broken hand can still be read; the exit
  // code is then 1.
  if (!broken.empty()) {
    std::fprintf(stderr, "pokertool sim: invariant broken in hand %ld: %s\n", brokenAt, broken.c_str());
    return 1;
  }
  return 0;
}

// The usage text is written by hand: the 2,000 here has to follow TABLE_HANDS, and the choices
// shown for each option have to follow the ranges in parse.
const Registrar registrar(
    {"sim", "--hands N [--seed S] [--opponents 1|3|5] [--table 0-7] [--caller SEAT]... [--raiser SEAT]... [--charts] "
     "[--random] [--bots classic|expert] [--threads N] [--history FILE]",
     "play N hands at a headless table with a computer player in every seat (the hero's too): the game's bots "
     "(the classic level, or with --bots expert the expert level), "
     "always-call players at the --caller seats, always-raise players at the --raiser seats, or with --random "
     "random players; busted seats buy back in with fresh chips, a referee "
     "with its own account of the rules judges every action, street and payout (any fault exits 1), and each "
     "seat's winnings are reported; the hands are dealt at tables of 2,000, each with generators of its own, and "
     "--threads N plays N tables at once (a worker process each), the same results for a seed whatever N",
     &runSim});

}  // namespace
}  // namespace lumi::tool
