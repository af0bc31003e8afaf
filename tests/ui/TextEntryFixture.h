#pragma once
// A screen with text boxes and the game's keyboard, driven by pointer
// positions and frames as a player would.
#include <string>

#include "UiFixture.h"
#include "platform/FrameLoop.h"
#include "platform/Keys.h"
#include "ui/Cursor.h"
#include "ui/Keyboard.h"
#include "ui/ScrollView.h"
#include "ui/TextEntryBox.h"

namespace lumi::test {

class TextEntryTest : public UiTest {
 protected:
  static constexpr SceneId FORM{"Form"};

  void SetUp() override {
    UiTest::SetUp();
    Scenes::Register(FORM, [this] {
      SceneObject* root = Scenes::CreateRoot("Form");
      root->Add<Canvas>();
      TextEntryBox::Options multi;
      note = TextEntryBox::Create(root, "Note", {0.5f, 1}, {0, -200}, {600, 200}, multi);
      TextEntryBox::Options single;
      single.singleLine = true;
      name = TextEntryBox::Create(root, "Name", {0.5f, 1}, {0, -400}, {300, 60}, single);
    });
    Scenes::LoadNow(FORM);
    frames(1);
  }
  // Gives a box the focus as a tap on it does, and lets the keyboard start.
  void focus(TextEntryBox* box) {
    ASSERT_TRUE(tap(box->object()));
    frames(2);
  }
  Keyboard& kb() { return Keyboard::Get(); }
  Cursor& cursor() { return *Cursor::singleton(); }
  std::string text(TextEntryBox* box) { return box->EnteredText(); }
  Vec2 keyAt(const std::string& key) {
    const Keyboard::Key* k = kb().FindKey(key);
    EXPECT_NE(k, nullptr) << key;
    return k != nullptr ? PointerInput::Main().ScreenPositionOf(k->object) : Vec2{-1, -1};
  }
  // A tap on a key: down, a frame, up, a frame.
  void press(const std::string& key) { pressAt(keyAt(key)); }
  void pressAt(Vec2 at) {
    PointerInput::Main().Press(at);
    frames(1);
    PointerInput::Main().Release(at);
    frames(1);
  }
  void type(const std::string& keys) {
    for (char c : keys) press(c == ' ' ? " " : std::string(1, c));
  }
  // Sets the text and puts the cursor at an index.
  void setText(TextEntryBox* box, const std::string& t, int index) {
    kb().SetTextForActiveBoxAndMoveCursorToEnd(t);
    ASSERT_EQ(kb().textEntryBox, box);
    cursor().lastCharIndex = index;
    cursor().MoveToLastCharIndex(false);
  }

  TextEntryBox* note = nullptr;
  TextEntryBox* name = nullptr;
  TextEntryBox* first = nullptr;
  TextEntryBox* second = nullptr;
};

}  // namespace lumi::test
