/*
 * Turns each lobby button into one push on the scene stack and hands back the stack's own bool.
 * The menu and the options have two scenes each, picked by AppConfig::usingClassic() at the moment
 * of the call; the others push the same scene in either edition.
 */
#include "lobby/SceneSwitcher.h"

#include "engine/AppConfig.h"
#include "lobby/Menus.h"
#include "lobby/VideoScene.h"
#include "review/LastHandsScreen.h"
#include "review/StatisticsScreen.h"
#include "ui/SceneStack.h"

namespace lumi {

bool SceneSwitcher::OpenMenu() { return SceneStack::PushScene(AppConfig::usingClassic() ? Menu::SCENE : Menu::MTT_SCENE); }
bool SceneSwitcher::OpenOptions() { return SceneStack::PushScene(AppConfig::usingClassic() ? OptionsScreen::SCENE : OptionsScreen::MTT_SCENE); }
bool SceneSwitcher::OpenCashier() { return SceneStack::PushScene(CASHIER); }
bool SceneSwitcher::OpenRankings() { return SceneStack::PushScene(RankingsScreen::SCENE); }
bool SceneSwitcher::OpenLastHands() { return SceneStack::PushScene(review::LastHandsScreen::SCENE); }
bool SceneSwitcher::OpenStatistics() { return SceneStack::PushScene(review::StatisticsScreen::SCENE); }
bool SceneSwitcher::OpenVideo() { return SceneStack::PushScene(VideoScene::SCENE); }

}  // namespace lumi
