/*
 * Turns each lobby control into a push of a named scene and returns the result of that push. The
 * menu and options have a separate scene for each edition, while the other screens use the same
 * name in both.
 */
#include "lobby/SceneSwitcher.h"

#include "engine/AppConfig.h"
#include "review/LastHandsScreen.h"
#include "review/StatisticsScreen.h"
#include "ui/SceneStack.h"

namespace lumi {

bool SceneSwitcher::OpenMenu() { return SceneStack::PushScene(AppConfig::usingClassic() ? "Menu" : "Menu_MTT"); }
bool SceneSwitcher::OpenOptions() { return SceneStack::PushScene(AppConfig::usingClassic() ? "Options" : "Options_MTT"); }
bool SceneSwitcher::OpenCashier() { return SceneStack::PushScene("Cashier"); }
bool SceneSwitcher::OpenRankings() { return SceneStack::PushScene("Rankings"); }
bool SceneSwitcher::OpenLastHands() { return SceneStack::PushScene(review::LastHandsScreen::SCENE); }
bool SceneSwitcher::OpenStatistics() { return SceneStack::PushScene(review::StatisticsScreen::SCENE); }
bool SceneSwitcher::OpenVideo() { return SceneStack::PushScene("Video"); }

}  // namespace lumi
