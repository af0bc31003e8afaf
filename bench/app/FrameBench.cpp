// Frame cost of a full table's worth of moving objects (the stress scene:
// about 300 sprites and 40 labels): the update (animation queues), the
// draw order, and drawing composed in memory as the software renderer does.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>

#include "StressScene.h"
#include "app/SdlRenderer.h"
#include "app/SdlText.h"
#include "platform/DrawList.h"
#include "platform/FrameLoop.h"
#include "platform/Scenes.h"

namespace lumi {
namespace {

constexpr int W = 450, H = 800;

struct World {
  World() {
    Scenes::Reset();
    FrameLoop::Main().Reset();
    fonts = std::make_shared<app::FontLibrary>();
    std::string error;
    fonts->Load(&error);
    TextMeasurer::Set(std::make_shared<app::SdlTextMeasurer>(fonts));
    bench::BuildStressScene();
    // Past the first seconds, when the pictures are loaded and their
    // on-screen copies prepared.
    surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
    renderer = std::make_unique<app::SdlRenderer>(sdl, fonts, app::SdlRenderer::Drawing::Composed);
    for (int i = 0; i < 360; ++i) frame();
  }
  ~World() {
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    Scenes::Reset();
    TextMeasurer::Set(nullptr);
  }
  void frame() {
    FrameLoop::Main().RunFrame(1.0f / 60);
    renderer->Draw(ScreenView(W, H));
    SDL_RenderFlush(sdl);
  }
  std::shared_ptr<app::FontLibrary> fonts;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<app::SdlRenderer> renderer;
};

void BM_StressUpdate(benchmark::State& state) {
  World world;
  for (auto _ : state) FrameLoop::Main().RunFrame(1.0f / 60);
}
BENCHMARK(BM_StressUpdate)->Unit(benchmark::kMicrosecond);

void BM_StressDrawOrder(benchmark::State& state) {
  World world;
  for (auto _ : state) benchmark::DoNotOptimize(DrawList::Build(ScreenView(W, H)));
}
BENCHMARK(BM_StressDrawOrder)->Unit(benchmark::kMicrosecond);

void BM_StressUpdateAndComposedDraw(benchmark::State& state) {
  World world;
  for (auto _ : state) world.frame();
}
BENCHMARK(BM_StressUpdateAndComposedDraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumi
