#pragma once
// Scenes are built by a builder registered under the scene's id
// (Tables::SCENE, GameBoardScene::SCENE, ...). A load replaces the current
// scene at the end of the frame; roots marked persistent survive it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SceneId.h"
#include "platform/SceneObject.h"

namespace lumi {

class Scenes {
 public:
  using Builder = std::function<void()>;

  static void Register(SceneId scene, Builder builder);
  static bool IsRegistered(SceneId scene);
  // The registered scene of that name (the command line's --scene).
  static std::optional<SceneId> Named(std::string_view name);

  // Asks for a load at the end of the current frame (the last request wins).
  // False, with a log line, for a scene nobody registered.
  static bool Load(SceneId scene);
  // Unloads the current scene and builds the named one at once.
  static bool LoadNow(SceneId scene);
  // Applies a requested load; the frame loop calls it last in every frame.
  static void ApplyPendingLoad();

  static const std::string& CurrentName();
  static const std::string& PendingName();

  static SceneObject* CreateRoot(std::string name);
  static SceneObject* AddRoot(std::shared_ptr<SceneObject> root);
  static void RemoveRoot(SceneObject* root);
  static void DontDestroyOnLoad(SceneObject* object);

  // The current roots, persistent ones included, in creation order.
  static std::vector<SceneObject*> Roots();
  static std::vector<std::shared_ptr<SceneObject>> RootsSnapshot();
  static SceneObject* FindRoot(std::string_view name);
  // The root a scene builds under its own name.
  static SceneObject* FindRoot(SceneId scene) { return FindRoot(scene.name()); }
  // "Root/Child/Grandchild".
  static SceneObject* Find(std::string_view path);

  // Destroys every root, persistent or not, and forgets the current scene
  // (tests, shutdown); the session's end does the same. Builders stay
  // registered.
  static void Reset();
};

}  // namespace lumi
