#pragma once
// The screens' navigation history. Opening a screen pushes its scene and
// loads it; closing pops back to the one below; a reload builds the top
// scene again, which is how a screen refreshes after its data changed. The
// loads themselves happen at the end of the frame (Scenes::Load).
#include <string>
#include <vector>

#include "platform/SceneId.h"

namespace lumi {

class SceneStack {
 public:
  // Entry 0 is the top, the scene shown.
  static std::vector<std::string>& scenes();
  // The scene the stack loaded last; what a reload loads.
  static std::string& topSceneName();
  // The stack holds the first scene (taken on first use from the scene
  // loaded at that moment).
  static bool& initialSceneSet();

  // A scene nobody registered is refused with a log line and changes nothing.
  static bool PushScene(SceneId scene);
  // Removes the top and loads the scene below it. Popping the last entry
  // empties the stack and loads nothing; popping an empty stack is refused
  // with a log line. Either way the current screen stays.
  static bool PopTopScene();
  // Loads name in place of the current scene; the stack is unchanged.
  static bool SwitchToScene(SceneId scene);
  static bool ReloadScene();

  // Takes the current scene as the first entry, once.
  static void EnsureInitialised();
  // Forgets the history (tests, a new run).
  static void Reset();
};

}  // namespace lumi
