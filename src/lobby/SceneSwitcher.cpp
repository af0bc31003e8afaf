#include "lobby/SceneSwitcher.h"

#include "engine/AppConfig.h"
#include "ui/SceneStack.h"

namespace lumi {

bool SceneSwitcher::OpenMenu() { return SceneStack::PushScene(AppConfig::usingClassic() ? "Menu" : "Menu_MTT"); }
bool SceneSwitcher::OpenOptions() { return SceneStack::PushScene(AppConfig::usingClassic() ? "Options" : "Options_MTT"); }
bool SceneSwitcher::OpenCashier() { return SceneStack::PushScene("Cashier"); }
bool SceneSwitcher::OpenRankings() { return SceneStack::PushScene("Rankings"); }
bool SceneSwitcher::OpenVideo() { return SceneStack::PushScene("Video"); }

}  // namespace lumi
