// The evaluator under the odds simulations, and whole headless hands.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Bits.h"
#include "engine/Deck.h"
#include "engine/Game.h"
#include "engine/HandRanking.h"
#include "engine/HeadlessTable.h"
#include "util/LRU.h"
#include "engine/PlayerStats.h"
#include "platform/Clock.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"

namespace lumi {
namespace {

// Distinct random seven-card hands from a fixed seed.
std::vector<std::array<int, 7>> randomHands(size_t count) {
  Bits bits;
  bits.setSeed(20240601);
  std::vector<std::array<int, 7>> hands(count);
  for (auto& hand : hands) {
    std::vector<int> deck(Deck::deck0.begin(), Deck::deck0.end());
    for (int i = 0; i < 7; ++i) {
      const auto j = static_cast<size_t>(i) + static_cast<size_t>(bits.random0() * static_cast<double>(52 - i));
      std::swap(deck[static_cast<size_t>(i)], deck[j]);
      hand[static_cast<size_t>(i)] = deck[static_cast<size_t>(i)];
    }
  }
  return hands;
}

const std::vector<std::array<int, 7>>& hands() {
  static const auto h = randomHands(1 << 20);
  return h;
}

void BM_Evaluate7Random(benchmark::State& state) {
  const auto& h = hands();
  (void)HandRanking::evaluate7(h[0].data());
  size_t i = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    sum += HandRanking::evaluate7(h[i].data());
    i = (i + 1) & (h.size() - 1);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Evaluate7Random);

// The hands' keys built beforehand: the evaluation alone, as a caller that
// grows its hands card by card (the odds loop, enumeration) sees it.
void BM_Evaluate7PrebuiltKeys(benchmark::State& state) {
  const auto& h = hands();
  std::vector<HandKey> keys;
  keys.reserve(h.size());
  for (const auto& hand : h) keys.push_back(HandRanking::handKey(hand.data(), 7));
  size_t i = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    sum += HandRanking::evaluate7(keys[i]);
    i = (i + 1) & (keys.size() - 1);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Evaluate7PrebuiltKeys);

// Every seven-card hand, each grown from the six-card hand before it by one
// card's key: the evaluator as an enumeration sees it (the values summed,
// nothing tallied).
void BM_EnumerateSevenIncremental(benchmark::State& state) {
  HandKey key[52];
  for (size_t i = 0; i < 52; ++i) key[i] = HandRanking::cardKey(Deck::deck0[i]);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int a = 0; a < 52; ++a) {
      const HandKey h1 = HandRanking::EMPTY_HAND + key[a];
      for (int b = a + 1; b < 52; ++b) {
        const HandKey h2 = h1 + key[b];
        for (int c = b + 1; c < 52; ++c) {
          const HandKey h3 = h2 + key[c];
          for (int d = c + 1; d < 52; ++d) {
            const HandKey h4 = h3 + key[d];
            for (int e = d + 1; e < 52; ++e) {
              const HandKey h5 = h4 + key[e];
              for (int f = e + 1; f < 52; ++f) {
                const HandKey h6 = h5 + key[f];
                for (int g = f + 1; g < 52; ++g) sum += static_cast<uint32_t>(HandRanking::evaluate7(h6 + key[g]));
              }
            }
          }
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 133784560);
}
BENCHMARK(BM_EnumerateSevenIncremental)->Unit(benchmark::kMillisecond);

// The reference: the 21 five-card subsets.
void BM_BestBySubsetsRandom(benchmark::State& state) {
  const auto& h = hands();
  size_t i = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    sum += HandRanking::bestHandRankBySubsets(h[i].data());
    i = (i + 1) & (h.size() - 1);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BestBySubsetsRandom);

// A million different hands, and a few hundred again and again: the miss and
// the hit of a cache, had findBestHandRank one.
void BM_FindBestHandRank(benchmark::State& state) {
  const auto& h = hands();
  const size_t mask = static_cast<size_t>(state.range(0)) - 1;
  size_t i = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    const auto& hand = h[i & mask];
    sum += HandRanking::findBestHandRank(hand.data(), hand.data() + 2);
    ++i;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindBestHandRank)->Arg(1 << 20)->Arg(256);

// Would a cache of best hands pay for itself in front of evaluate7? The cached path is
// written out here (key, look-up, evaluation and store on a miss) so that it
// is measured whatever findBestHandRank does.
// Seven card codes packed one byte each, in the order hole 0, hole 1,
// board 0..4: the same cards in another order make another key.
struct KeyHash {
  size_t operator()(uint64_t key) const {
    return static_cast<size_t>((key ^ (key >> 29)) * 0x9E3779B97F4A7C15ULL >> 16);
  }
};
using BestCache = LRU<uint64_t, int32_t, KeyHash>;
constexpr int32_t BEST_CACHE_CAPACITY = 100000;

uint64_t packKey(const int* hole, const int* board) {
  uint64_t key = static_cast<uint64_t>(hole[0] & 0xFF) | static_cast<uint64_t>(hole[1] & 0xFF) << 8;
  for (int i = 0; i < 5; ++i) key |= static_cast<uint64_t>(board[i] & 0xFF) << (16 + 8 * i);
  return key;
}

int throughCache(BestCache& cache, const int* hole, const int* board) {
  const uint64_t key = packKey(hole, board);
  int32_t value = 0;
  if (cache.TryGetValue(key, value)) return value;
  const int seven[7] = {hole[0], hole[1], board[0], board[1], board[2], board[3], board[4]};
  value = HandRanking::evaluate7(seven);
  cache.Put(key, value);
  return value;
}

// Every look-up finds its hand: a few hundred hands stay in the processor's
// cache, a full cache of 100,000 does not.
void BM_BestCacheHit(benchmark::State& state) {
  const auto& h = hands();
  const auto n = static_cast<size_t>(state.range(0));
  BestCache cache(BEST_CACHE_CAPACITY);
  for (size_t i = 0; i < n; ++i) cache.Put(packKey(h[i].data(), h[i].data() + 2), HandRanking::evaluate7(h[i].data()));
  size_t i = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    int32_t value = 0;
    cache.TryGetValue(packKey(h[i].data(), h[i].data() + 2), value);
    sum += value;
    i = i + 1 == n ? 0 : i + 1;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BestCacheHit)->Arg(256)->Arg(BEST_CACHE_CAPACITY);

// Every look-up misses a full cache, evaluates and evicts the oldest hand.
void BM_BestCacheMiss(benchmark::State& state) {
  const auto& h = hands();
  BestCache cache(BEST_CACHE_CAPACITY);
  size_t i = 0;
  for (; i < static_cast<size_t>(BEST_CACHE_CAPACITY); ++i) throughCache(cache, h[i].data(), h[i].data() + 2);
  int64_t sum = 0;
  for (auto _ : state) {
    sum += throughCache(cache, h[i].data(), h[i].data() + 2);
    i = (i + 1) & (h.size() - 1);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BestCacheMiss);

// Showdowns as the table has them: two to six contenders on a fresh board,
// one to three pot layers, every contender valued once per layer by the
// payout and once more by WinnersDontChange. More showdowns than the cache
// holds, so a new hand never finds an earlier one's entries.
struct Showdown {
  std::array<int, 5> board;
  std::array<std::array<int, 2>, 6> holes;
  int contenders;
  int layers;
};

const std::vector<Showdown>& showdowns() {
  static const auto all = [] {
    Bits bits;
    bits.setSeed(20240602);
    std::vector<Showdown> s(1 << 17);
    for (size_t n = 0; n < s.size(); ++n) {
      std::vector<int> deck(Deck::deck0.begin(), Deck::deck0.end());
      for (size_t i = 0; i < 17; ++i) {
        const auto j = i + static_cast<size_t>(bits.random0() * static_cast<double>(52 - i));
        std::swap(deck[i], deck[j]);
      }
      for (size_t i = 0; i < 5; ++i) s[n].board[i] = deck[i];
      for (size_t p = 0; p < 6; ++p) s[n].holes[p] = {deck[5 + 2 * p], deck[6 + 2 * p]};
      s[n].contenders = 2 + static_cast<int>(n % 5);
      s[n].layers = 1 + static_cast<int>(n % 3);
    }
    return s;
  }();
  return all;
}

template <typename Value>
void runShowdowns(benchmark::State& state, Value value) {
  const auto& all = showdowns();
  size_t n = 0;
  int64_t sum = 0, evaluations = 0;
  for (auto _ : state) {
    const Showdown& s = all[n];
    for (int pass = 0; pass < 2 * s.layers; ++pass) {
      for (int p = 0; p < s.contenders; ++p) sum += value(s.holes[static_cast<size_t>(p)].data(), s.board.data());
    }
    evaluations += 2 * s.layers * s.contenders;
    n = (n + 1) & (all.size() - 1);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(evaluations);
  state.SetLabel("items: hand values");
}

void BM_ShowdownEvaluate7(benchmark::State& state) {
  runShowdowns(state, [](const int* hole, const int* board) {
    const int seven[7] = {hole[0], hole[1], board[0], board[1], board[2], board[3], board[4]};
    return HandRanking::evaluate7(seven);
  });
}
BENCHMARK(BM_ShowdownEvaluate7);

void BM_ShowdownThroughBestCache(benchmark::State& state) {
  BestCache cache(BEST_CACHE_CAPACITY);
  runShowdowns(state, [&cache](const int* hole, const int* board) { return throughCache(cache, hole, board); });
}
BENCHMARK(BM_ShowdownThroughBestCache);

void BM_ShowdownFindBestHandRank(benchmark::State& state) {
  runShowdowns(state, [](const int* hole, const int* board) { return HandRanking::findBestHandRank(hole, board); });
}
BENCHMARK(BM_ShowdownFindBestHandRank);

// Whole hands at a six-seat table, every seat a bot, pauses taking no time.
void BM_HeadlessHands(benchmark::State& state) {
  auto clock = std::make_shared<FakeClock>();
  ScopedClock scoped(clock);
  auto prefs = std::make_shared<Prefs>();
  auto previousPrefs = Prefs::Use(prefs);
  PlayerStats::state().persist = false;
  Scenes::Reset();
  FrameLoop::Main().Reset();
  Game::random().setSeed(7);
  Bits::Singleton().setSeed(11);
  Game::SetTableBlinds(2);
  int64_t hands = 0;
  {
    HeadlessTable table(std::make_unique<FixedVectorBot>(FixedVectorBot::Scores{0, 10, 3, 1, 1, 1, 0.2}));
    table.seat(Game::classicStartingStacks());
    table.frames(1);
    for (auto _ : state) {
      Game& game = table.game();
      for (int seat = 0; seat < Game::SEATS; ++seat) {
        if (game.stack(seat) == 0) game.addChips(seat, 50 * Game::shared().bigBlind);
      }
      const int done = game.handsCompleted();
      game.NewHand();
      // The hero checks or calls whenever it is her turn.
      table.runUntil(
          [&] {
            if (game.waitingForHero()) game.TakeAction();
            return game.handsCompleted() > done;
          },
          100000, 0.25f);
      ++hands;
    }
  }
  state.SetItemsProcessed(hands);
  state.SetLabel("hands");
  Scenes::Reset();
  FrameLoop::Main().Reset();
  Prefs::Use(previousPrefs);
  PlayerStats::state().persist = true;
}
BENCHMARK(BM_HeadlessHands);

}  // namespace
}  // namespace lumi
