// Frame cost of the real table playing by itself: six seats, cards flying
// and flipping, chips sliding into the pot and out to the winners, labels
// counting, the demo hero pressing and dragging her controls. Each frame is
// the update (every animation queue, the hand engine, the bots) and the
// drawing composed in memory as the software renderer does. Reported as
// percentiles of single frames: the first three seconds (pictures loading,
// their on-screen copies being made) and the minute after, and the update
// alone over that minute.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ai/AIData.h"
#include "app/SdlRenderer.h"
#include "app/SdlText.h"
#include "engine/Game.h"
#include "platform/DrawList.h"
#include "platform/FrameLoop.h"
#include "platform/PointerInput.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "lobby/Tables.h"
#include "table/GameBoardScene.h"
#include "ui/SceneStack.h"

namespace lumi {
namespace {

constexpr int W = 450, H = 800;

struct Table {
  Table() {
    Scenes::Reset();
    FrameLoop::Main().Reset();
    Prefs::Use(std::make_shared<Prefs>());
    Settings::Override(GameBoardScene::AUTOPLAY_SETTING, "1");
    PointerInput::Main().Reset();
    PointerInput::Main().SetScreen(W, H, 1);
    fonts = std::make_shared<app::FontLibrary>();
    std::string error;
    fonts->Load(&error);
    TextMeasurer::Set(std::make_shared<app::SdlTextMeasurer>(fonts));
    surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
    renderer = std::make_unique<app::SdlRenderer>(sdl, fonts, app::SdlRenderer::Drawing::Composed);
    // The lobby opens table 1 as the hero taps it.
    GameBoardScene::Register();
    Tables::Register();
    AIData::ensureLoaded();
    Scenes::LoadNow(Tables::SCENE);
    SceneStack::EnsureInitialised();
    // Each run opens its table at once (tables refuse to open twice a second).
    Game::shared().lastTableOpenTime = 0;
    Game::OpenTable(1, Tables::Setup());
    Scenes::ApplyPendingLoad();
  }
  ~Table() {
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    Scenes::Reset();
    TextMeasurer::Set(nullptr);
  }
  // One frame; returns the update's share of it in milliseconds.
  double frame() {
    const auto t0 = std::chrono::steady_clock::now();
    ScreenView(W, H).FitCanvases();
    FrameLoop::Main().RunFrame(1.0f / 60);
    const auto t1 = std::chrono::steady_clock::now();
    renderer->Draw(ScreenView(W, H));
    SDL_RenderFlush(sdl);
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
  }
  std::shared_ptr<app::FontLibrary> fonts;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<app::SdlRenderer> renderer;
};

void report(benchmark::State& state, const char* prefix, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
  state.counters[std::string(prefix) + "_p50_ms"] = at(0.5);
  state.counters[std::string(prefix) + "_p95_ms"] = at(0.95);
  state.counters[std::string(prefix) + "_p99_ms"] = at(0.99);
  state.counters[std::string(prefix) + "_max_ms"] = ms.back();
}

// 63 seconds of play, timed frame by frame.
void BM_TablePlayingFrame(benchmark::State& state) {
  for (auto _ : state) {
    Table table;
    std::vector<double> first, after, update;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 63 * 60; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      const double updateMs = table.frame();
      if (i >= 180) update.push_back(updateMs);
      if (updateMs > 2 && std::getenv("TABLE_BENCH_SLOW") != nullptr) std::fprintf(stderr, "slow update %d: %.1f ms\n", i, updateMs);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      (i < 180 ? first : after).push_back(ms);
      if (ms > 8 && std::getenv("TABLE_BENCH_SLOW") != nullptr) std::fprintf(stderr, "slow frame %d: %.1f ms\n", i, ms);
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / (63 * 60));
    state.counters["hands"] = Game::singleton() != nullptr ? Game::singleton()->handsCompleted() : 0;
    report(state, "first3s", first);
    report(state, "after", after);
    report(state, "update", update);
  }
}
BENCHMARK(BM_TablePlayingFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumi
