// Frame cost of a full table's worth of moving objects (the stress scene:
// about 300 sprites and 40 labels): the update (animation queues), the
// draw order, and drawing composed in memory as the software renderer does.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>

#include "StressScene.h"
#include "app/Compositor.h"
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

// A list of 60 rows (a backdrop and a label each) scrolling through a
// viewport, with the viewport's mask on (1) or off (0): what the clip costs.
void BM_ScrollingListComposedDraw(benchmark::State& state) {
  Scenes::Reset();
  FrameLoop::Main().Reset();
  auto fonts = std::make_shared<app::FontLibrary>();
  std::string error;
  fonts->Load(&error);
  TextMeasurer::Set(std::make_shared<app::SdlTextMeasurer>(fonts));
  SceneObject* canvas = Scenes::CreateRoot("Canvas");
  canvas->Add<Canvas>();
  SceneObject* viewport = canvas->AddChild("Viewport");
  viewport->Add<RectTransform>()->sizeDelta = {600, 900};
  if (state.range(0) != 0) viewport->Add<RectMask>();
  SceneObject* content = viewport->AddChild("Content");
  content->Add<RectTransform>()->sizeDelta = {600, 60 * 100};
  for (int i = 0; i < 60; ++i) {
    SceneObject* row = content->AddChild("Row" + std::to_string(i));
    auto* rect = row->Add<RectTransform>();
    rect->sizeDelta = {580, 90};
    rect->SetAnchoredPosition({0, 3000 - 50 - 100.0f * static_cast<float>(i)});
    auto* backdrop = row->Add<Sprite>();
    backdrop->drawBlank = true;
    backdrop->color = {0.2f, 0.3f, 0.4f, 0.9f};
    row->Add<TextLabel>("Row " + std::to_string(i) + ": 1,500,000 chips", 36)->color = {1, 1, 1, 1};
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  {
    app::SdlRenderer renderer(sdl, fonts, app::SdlRenderer::Drawing::Composed);
    float offset = 0;
    auto frame = [&] {
      offset = std::fmod(offset + 7, 5000);
      content->Get<RectTransform>()->SetAnchoredPosition({0, -2500 + offset});
      renderer.Draw(ScreenView(W, H));
      SDL_RenderFlush(sdl);
    };
    for (int i = 0; i < 120; ++i) frame();
    for (auto _ : state) frame();
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
  Scenes::Reset();
  TextMeasurer::Set(nullptr);
}
BENCHMARK(BM_ScrollingListComposedDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The largest copy a table opens with: its 720x1280 felt at the 450x800 view,
// made on the frame the table's scene opens.
void BM_FeltCopy(benchmark::State& state) {
  SDL_Surface* felt = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
  auto* bytes = static_cast<uint8_t*>(felt->pixels);
  for (int i = 0; i < felt->pitch * felt->h; ++i) bytes[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : (i * 7919) >> 3);
  for (auto _ : state) {
    app::Image copy = app::Resample(felt, W, H, 0, false, SDL_Color{255, 255, 255, 255});
    benchmark::DoNotOptimize(copy.pixels.data());
  }
  SDL_FreeSurface(felt);
}
BENCHMARK(BM_FeltCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumi
