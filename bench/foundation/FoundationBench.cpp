// Frame loop, message buffer and cache costs.
#include <benchmark/benchmark.h>

#include "platform/Components.h"
#include "platform/FrameLoop.h"
#include "platform/Scenes.h"
#include "util/LRU.h"
#include "util/Message.h"

namespace lumi {
namespace {

// The baseline for the busy scene below. The scenes and the main loop are shared by the whole
// process, so both are reset first to drop what an earlier benchmark left.
void BM_EmptySceneFrame(benchmark::State& state) {
  Scenes::Reset();
  FrameLoop::Main().Reset();
  for (auto _ : state) FrameLoop::Main().RunFrame(1.0f / 60);
}
BENCHMARK(BM_EmptySceneFrame);

// A table-sized scene: 300 objects, a delayed step per frame.
void BM_BusySceneFrame(benchmark::State& state) {
  Scenes::Reset();
  FrameLoop::Main().Reset();
  SceneObject* root = Scenes::CreateRoot("Table");
  for (int seat = 0; seat < 6; ++seat) {
    SceneObject* s = root->AddChild("Seat" + std::to_string(seat));
    for (int i = 0; i < 50; ++i) s->AddChild("Chip")->Add<Sprite>("chip_25");
  }
  for (auto _ : state) {
    // The 0.01 s delay is shorter than the 1/60 s frame, so steps do not pile up from one
    // iteration to the next.
    FrameLoop::Main().Invoke(root, 0.01f, [] {});
    FrameLoop::Main().RunFrame(1.0f / 60);
  }
  Scenes::Reset();
}
BENCHMARK(BM_BusySceneFrame);

void BM_MessageWriteRead(benchmark::State& state) {
  for (auto _ : state) {
    Message m;
    for (int i = 0; i < 256; ++i) {
      m.write4Bytes(i);
      m.writeString("seat");
    }
    // Reads must follow the order of the writes, a number and then a string. The sum comes to
    // 32,640 for the numbers plus 1,024 for the string lengths.
    Message r(m.returnBytes());
    int64_t sum = 0;
    for (int i = 0; i < 256; ++i) {
      sum += r.read4Bytes();
      sum += static_cast<int64_t>(r.readString().size());
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MessageWriteRead);

void BM_LRUHitAndMiss(benchmark::State& state) {
  LRU<uint64_t, int32_t> cache(100000);
  uint64_t key = 1;
  for (auto _ : state) {
    // Unsigned overflow wraps, which this generator relies on. Its high bits are the better mixed
    // ones, and the shift keeps the top 19: 524,288 possible keys against 100,000 entries, so
    // about one look-up in five hits once the cache is full.
    key = key * 6364136223846793005ULL + 1442695040888963407ULL;
    const uint64_t k = key >> 45;  // ~500k distinct keys: a mix of hits and evictions
    int32_t v;
    if (!cache.TryGetValue(k, v)) cache.Put(k, static_cast<int32_t>(k));
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_LRUHitAndMiss);

}  // namespace
}  // namespace lumi
