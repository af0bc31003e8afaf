// The computer opponents' hot paths: one decision after the flop with a
// cold odds cache (a 1,000-trial simulation), the simulation alone, loading
// all the AI data at start-up, and whole self-played hands.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "ai/AIData.h"
#include "ai/BotTurn.h"
#include "ai/ExpertBot.h"
#include "ai/ExpertData.h"
#include "ai/SelfPlay.h"
#include "ai/Statistics.h"
#include "engine/Bits.h"
#include "engine/Deck.h"
#include "engine/HandState.h"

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

// A played table's hand (its blinds, stacks and units), set out as seat 1's
// bet of 200 into a pot of 600 on the flop, the live seats given.
HandState facingBet(SelfPlay& play, const std::array<bool, HandState::SEATS>& live) {
  play.playHand();
  HandState hand = play.game().hand();
  for (int s = 0; s < HandState::SEATS; ++s) hand.folded[static_cast<size_t>(s)] = !live[static_cast<size_t>(s)];
  hand.street = HandState::FLOP;
  hand.pot = 600;
  hand.callLevel = 200;
  hand.bets = {0, 200, 0, 0, 0, 0};
  return hand;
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

// BotTurn::weigh for a seat on the flop of a live table, new cards every
// time, so every decision misses the cache and simulates.
void BM_PostflopDecisionColdCache(benchmark::State& state) {
  SelfPlay::Options options;
  options.seed = 5;
  SelfPlay play(options);
  HandState hand = facingBet(play, {true, true, true, true, true, true});
  const auto d = deals(1 << 16);
  size_t i = 0;
  double sum = 0;
  for (auto _ : state) {
    const auto& x = d[i++ & 0xFFFF];
    const std::array<int, 2> hole = {x[0], x[1]};
    hand.board = {x[2], x[3], x[4], 0, 0};
    // The cache is emptied outside the timing: the figure is the decision's.
    state.PauseTiming();
    Statistics::oddsCache()->Clear();
    state.ResumeTiming();
    const auto decision = BotTurn::weigh(hand, SeatView{3, hole, false});
    double target = 0;
    auto weights = decision.weights;
    sum += BotChoice::choose(hand, 3, weights, target) + decision.chanceOfWinning;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PostflopDecisionColdCache)->Unit(benchmark::kMicrosecond);

// ExpertBot::decide facing a bet from a seat it has read, new cards every
// time (nothing is memoised), against 1 or 3 opponents, on the flop or on
// the river after that seat bet every street (the most weighing). With
// the second argument 1 the processor's caches are flushed (a 64 MB sweep,
// outside the timing) before every decision: a cold start as after other
// work. Each decision is also timed alone, for its median and 99th
// percentile (p50_us, p99_us).
void BM_ExpertDecision(benchmark::State& state) {
  if (!ExpertData::ensureLoaded()) {
    state.SkipWithError(ExpertData::status().c_str());
    return;
  }
  const int opponents = static_cast<int>(state.range(0));
  const bool flush = state.range(1) != 0;
  const int street = static_cast<int>(state.range(2));
  SelfPlay::Options options;
  options.seed = 5;
  SelfPlay play(options);
  std::array<bool, HandState::SEATS> live{};
  live[3] = true;
  for (int k = 0; k < opponents; ++k) live[static_cast<size_t>(k == 0 ? 1 : 3 + k)] = true;
  HandState hand = facingBet(play, live);
  ExpertBot bot;
  bot.handStarting(hand);
  for (int stage = HandState::FLOP; stage <= street; ++stage) {
    // Seat 1 opens every street with a bet of 200.
    HandState open = hand;
    open.street = stage;
    open.callLevel = 0;
    open.bets = {};
    bot.seatActing(open, 1, 2, 200);
  }
  hand.street = street;
  const auto d = deals(1 << 16);
  const auto more = deals(1 << 16);
  std::vector<char> sweep(flush ? 64u << 20 : 0);
  std::vector<double> times;
  times.reserve(1 << 20);
  size_t i = 0;
  double sum = 0;
  for (auto _ : state) {
    if (flush) {
      state.PauseTiming();
      for (size_t b = 0; b < sweep.size(); b += 64) sweep[b] = static_cast<char>(sweep[b] + 1);
      benchmark::ClobberMemory();
      state.ResumeTiming();
    }
    const auto& x = d[i++ & 0xFFFF];
    const std::array<int, 2> hole = {x[0], x[1]};
    const auto& y = more[(i * 7) & 0xFFFF];
    hand.board = {x[2], x[3], x[4], 0, 0};
    if (street == HandState::RIVER) {
      // Two more cards that clash with none of the five.
      int added = 0;
      for (int c : {y[0], y[1], y[2], y[3], y[4]}) {
        if (added == 2) break;
        if (c != x[0] && c != x[1] && c != x[2] && c != x[3] && c != x[4]) hand.board[static_cast<size_t>(3 + added++)] = c;
      }
      if (added < 2) continue;
    }
    const auto start = std::chrono::steady_clock::now();
    const SeatMove m = bot.move(hand, SeatView{3, hole, false});
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    sum += m.raiseBy + bot.lastEquity();
  }
  benchmark::DoNotOptimize(sum);
  // The tail is the goal's figure, which a mean hides.
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    auto at = [&](double q) { return times[static_cast<size_t>(q * static_cast<double>(times.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
  }
}
BENCHMARK(BM_ExpertDecision)
    ->ArgNames({"opponents", "flush", "street"})
    ->Args({1, 0, 1})
    ->Args({3, 0, 1})
    ->Args({1, 0, 3})
    ->Args({1, 1, 1})
    ->Args({3, 1, 1})
    ->Args({1, 1, 3})
    ->Unit(benchmark::kMicrosecond);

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
