// What moving between screens costs: pushing the table scene over a lobby
// (building seats, animators, controls and the hand engine), reloading it in
// place, and popping back (destroying it and building the lobby again). Each
// is one call and the two frames that apply it and start the new scene,
// headless.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Game.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"
#include "table/GameBoardScene.h"
#include "ui/SceneStack.h"
#include "ui/Widgets.h"

namespace lumi {
namespace {

constexpr SceneId LOBBY{"Lobby"};

struct Screens {
  Screens() {
    Scenes::Reset();
    FrameLoop::Main().Reset();
    SceneStack::Reset();
    Prefs::Use(std::make_shared<Prefs>());
    // A lobby of a few dozen elements, about what the real one will hold.
    Scenes::Register(LOBBY, [] {
      SceneObject* root = Scenes::CreateRoot("Lobby");
      root->Add<Canvas>();
      for (int i = 0; i < 8; ++i) {
        widgets::Button(root, "Table" + std::to_string(i), "buttons/button_plain", {0.5f, 0.5f},
                        {0, 400 - 100.0f * static_cast<float>(i)}, {500, 80}, "Table " + std::to_string(i));
      }
    });
    Scenes::Register(GameBoardScene::SCENE, [] {
      Game::SetTableBlinds(2);
      TableSetup setup;
      Game::SeatCashTable(setup);
      GameBoardScene::Build(setup);
    });
    Scenes::LoadNow(LOBBY);
    SceneStack::EnsureInitialised();
  }
  ~Screens() {
    Scenes::Reset();
    SceneStack::Reset();
  }
  // The frame that applies the load and the next, in which the new scene starts.
  static void frame() {
    FrameLoop::Main().RunFrame(1.0f / 60);
    FrameLoop::Main().RunFrame(1.0f / 60);
  }
};

void BM_PushTable(benchmark::State& state) {
  Screens screens;
  for (auto _ : state) {
    SceneStack::PushScene(GameBoardScene::SCENE);
    Screens::frame();
    state.PauseTiming();
    SceneStack::PopTopScene();
    Screens::frame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PushTable)->Unit(benchmark::kMicrosecond);

void BM_ReloadTable(benchmark::State& state) {
  Screens screens;
  SceneStack::PushScene(GameBoardScene::SCENE);
  Screens::frame();
  for (auto _ : state) {
    SceneStack::ReloadScene();
    Screens::frame();
  }
}
BENCHMARK(BM_ReloadTable)->Unit(benchmark::kMicrosecond);

void BM_PopTableToLobby(benchmark::State& state) {
  Screens screens;
  for (auto _ : state) {
    state.PauseTiming();
    SceneStack::PushScene(GameBoardScene::SCENE);
    Screens::frame();
    state.ResumeTiming();
    SceneStack::PopTopScene();
    Screens::frame();
  }
}
BENCHMARK(BM_PopTableToLobby)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumi
