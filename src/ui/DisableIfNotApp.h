#pragma once
// An object meant for one app only (one edition on one platform): at start
// it deactivates its object unless the running app's identifier, as the
// platform reports it, is requiredAppID. Set per object when the scene is
// built.
#include <string>
#include <utility>

#include "platform/Components.h"

namespace lumi {

class DisableIfNotApp : public ComponentOf<DisableIfNotApp> {
 public:
  DisableIfNotApp() = default;
  explicit DisableIfNotApp(std::string appId) : requiredAppID(std::move(appId)) {}

  std::string requiredAppID;

  void Start() override;
  // Marks object as meant for the app appId alone.
  static DisableIfNotApp* Mark(SceneObject* object, const std::string& appId);
};

}  // namespace lumi
