// The computer opponents' hot paths: one decision after the flop with a
// cold odds cache (a 1,000-trial simulation), the simulation alone, loading
// all the AI data at start-up, and whole self-played hands.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "ai/AIData.h"
#include "ai/BotTurn.h"
#include "ai/SelfPlay.h"
#include "ai/Statistics.h"
#include "engine/Bits.h"
#include "engine/Deck.h"
#include "engine/Game.h"

namespace lumi {
namespace {

// Random deals of two hole cards and a flop, all different.
std::vector<std::array<int, 5>> deals(size_t count) {
  Bits bits;
  bits.setSeed(77);
  std::vector<std::array<int, 5>> out(count);
  for (auto& d : out) {
    std::vector<int> deck(Deck::deck0.begin(), Deck::deck0.end());
    for (size_t i = 0; i < 5; ++i) {
      const size_t j = i + static_cast<size_t>(bits.random0() * static_cast<double>(52 - i));
      std::swap(deck[i], deck[j]);
      d[i] = deck[i];
    }
  }
  return out;
}

void BM_DetermineOdds0Flop(benchmark::State& state) {
  AIData::ensureLoaded();
  const auto d = deals(4096);
  size_t i = 0;
  double sum = 0;
  for (auto _ : state) {
    const auto& x = d[i++ & 4095];
    sum += Statistics::determineOdds0(1000, {x[0], x[1]}, {x[2], x[3], x[4], 0, 0}, 1).win;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_DetermineOdds0Flop)->Unit(benchmark::kMicrosecond);

// BotTurn::decide for a seat on the flop of a live table, new cards every
// time, so every decision misses the cache and simulates.
void BM_PostflopDecisionColdCache(benchmark::State& state) {
  SelfPlay::Options options;
  options.seed = 5;
  SelfPlay play(options);
  Game& game = play.game();
  play.playHand();
  game.determineActionsStage = Game::FLOP;
  game.folded = {};
  game.currentPot = 600;
  game.callLevel = 200;
  game.investmentInStage = {0, 200, 0, 0, 0, 0};
  const auto d = deals(1 << 16);
  size_t i = 0;
  double sum = 0;
  for (auto _ : state) {
    const auto& x = d[i++ & 0xFFFF];
    game.holeCards[3] = {x[0], x[1]};
    game.publicCards = {x[2], x[3], x[4], 0, 0};
    Statistics::oddsCache->Clear();
    const auto decision = BotTurn::decide(game, 3);
    double target = 0;
    auto weights = decision.weights;
    sum += game.chooseAction(Game::FLOP, 3, weights, target) + decision.chanceOfWinning;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PostflopDecisionColdCache)->Unit(benchmark::kMicrosecond);

// Ranges, charts, states and the hole-card odds, as start-up loads them.
void BM_LoadAllAIData(benchmark::State& state) {
  for (auto _ : state) AIData::load();
}
BENCHMARK(BM_LoadAllAIData)->Unit(benchmark::kMillisecond);

void BM_SelfPlayHands(benchmark::State& state) {
  SelfPlay::Options options;
  options.seed = 9;
  SelfPlay play(options);
  for (auto _ : state) {
    if (!play.playHand()) state.SkipWithError(play.why().c_str());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("hands");
}
BENCHMARK(BM_SelfPlayHands)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumi
