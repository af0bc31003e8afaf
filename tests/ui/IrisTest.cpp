/*
 * Drives the one shared alert through its static calls, over a Tables scene that lies on the
 * startup scene. A Show call sets texts, buttons and actions, the next frame lays the box out, and
 * closing comes before the pressed button's action. The tests check the box's height, the order of
 * the buttons, what remains of an alert when another is shown over it, and that touches and keys
 * stay with the alert while it is up. Flags set beforehand make one close reload or pop the scene.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/Keys.h"
#include "ui/Cursor.h"

namespace lumi {
namespace {

using Labels = std::vector<std::string>;

class IrisTest : public test::UiTest {
 protected:
  // One frame lets Tables come up above the startup scene before a test touches it. The pop test
  // relies on Tables as the scene to return to.
  void SetUp() override {
    UiTest::SetUp();
    Scenes::LoadNow(STARTUP);
    SceneStack::PushScene(TABLES);
    frames(1);
  }
  Iris& alert() { return Iris::Get(); }
  float bodyHeight() { return alert().body->Size().y; }
  Vec2 screenCentre() const { return {360, 640}; }
};

TEST_F(IrisTest, TheBodyFitsTheMessageAndTheButtons) {
  // The rows give the arithmetic: two lines are 383 - 220 = 163 and three are 198, so the third
  // line adds 35. The row with 286 shows that an explicit height is returned in place of the sum.
  struct Case {
    int lines, buttons, explicitHeight, addition, height;
  } cases[] = {
      {1, 1, 0, 0, 223}, {2, 3, 0, 0, 438}, {3, 0, 0, 0, 198},
      {0, 0, 0, 0, 74},  {1, 0, 286, 0, 286}, {2, 0, 0, 220, 383},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Iris::BodyHeight(c.lines, c.buttons, c.explicitHeight, c.addition), c.height)
        << c.lines << " lines, " << c.buttons << " buttons";
  }
  // The laid-out box: three lines and only the close box.
  Iris::ShowMessageWithoutTitle("One\nTwo\nThree");
  frames(1);
  EXPECT_EQ(bodyHeight(), 198);
  EXPECT_TRUE(alert().CloseBoxShowing());
  EXPECT_TRUE(Iris::ButtonLabels().empty());
  // A long line wraps inside the box, and the box grows with it.
  Iris::ShowConfirmationAlert(std::string(40, 'W') + " " + std::string(40, 'W'), "Go", nullptr);
  frames(1);
  // The line count depends on the font, so it is read from the layout and fed to BodyHeight
  // instead of being written here as a number. The 1 is the single button.
  const int lines = static_cast<int>(alert().message->ComputeLayout().lines.size());
  EXPECT_GE(lines, 2);
  EXPECT_EQ(bodyHeight(), Iris::BodyHeight(lines, 1, 0, 0));
}

TEST_F(IrisTest, ButtonsAddedLastComeFirstAndActionsRunAfterTheAlertCloses) {
  std::vector<std::string> pressed;
  Iris::SetMessageWithoutTitle("Pick one");
  // Each new button goes to index 0, so A, added first, ends at index 2.
  for (const char* name : {"A", "B", "C"}) Iris::AddButton(name, [&pressed, name] { pressed.push_back(name); });
  Iris::Show();
  frames(1);
  EXPECT_EQ(Iris::ButtonLabels(), (Labels{"C", "B", "A"}));
  ASSERT_TRUE(tap(alert().buttons[2]));
  EXPECT_EQ(pressed, (Labels{"A"}));
  EXPECT_FALSE(Iris::alertVisible());
  EXPECT_TRUE(alert().message->text.empty());

  // An action may open the next alert, which keeps its own button.
  Iris::ShowConfirmationAlert("First", "Next", [] { Iris::ShowForcedConfirmationAlert("Second", "Done", nullptr); });
  frames(1);
  ASSERT_TRUE(Iris::PressButton(0));
  EXPECT_TRUE(Iris::alertVisible());
  EXPECT_EQ(alert().message->text, "Second");
  EXPECT_EQ(Iris::ButtonLabels(), (Labels{"Done"}));
  EXPECT_FALSE(alert().CloseBoxShowing()) << "a forced confirmation has no close box";
  EXPECT_FALSE(Iris::PressCloseBox());
  ASSERT_TRUE(Iris::PressButton(0));
  EXPECT_FALSE(Iris::alertVisible());
}

TEST_F(IrisTest, AConfirmationHasOneButtonAndTheCloseBox) {
  int accepted = 0;
  Iris::ShowConfirmationAlert("Leave?", "Leave Anyways", [&] { ++accepted; });
  frames(1);
  EXPECT_EQ(Iris::ButtonLabels(), (Labels{"Leave Anyways"}));
  EXPECT_TRUE(alert().CloseBoxShowing());
  // The close box shuts the alert without running the action, whereas KeyAccept below counts as
  // pressing the button.
  ASSERT_TRUE(tap(alert().closebox));
  EXPECT_EQ(accepted, 0);
  EXPECT_FALSE(Iris::alertVisible());
  Iris::ShowConfirmationAlert("Sure?", [&] { ++accepted; });
  EXPECT_EQ(Iris::ButtonLabels(), (Labels{"OK"}));
  EXPECT_TRUE(Iris::KeyAccept());
  EXPECT_EQ(accepted, 1);
}

TEST_F(IrisTest, ASecondAlertReplacesTheTextsAndAddsItsButtonInFront) {
  int first = 0;
  Iris::ShowConfirmationAlert("First", "One", [&] { ++first; });
  // The first alert is still open, so its button stays and moves from index 0 to 1.
  Iris::ShowConfirmationAlert("Second", "Two", nullptr);
  frames(1);
  EXPECT_EQ(alert().message->text, "Second");
  EXPECT_EQ(Iris::ButtonLabels(), (Labels{"Two", "One"}));
  // The first alert's actions were cleared: its button only closes.
  ASSERT_TRUE(Iris::PressButton(1));
  EXPECT_EQ(first, 0);
  EXPECT_FALSE(Iris::alertVisible());
}

TEST_F(IrisTest, TheScreenBeneathTakesNoTouchesWhileAnAlertIsUp) {
  // This tap shows that the screen takes touches at all; a count that stays the same later then
  // means a tap was swallowed.
  tapAt(screenCentre());
  EXPECT_EQ(taps["Tables"], 1);
  Iris::ShowMessageWithTitle("Blinds", "Blinds increasing to 10/20");
  frames(1);
  EXPECT_TRUE(alert().titleBar->object()->ActiveInHierarchy());
  EXPECT_EQ(alert().title->text, "Blinds");
  // One tap in the corner, away from the box, and one in the middle: neither gets through.
  tapAt({40, 40});
  tapAt(screenCentre());
  EXPECT_EQ(taps["Tables"], 1);
  EXPECT_TRUE(Iris::KeyDismiss());

  Iris::ShowStatusMessage("Connecting...");
  EXPECT_TRUE(Iris::alertVisible());
  // A status message counts as visible although the alert's own object is off, so the blocking of
  // touches can't depend on the box being active.
  EXPECT_FALSE(alert().object()->activeSelf());
  tapAt(screenCentre());
  EXPECT_EQ(taps["Tables"], 1);
  Iris::HideStatusMessage();
  EXPECT_FALSE(Iris::alertVisible());
  tapAt(screenCentre());
  EXPECT_EQ(taps["Tables"], 2);
}

TEST_F(IrisTest, TheAlertOutlivesSceneChangesAndCanReloadOrPopOnce) {
  // The flag is set before the alert and survives the scene change, which itself builds Cashier
  // once. The close builds it again, making 2.
  Iris::reloadSceneOnNextAlertClose() = true;
  Iris::ShowMessageWithoutTitle("You got 500 chips");
  SceneStack::PushScene(CASHIER);
  frames(1);
  EXPECT_EQ(Scenes::CurrentName(), "Cashier");
  EXPECT_TRUE(Iris::alertVisible()) << "the alert went with the old scene";
  ASSERT_TRUE(Iris::PressCloseBox());
  frames(1);
  EXPECT_EQ(builds["Cashier"], 2);
  Iris::ShowMessageWithoutTitle("Again");
  Iris::PressCloseBox();
  frames(1);
  // Still 2, because the earlier close used up the flag.
  EXPECT_EQ(builds["Cashier"], 2);

  // Closing takes Cashier off the stack, which uncovers Tables, and the flag resets itself.
  Iris::popSceneOnClose() = true;
  Iris::ShowForcedConfirmationAlert("Purchased", "Okay!", nullptr);
  Iris::PressButton(0);
  frames(1);
  EXPECT_EQ(Scenes::CurrentName(), "Tables");
  EXPECT_FALSE(Iris::popSceneOnClose());
}

TEST_F(IrisTest, TheAlertHoldsTheKeyboardWhileItIsUp) {
  int folds = 0, accepted = 0;
  KeyMap::Map(Key::F, "fold");
  KeyActions::Bind("fold", Scenes::FindRoot("Tables"), [&] { ++folds; });
  Iris::ShowConfirmationAlert("Leave?", "Leave Anyways", [&] { ++accepted; });
  // Press reports the key as handled although no shortcut runs: the alert swallows it.
  EXPECT_TRUE(KeyInput::Press(Key::F));
  EXPECT_EQ(folds, 0) << "a shortcut of the screen beneath fired";
  KeyInput::Press(Key::Return);
  EXPECT_EQ(accepted, 1);
  EXPECT_FALSE(Iris::alertVisible());
  // With the alert gone the same key reaches the binding, so the 0 above was the alert's doing and
  // not a broken mapping.
  KeyInput::Press(Key::F);
  EXPECT_EQ(folds, 1);
  // A message closes on Esc or Return alike.
  Iris::ShowMessageWithoutTitle("Blinds increasing to 10/20");
  KeyInput::Press(Key::Return);
  EXPECT_FALSE(Iris::alertVisible());
  Iris::ShowForcedConfirmationAlert("Shuffling the table", "Okay!", [&] { ++accepted; });
  KeyInput::Press(Key::Escape);
  EXPECT_TRUE(Iris::alertVisible()) << "a forced confirmation closed without its button";
  KeyInput::Press(Key::Return);
  // The first confirmation gave 1 and the forced one makes 2; the message between them has no
  // action to count.
  EXPECT_EQ(accepted, 2);
}

TEST_F(IrisTest, TheEndMarkerComesOffTypedText) {
  EXPECT_EQ(Cursor::END_HACK.size(), 303u);
  EXPECT_EQ(Iris::RemoveEndHack("heroine" + Cursor::END_HACK), "heroine");
  EXPECT_EQ(Iris::RemoveEndHack("heroine"), "heroine");
  // Without its first character the marker is 302 long and stays, since a partial marker is
  // treated as ordinary text.
  EXPECT_EQ(Iris::RemoveEndHack(Cursor::END_HACK.substr(1)), Cursor::END_HACK.substr(1));
}

}  // namespace
}  // namespace lumi
