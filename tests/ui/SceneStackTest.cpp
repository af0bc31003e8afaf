/*
 * Exercises the history of open screens, the close box that steps back through it, and the spinner
 * for pending work. The stack tests begin with Tables on top of Startup, change the stack and then
 * run a frame, since a load requested through the stack happens at the end of a frame. Build
 * counts tell a screen that was built again from one that was left standing.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/FrameLoop.h"
#include "ui/RedCloseBox.h"
#include "ui/WaitIndicator.h"

namespace lumi {
namespace {

constexpr SceneId NO_SUCH_SCREEN{"NoSuchScreen"};

using Stack = std::vector<std::string>;

class SceneStackTest : public test::UiTest {
 protected:
  // Startup is loaded directly, not pushed, yet it is the bottom entry once Tables is pushed. The
  // frame is needed for Tables to become the current screen.
  void launch() {
    Scenes::LoadNow(STARTUP);
    SceneStack::PushScene(TABLES);
    frames(1);
  }
};

TEST_F(SceneStackTest, ScreensOpenOnTopAndTheCloseBoxReturnsToTheLobby) {
  launch();
  EXPECT_EQ(SceneStack::scenes(), (Stack{"Tables", "Startup"}));
  EXPECT_EQ(Scenes::CurrentName(), "Tables");

  SceneStack::PushScene(CASHIER);
  // The load waits for the end of the frame.
  EXPECT_EQ(Scenes::CurrentName(), "Tables");
  frames(1);
  EXPECT_EQ(Scenes::CurrentName(), "Cashier");
  RedCloseBox* close = RedCloseBox::Make(Scenes::FindRoot("Cashier"), {1, 1}, {-50, -50});
  frames(1);
  EXPECT_TRUE(RedCloseBox::windowIsOpen());
  ASSERT_TRUE(tap(close->object()));
  frames(1);
  EXPECT_EQ(Scenes::CurrentName(), "Tables");
  EXPECT_EQ(SceneStack::scenes(), (Stack{"Tables", "Startup"}));
  EXPECT_FALSE(RedCloseBox::windowIsOpen());
  EXPECT_EQ(taps["Cashier"], 0) << "the close box's tap went through to the screen";
}

TEST_F(SceneStackTest, AReloadBuildsTheTopSceneAgain) {
  launch();
  SceneStack::PushScene(CASHIER);
  frames(1);
  SceneStack::ReloadScene();
  frames(1);
  EXPECT_EQ(builds["Cashier"], 2);
  EXPECT_EQ(builds["Tables"], 1);
  // A switch replaces the screen without touching the history; a reload
  // then builds the switched-to screen.
  SceneStack::SwitchToScene(MENU);
  frames(1);
  SceneStack::ReloadScene();
  frames(1);
  // Menu is built once by the switch and once by the reload, while Cashier stays the top entry of
  // the history.
  EXPECT_EQ(builds["Menu"], 2);
  EXPECT_EQ(SceneStack::scenes(), (Stack{"Cashier", "Tables", "Startup"}));
}

TEST_F(SceneStackTest, BadRequestsKeepTheCurrentScreen) {
  launch();
  test::LogCapture log;
  EXPECT_FALSE(SceneStack::PushScene(NO_SUCH_SCREEN));
  frames(1);
  EXPECT_EQ(Scenes::CurrentName(), "Tables");
  EXPECT_EQ(SceneStack::scenes(), (Stack{"Tables", "Startup"}));
  EXPECT_TRUE(log.contains("NoSuchScreen"));

  EXPECT_TRUE(SceneStack::PopTopScene());
  frames(1);
  // The first build was at launch. Popping Tables uncovers Startup, which is built again rather
  // than brought back.
  EXPECT_EQ(builds["Startup"], 2);
  // The last entry pops and nothing is loaded; an empty stack refuses.
  EXPECT_TRUE(SceneStack::PopTopScene());
  EXPECT_TRUE(SceneStack::scenes().empty());
  EXPECT_FALSE(SceneStack::PopTopScene());
  frames(1);
  EXPECT_EQ(Scenes::CurrentName(), "Startup");
  EXPECT_EQ(builds["Startup"], 2);
  EXPECT_TRUE(log.contains("no screen open"));
}

TEST_F(SceneStackTest, TheSpinnerCountsPendingWork) {
  launch();
  WaitIndicator* wait = WaitIndicator::Make(Scenes::FindRoot("Tables"), {0.5f, 0.5f}, {0, 0}, 96);
  wait->AddWaiter();
  wait->AddWaiter();
  wait->RemoveWaiter();
  EXPECT_TRUE(wait->Showing());
  wait->RemoveWaiter();
  EXPECT_FALSE(wait->Showing());
  // The count is already 0 here. A surplus removal must not take it to -1, or the next AddWaiter
  // would only bring it back to 0.
  wait->RemoveWaiter();
  EXPECT_EQ(wait->numWaiting, 0);

  wait->AddWaiter();
  wait->AddWaiter();
  frames(3);
  EXPECT_NE(wait->spinner->localEulerAngles.z, 0.0f) << "a shown spinner turns";
  // This is a shared request flag: the next frame hides the spinner and clears the flag, but
  // leaves numWaiting at 2.
  WaitIndicator::removeAllWaiters() = true;
  frames(1);
  EXPECT_FALSE(wait->Showing());
  EXPECT_FALSE(WaitIndicator::removeAllWaiters());
  // The count was kept: one more makes three.
  wait->AddWaiter();
  EXPECT_EQ(wait->numWaiting, 3);
  EXPECT_TRUE(wait->Showing());
}

}  // namespace
}  // namespace lumi
