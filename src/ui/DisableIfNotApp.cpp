#include "ui/DisableIfNotApp.h"

#include "platform/Device.h"

namespace lumi {

void DisableIfNotApp::Start() {
  if (Device::ApplicationIdentifier() != requiredAppID) object()->SetActive(false);
}

DisableIfNotApp* DisableIfNotApp::Mark(SceneObject* object, const std::string& appId) {
  return object->Add<DisableIfNotApp>(appId);
}

}  // namespace lumi
