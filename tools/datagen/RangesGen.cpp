// The hand ranges "ranges_22m": for every preflop and postflop range index,
// the hole cards that players who took that action in that situation held,
// gathered from long headless self-play of the game's own bots (every seat,
// the hero's too). Each index keeps its 100 most recent hands.
//
// The play is split into SHARDS fixed shards, each a table of its own with
// its own seed, blinds and size: five, three or one opponents, and the
// preflop charts on in half of them (so entering by calling appears). Shards
// run as separate processes (the engine's table state is process-wide) on as
// many cores as allowed; "most recent" orders the shards' hands by hand
// number, then shard, so the result does not depend on the core count.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

#include "DataGen.h"
#include "ai/Charts.h"
#include "ai/Range.h"
#include "ai/SelfPlay.h"
#include "ai/Statistics.h"
#include "engine/AppConfig.h"
#include "engine/Game.h"
#include "platform/Resources.h"
#include "util/Message.h"

namespace lumi::datagen {
namespace {

constexpr int SHARDS = 60;
constexpr long HANDS_PER_SHARD = 400000;
constexpr uint64_t DEFAULT_SEED = 20240612;
constexpr int INDICES = Range::NUM_PREFLOP + Range::NUM_POSTFLOP;

struct Seen {
  int64_t hand;
  int32_t shard, order;
  int32_t c1, c2;
};

struct ShardConfig {
  int opponents, table, charts;
};

ShardConfig configFor(int shard) {
  static constexpr int OPPONENTS[] = {5, 5, 3, 1, 5, 3};
  return {OPPONENTS[shard % 6], 1 + shard % 7, (shard / 6) % 2};
}

int indexOf(const BotTurn::Situation& s, int action) {
  if (s.stage == Game::PRE_FLOP) {
    return Range::preflopRangeIndex(std::clamp(action, 0, 4), std::clamp(s.position, 1, 6),
                                    std::clamp(s.numPlayers, 2, 6), std::max(s.callToPotRatio, 0.0));
  }
  return Range::NUM_PREFLOP + Range::postflopRangeIndex(std::clamp(s.stage, 1, 3), std::clamp(action, 0, 5),
                                                        s.isLate != 0 ? 1 : 0, std::max(s.callToPotRatio, 0.0));
}

std::filesystem::path shardFile(const Options& o, int shard) {
  return o.out / (".ranges_shard_" + std::to_string(shard) + ".tmp");
}

void loadPlayData(const Options& o) {
  Resources::SetRoot(o.out);
  Message none;
  Range::read(none);  // empty ranges: the bots' choices never read them
  Charts::init();
  Statistics::Init();
}

// One shard: play, keep the last 100 hands per index, write them out.
void runShard(const Options& o, int shard, uint64_t seed, long hands) {
  loadPlayData(o);
  const ShardConfig config = configFor(shard);
  AppConfig::ResetToDefaults();
  AppConfig::params().newAIVariation2 = config.charts;
  SelfPlay::Options options;
  options.seed = static_cast<int64_t>(mix(seed, static_cast<uint64_t>(shard)) >> 2) + 1;
  options.table = config.table;
  options.opponents = config.opponents;
  options.loadData = false;
  SelfPlay play(options);
  std::vector<std::deque<Seen>> seen(INDICES);
  int32_t order = 0;
  play.setListener([&](const Game& game, const BotTurn::Situation& s, int action) {
    const int index = indexOf(s, action);
    auto& list = seen[static_cast<size_t>(index)];
    const auto& hole = game.holeCards[static_cast<size_t>(s.seat)];
    list.push_back(Seen{play.handsPlayed(), shard, order++, hole[0], hole[1]});
    if (list.size() > Range::MEMORY_LIMIT) list.pop_front();
  });
  for (long h = 0; h < hands; ++h) {
    if (!play.playHand()) throw std::runtime_error("shard " + std::to_string(shard) + ": " + play.why());
  }
  Message m;
  m.write8Bytes(play.handsPlayed());
  for (const auto& list : seen) {
    m.write2Bytes(static_cast<int32_t>(list.size()));
    for (const auto& e : list) {
      m.write8Bytes(e.hand);
      m.write4Bytes(e.order);
      m.write4Bytes(e.c1);
      m.write4Bytes(e.c2);
    }
  }
  const Bytes bytes = m.returnBytes();
  writeFile(shardFile(o, shard), std::string(bytes.begin(), bytes.end()));
}

Bytes readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int makeRanges(const Options& o) {
  const uint64_t seed = o.seedGiven ? o.seed : DEFAULT_SEED;
  const long hands = std::max(1L, static_cast<long>(static_cast<double>(HANDS_PER_SHARD) * o.scale));
  const auto start = std::chrono::steady_clock::now();
  // A pool of child processes, one shard each.
  std::map<pid_t, int> running;
  int next = 0, finished = 0;
  bool failed = false;
  std::fflush(nullptr);
  while (finished < SHARDS) {
    while (!failed && next < SHARDS && static_cast<int>(running.size()) < std::max(1, o.jobs)) {
      const pid_t pid = fork();
      if (pid < 0) throw std::runtime_error("fork failed");
      if (pid == 0) {
        int rc = 0;
        try {
          runShard(o, next, seed, hands);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "datagen: ranges: %s\n", e.what());
          rc = 1;
        }
        std::fflush(nullptr);
        _exit(rc);
      }
      running[pid] = next++;
    }
    if (running.empty()) break;
    int status = 0;
    const pid_t pid = wait(&status);
    if (pid < 0) throw std::runtime_error("wait failed");
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
    running.erase(it);
    ++finished;
    if (!o.quiet && finished % 10 == 0) {
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::fprintf(stderr, "datagen: ranges: %d of %d shards done (%.0f s)\n", finished, SHARDS, s);
    }
  }
  if (failed) throw std::runtime_error("a self-play shard failed");

  std::vector<std::vector<Seen>> merged(INDICES);
  long totalHands = 0;
  for (int shard = 0; shard < SHARDS; ++shard) {
    Message m(readAll(shardFile(o, shard)));
    totalHands += static_cast<long>(m.read8Bytes());
    for (auto& list : merged) {
      const int count = m.read2Bytes();
      for (int i = 0; i < count; ++i) {
        Seen e{};
        e.hand = m.read8Bytes();
        e.shard = shard;
        e.order = m.read4Bytes();
        e.c1 = m.read4Bytes();
        e.c2 = m.read4Bytes();
        list.push_back(e);
      }
    }
    std::filesystem::remove(shardFile(o, shard));
  }
  Message out;
  out.write4Bytes(Range::MEMORY_LIMIT);  // the skipped header: the memory the lists were cut to
  long pairs = 0, full = 0, empty = 0;
  for (auto& list : merged) {
    std::sort(list.begin(), list.end(), [](const Seen& a, const Seen& b) {
      if (a.hand != b.hand) return a.hand < b.hand;
      if (a.shard != b.shard) return a.shard < b.shard;
      return a.order < b.order;
    });
    const size_t keep = std::min<size_t>(list.size(), Range::MEMORY_LIMIT);
    out.write2Bytes(static_cast<int32_t>(keep));
    for (size_t i = list.size() - keep; i < list.size(); ++i) {
      out.write4Bytes(list[i].c1);
      out.write4Bytes(list[i].c2);
    }
    pairs += static_cast<long>(keep);
    full += keep == Range::MEMORY_LIMIT ? 1 : 0;
    empty += keep == 0 ? 1 : 0;
  }
  const Bytes bytes = out.returnBytes();
  writeFile(o.out / "ranges_22m.bytes", std::string(bytes.begin(), bytes.end()));
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char line[200];
  std::snprintf(line, sizeof line, "ranges_22m: %ld hands of self-play in %.0f s; %ld pairs, %ld of %d ranges full, %ld empty",
                totalHands, s, pairs, full, INDICES, empty);
  progress(o, line);
  return 0;
}

}  // namespace lumi::datagen
