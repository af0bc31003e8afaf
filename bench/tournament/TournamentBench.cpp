// One hand of every other table of the largest tournament: 999 opponents,
// five of them at the hero's table, the rest in groups of six.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/Prefs.h"
#include "tournament/Tournament.h"

namespace {

void BM_SimulateOffTableOpponents999(benchmark::State& state) {
  auto previous = lumi::Prefs::Use(std::make_shared<lumi::Prefs>());
  lumi::Tournament::random().setSeed(7);
  lumi::Tournament::setBlinds(12);
  lumi::Tournament::playerStack() = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    lumi::Tournament::opponentStacks().assign(999, 1000);
    lumi::Tournament::opponentsAtTheTable() = {0, 1, 2, 3, 4};
    state.ResumeTiming();
    lumi::Tournament::simulateOffTableOpponents();
    benchmark::DoNotOptimize(lumi::Tournament::opponentStacks().data());
  }
  lumi::Prefs::Use(previous);
}
BENCHMARK(BM_SimulateOffTableOpponents999);

}  // namespace
