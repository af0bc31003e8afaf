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

// Through bestCache: with a million different hands nearly every call misses
// and evicts; with a few hundred nearly every call hits.
void BM_FindBestHandRank(benchmark::State& state) {
  const auto& h = hands();
  const size_t mask = static_cast<size_t>(state.range(0)) - 1;
  HandRanking::init();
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

// Whole hands at a six-seat table, every seat a bot, pauses taking no time.
void BM_HeadlessHands(benchmark::State& state) {
  auto clock = std::make_shared<FakeClock>();
  ScopedClock scoped(clock);
  auto prefs = std::make_shared<Prefs>();
  auto previousPrefs = Prefs::Use(prefs);
  PlayerStats::persist = false;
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
        if (game.stack(seat) == 0) game.addChips(seat, 50 * Game::bigBlind);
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
  PlayerStats::persist = true;
}
BENCHMARK(BM_HeadlessHands);

}  // namespace
}  // namespace lumi
