// An object meant for one app is hidden at its start in every other app,
// edition and platform, and stays as it was in its own.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/Device.h"
#include "platform/FrameLoop.h"
#include "platform/Scenes.h"
#include "ui/DisableIfNotApp.h"

namespace lumi {
namespace {

class DisableIfNotAppTest : public test::UiTest {};

// The four apps' identifiers.
constexpr const char* IOS_CLASSIC = "zuba.iphone.TexasHoldem";
constexpr const char* ANDROID_CLASSIC = "zuba.android.TexasHoldem";
constexpr const char* IOS_MTT = "lumivale.ios.offline.poker.mtt";
constexpr const char* ANDROID_MTT = "lumivale.android.offline.poker.mtt.texas.holdem";

TEST_F(DisableIfNotAppTest, AnObjectForTheIosClassicAppShowsThereAlone) {
  struct Case {
    const char* app;
    bool shown;
  };
  for (const Case c : {Case{IOS_CLASSIC, true}, Case{ANDROID_CLASSIC, false},
                       Case{IOS_MTT, false}, Case{ANDROID_MTT, false},
                       Case{"zuba.iphone.texasholdem", false}, Case{"", false}}) {
    SCOPED_TRACE(c.app);
    Scenes::Reset();
    Device::SetApplicationIdentifier(c.app);
    SceneObject* root = Scenes::CreateRoot("Screen");
    SceneObject* marked = root->AddChild("ForIos");
    DisableIfNotApp::Mark(marked, IOS_CLASSIC);
    SceneObject* child = marked->AddChild("Inside");
    SceneObject* other = root->AddChild("ForEveryone");
    // A marked object shown later decides when it first starts.
    SceneObject* later = root->AddChild("ShownLater");
    DisableIfNotApp::Mark(later, IOS_CLASSIC);
    later->SetActive(false);
    FrameLoop::Main().RunFrame(1.0f / 60);
    EXPECT_EQ(marked->activeSelf(), c.shown);
    EXPECT_EQ(child->ActiveInHierarchy(), c.shown);
    EXPECT_TRUE(other->activeSelf());
    later->SetActive(true);
    FrameLoop::Main().RunFrame(1.0f / 60);
    EXPECT_EQ(later->activeSelf(), c.shown);
    // Once started it does not hide the object again.
    marked->SetActive(true);
    FrameLoop::Main().RunFrame(1.0f / 60);
    EXPECT_TRUE(marked->activeSelf());
  }
}

}  // namespace
}  // namespace lumi
