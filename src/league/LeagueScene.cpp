// A screen of its own for the league panel, "League": what the lobby will
// hold, shown alone until then (lumipoker --scene League).
#include "league/LeagueRanking.h"
#include "platform/Components.h"
#include "platform/Scenes.h"

namespace lumi {
namespace {

void build() {
  SceneObject* root = Scenes::CreateRoot("League");
  root->Add<Canvas>();
  LeagueRanking::Build(root);
}

const bool registered = (Scenes::Register("League", &build), true);

}  // namespace
}  // namespace lumi
