/*
 * Registers build under SCENE; each run makes a root object with a canvas and puts the league
 * panel on it.
 */
#include "league/LeagueScene.h"

#include "league/LeagueRanking.h"
#include "platform/Components.h"
#include "platform/Scenes.h"

namespace lumi {
namespace {

void build() {
  SceneObject* root = Scenes::CreateRoot(LeagueScene::SCENE.str());
  root->Add<Canvas>();
  LeagueRanking::Build(root);
}

}  // namespace

void LeagueScene::Register() { Scenes::Register(SCENE, &build); }

}  // namespace lumi
