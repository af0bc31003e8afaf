/*
 * Keeps the history of screens in the session's state and asks Scenes to load whichever one should
 * show. Push and pop change the list first and then go through SwitchToScene, which records the
 * name once the load is accepted. Each of these calls first makes sure the list has been seeded
 * with the current scene.
 */
#include "ui/SceneStack.h"

#include "platform/Scenes.h"
#include "platform/Session.h"
#include "util/Log.h"

namespace lumi {

namespace {
struct SceneStackState {
  std::vector<std::string> scenes;
  std::string topSceneName;
  bool initialSceneSet = false;
};

SceneStackState& sceneStackStateOf() { return Session::Current().state<SceneStackState>(); }
}  // namespace

std::vector<std::string>& SceneStack::scenes() { return sceneStackStateOf().scenes; }
std::string& SceneStack::topSceneName() { return sceneStackStateOf().topSceneName; }
bool& SceneStack::initialSceneSet() { return sceneStackStateOf().initialSceneSet; }

void SceneStack::EnsureInitialised() {
  if (initialSceneSet()) return;
  // A load already asked for in this frame is the scene about to be shown.
  const std::string& current = Scenes::PendingName().empty() ? Scenes::CurrentName() : Scenes::PendingName();
  scenes().assign(1, current);
  topSceneName() = current;
  initialSceneSet() = true;
}

bool SceneStack::PushScene(SceneId scene) {
  EnsureInitialised();
  // Checked before the insert, so that a refused scene leaves no entry behind. With A showing,
  // pushing B turns [A] into [B, A]; a pop then gives [A] and loads A.
  if (!Scenes::IsRegistered(scene)) {
    logging::error("cannot open the screen \"" + scene.str() + "\": no such scene; staying on \"" + topSceneName() + "\"");
    return false;
  }
  scenes().insert(scenes().begin(), scene.str());
  return SwitchToScene(SceneId(scenes().front()));
}

bool SceneStack::PopTopScene() {
  EnsureInitialised();
  if (scenes().empty()) {
    logging::warning("a screen asked to close with no screen open; staying on \"" + topSceneName() + "\"");
    return false;
  }
  scenes().erase(scenes().begin());
  // topSceneName keeps its value here, so a reload still works with an empty history.
  if (scenes().empty()) return true;
  return SwitchToScene(SceneId(scenes().front()));
}

bool SceneStack::SwitchToScene(SceneId scene) {
  EnsureInitialised();
  if (!Scenes::Load(scene)) {
    logging::error("staying on \"" + topSceneName() + "\"");
    return false;
  }
  topSceneName() = scene.str();
  return true;
}

bool SceneStack::ReloadScene() {
  EnsureInitialised();
  return SwitchToScene(SceneId(topSceneName()));
}

void SceneStack::Reset() {
  scenes().clear();
  topSceneName().clear();
  initialSceneSet() = false;
}

}  // namespace lumi
