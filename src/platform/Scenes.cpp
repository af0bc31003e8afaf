/*
 * Moves the game from scene to scene, with the registered builders and the live roots kept as two
 * separate states of the current session. Load only records a name; ApplyPendingLoad hands it to
 * LoadNow, which finishes the old roots, switches the current name and runs the builder, whose
 * objects enter the list through AddRoot. Persistent roots stay in that same list across loads,
 * and only Reset or the end of the state takes them down.
 */
#include "platform/Scenes.h"

#include <algorithm>
#include <map>

#include "platform/Session.h"
#include "util/Log.h"

namespace lumi {
namespace {

// What the game registered for this session. Kept with the services, so a
// test that starts the world over within one session keeps its scenes.
struct SceneBuilders {
  static constexpr int TEARDOWN = Session::SERVICES;
  std::map<std::string, Scenes::Builder> byName;
};

std::map<std::string, Scenes::Builder>& builders() { return Session::Current().state<SceneBuilders>().byName; }

// The copies in doomed keep each object alive while its handlers run. The erase goes by
// destroyed(), so a root that a handler adds meanwhile stays in the list.
void unloadRoots(std::vector<std::shared_ptr<SceneObject>>& roots, bool includePersistent) {
  // Finish destroying outside the list: OnDestroy handlers may touch roots.
  std::vector<std::shared_ptr<SceneObject>> doomed;
  for (const auto& root : roots) {
    if (includePersistent || !root->persistent) doomed.push_back(root);
  }
  for (const auto& root : doomed) root->FinishDestroy();
  roots.erase(std::remove_if(roots.begin(), roots.end(), [](const auto& r) { return r->destroyed(); }), roots.end());
}

// What is on the screen: torn down first, so the components let go of the
// state they hold before it goes.
struct SceneState {
  static constexpr int TEARDOWN = Session::SCENES;
  std::vector<std::shared_ptr<SceneObject>> roots;
  std::string current;
  std::string pending;
  // Passes its own roots rather than going through state(): the session empties the slot before
  // destroying, so state() would build a fresh SceneState here.
  ~SceneState() { unloadRoots(roots, true); }
};

SceneState& state() { return Session::Current().state<SceneState>(); }
void unloadRoots(bool includePersistent) { unloadRoots(state().roots, includePersistent); }

}  // namespace

void Scenes::Register(SceneId scene, Builder builder) { builders()[scene.str()] = std::move(builder); }

bool Scenes::IsRegistered(SceneId scene) { return builders().count(scene.str()) != 0; }

std::optional<SceneId> Scenes::Named(std::string_view name) {
  auto it = builders().find(std::string(name));
  if (it == builders().end()) return std::nullopt;
  // The id views the map's key, not the caller's text, so it stays valid while the scene is
  // registered.
  return SceneId(it->first);
}

bool Scenes::Load(SceneId scene) {
  const std::string name = scene.str();
  if (!IsRegistered(scene)) {
    logging::error("no scene is registered as \"" + name + "\"");
    return false;
  }
  state().pending = name;
  return true;
}

bool Scenes::LoadNow(SceneId scene) {
  const std::string name = scene.str();
  auto it = builders().find(name);
  if (it == builders().end()) {
    logging::error("no scene is registered as \"" + name + "\"");
    return false;
  }
  // A copy, because a handler or the builder itself may register this scene again and replace the
  // stored function while it runs.
  Builder builder = it->second;
  unloadRoots(false);
  // Set between the two steps: OnDestroy handlers still see the old name, the builder already sees
  // the new one.
  state().current = name;
  builder();
  return true;
}

void Scenes::ApplyPendingLoad() {
  if (state().pending.empty()) return;
  const std::string name = std::move(state().pending);
  // Cleared before loading, so a Load made by a handler or the builder is kept for the next call.
  state().pending.clear();
  LoadNow(SceneId(name));
}

const std::string& Scenes::CurrentName() { return state().current; }
const std::string& Scenes::PendingName() { return state().pending; }

SceneObject* Scenes::CreateRoot(std::string name) { return AddRoot(SceneObject::Create(std::move(name))); }

SceneObject* Scenes::AddRoot(std::shared_ptr<SceneObject> root) {
  if (!root) return nullptr;
  if (root->parent() != nullptr) root = root->Detach();
  auto& roots = state().roots;
  // Adding a root twice is harmless; DontDestroyOnLoad relies on this for objects already listed.
  if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  return root.get();
}

void Scenes::RemoveRoot(SceneObject* root) {
  auto& roots = state().roots;
  roots.erase(std::remove_if(roots.begin(), roots.end(), [root](const auto& r) { return r.get() == root; }), roots.end());
}

void Scenes::DontDestroyOnLoad(SceneObject* object) {
  if (object == nullptr) return;
  SceneObject* root = object->Root();
  root->persistent = true;
  AddRoot(root->shared_from_this());
}

std::vector<SceneObject*> Scenes::Roots() {
  std::vector<SceneObject*> out;
  for (const auto& r : state().roots) out.push_back(r.get());
  return out;
}

std::vector<std::shared_ptr<SceneObject>> Scenes::RootsSnapshot() { return state().roots; }

SceneObject* Scenes::FindRoot(std::string_view name) {
  for (const auto& r : state().roots) {
    if (r->name == name && !r->destroyed()) return r.get();
  }
  return nullptr;
}

SceneObject* Scenes::Find(std::string_view path) {
  const size_t slash = path.find('/');
  // Without a slash, substr(0, npos) is the whole path; "Hud/Score" splits at 3 into "Hud" and
  // "Score".
  SceneObject* root = FindRoot(path.substr(0, slash));
  if (root == nullptr || slash == std::string_view::npos) return root;
  return root->Find(path.substr(slash + 1));
}

void Scenes::Reset() {
  unloadRoots(true);
  state().roots.clear();
  state().current.clear();
  state().pending.clear();
}

}  // namespace lumi
