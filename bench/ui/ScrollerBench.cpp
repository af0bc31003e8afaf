// A list of 1,000 rows scrolling: each frame moves the content, the
// scroller makes and destroys the rows at the edges, the frame runs and is
// drawn in memory as the software renderer does (goal: under 4 ms a frame).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "app/SdlRenderer.h"
#include "app/SdlText.h"
#include "platform/DrawList.h"
#include "platform/FrameLoop.h"
#include "platform/Scenes.h"
#include "ui/CustomScroller.h"
#include "ui/ScrollView.h"
#include "ui/Widgets.h"

namespace lumi {
namespace {

// Times World::frame on a long list whose cells Rows fills. The World constructor resets the
// global scene and frame loop, sets the text measurer, then builds the list and an in-memory
// renderer. Each frame scrolls the view, runs the frame loop and draws. The scroll direction lives
// in the World, so the fling carries on from one timed iteration to the next.
constexpr int W = 450, H = 800;

class Rows : public CustomScrollerContent {
 public:
  int ReturnNumberOfCells() override { return 1000; }
  float ReturnSizeForCell(int) override { return 60; }
  void CreateContent(SceneObject* cell, int n) override {
    auto* back = cell->Add<Sprite>();
    back->drawBlank = true;
    back->color = n % 2 == 0 ? Color{0.9f, 0.9f, 0.92f, 1} : Color{0.8f, 0.82f, 0.86f, 1};
    widgets::Label(cell, "Label", {0.5f, 0.5f}, {0, 0}, {560, 50}, "Row " + std::to_string(n) + " of the long list", 28,
                   {0, 0, 0, 1});
  }
  void UpdateContent(SceneObject* cell, int n) override {
    if (SceneObject* l = cell->Find("Label")) l->Get<TextLabel>()->text = "Row " + std::to_string(n);
  }
};

struct World {
  World() {
    Scenes::Reset();
    FrameLoop::Main().Reset();
    fonts = std::make_shared<app::FontLibrary>();
    std::string error;
    fonts->Load(&error);
    TextMeasurer::Set(std::make_shared<app::SdlTextMeasurer>(fonts));
    SceneObject* root = Scenes::CreateRoot("List");
    root->Add<Canvas>();
    scroller = CustomScroller::Create(root, "Scroller", {0.5f, 0.5f}, {0, 0}, {600, 1100}, false);
    scroller->object()->Add<Rows>()->UpdateScrollerContent();
    view = scroller->object()->Get<ScrollView>();
    view->clamped = true;
    surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
    renderer = std::make_unique<app::SdlRenderer>(sdl, fonts, app::SdlRenderer::Drawing::Composed);
    // Untimed warm-up of 120 steps of 23 units, so the costs of the first frames stay out of the
    // figure.
    for (int i = 0; i < 120; ++i) frame();
  }
  ~World() {
    // The order matters: the wrapper uses the SDL renderer, which in turn draws into the surface,
    // so each goes before what it depends on.
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    Scenes::Reset();
    TextMeasurer::Set(nullptr);
  }
  void frame() {
    // A steady fling down the list and back up.
    if (view->Offset().y >= view->MaxOffset().y - 1) step = -23;
    // Between the two ends neither test matches and step keeps its sign.
    if (view->Offset().y <= 0) step = 23;
    view->ScrollBy({0, step});
    FrameLoop::Main().RunFrame(1.0f / 60);
    renderer->Draw(ScreenView(W, H));
    // SDL may queue draw commands; flushing makes their cost fall inside the measured frame.
    SDL_RenderFlush(sdl);
  }
  float step = 23;
  CustomScroller* scroller = nullptr;
  ScrollView* view = nullptr;
  std::shared_ptr<app::FontLibrary> fonts;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<app::SdlRenderer> renderer;
};

void BM_ScrollThousandRows(benchmark::State& state) {
  World world;
  for (auto _ : state) world.frame();
  // A view 1100 high spans about 18 rows of 60, so a count near 1000 would mean that rows leaving
  // the edges are not destroyed.
  state.counters["cells"] = static_cast<double>(world.scroller->currentCells.size());
}
BENCHMARK(BM_ScrollThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumi
