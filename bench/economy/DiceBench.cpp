// What the dice cost: one frame of two dice tumbling in their box (the
// physics steps and the dice reading their pose), and a whole seeded roll
// from the throw until both rest, headless. A frame must stay far under the
// 16 ms of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "economy/Dice.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"
#include "platform/Session.h"

namespace lumi {
namespace {

struct Table {
  Table() {
    Session::Current().restart();
    Prefs::Use(std::make_shared<Prefs>());
    struct Adding final : DiceReward {
      int64_t& paid;
      explicit Adding(int64_t& to) : paid(to) {}
      void pay(int64_t chips) override { paid += chips; }
    };
    Session::Current().provide<DiceReward>(std::make_unique<Adding>(paid));
    manager = DiceManager::Ensure();
  }
  ~Table() { Session::Current().restart(); }
  SceneObject* roll(uint64_t seed) {
    Dice::Seed(seed);
    SceneObject* copy = manager->ThrowDice();
    FrameLoop::Main().RunFrame(1.0f / 60);
    return copy;
  }
  DiceManager* manager = nullptr;
  int64_t paid = 0;
};

void BM_DiceTumblingFrame(benchmark::State& state) {
  Table table;
  uint64_t seed = 1;
  SceneObject* copy = table.roll(seed);
  int framesInRoll = 0;
  for (auto _ : state) {
    FrameLoop::Main().RunFrame(1.0f / 60);
    // Keep them tumbling: a fresh throw every second of frames.
    if (++framesInRoll == 60) {
      state.PauseTiming();
      SceneObject::Destroy(copy);
      FrameLoop::Main().RunFrame(0);
      copy = table.roll(++seed);
      framesInRoll = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_DiceTumblingFrame);

void BM_DiceWholeRoll(benchmark::State& state) {
  Table table;
  uint64_t seed = 1;
  for (auto _ : state) {
    const int64_t before = table.paid;
    SceneObject* copy = table.roll(++seed);
    for (int i = 0; i < 60 * 30 && table.paid == before; ++i) FrameLoop::Main().RunFrame(1.0f / 60);
    SceneObject::Destroy(copy);
    FrameLoop::Main().RunFrame(0);
  }
}
BENCHMARK(BM_DiceWholeRoll)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumi
