#include <gtest/gtest.h>

#include "TextEntryFixture.h"
#include "ui/Iris.h"

namespace lumi {
namespace {

using test::TextEntryTest;

TEST_F(TextEntryTest, ASingleInputAlertTypesIntoItsBoxAndHandsBackTheText) {
  focus(note);
  setText(note, "notes so far", 7);
  std::vector<std::string> got;
  Iris::SetMaxLengthForSingleInput(5);
  Iris::ShowSingleInput("Name", "Your name:", "Al", "Save", [&](const std::string& t) { got.push_back(t); });
  frames(1);
  Iris& a = Iris::Get();
  EXPECT_EQ(a.title->text, "Name");
  EXPECT_EQ(a.singleInputLabel->text, "Your name:");
  EXPECT_EQ(widgets::ButtonLabel(a.buttons[0])->text, "Save");
  EXPECT_EQ(a.body->Size().y, 286);
  clock->Advance(0.2);
  frames(8);  // the box takes the keyboard 0.1 s later, the cursor at its end
  ASSERT_EQ(TextEntryBox::activeBox(), a.defaultSingleTextBox);
  EXPECT_TRUE(Cursor::alertShowingCursor());
  EXPECT_EQ(cursor().lastCharIndex, 2);
  type("ice");
  KeyInput::Type("xyz");  // past the maximum of 5
  frames(1);
  EXPECT_EQ(a.defaultSingleTextBox->EnteredText(), "Alice");
  // The button closes it; the text comes without the end marker.
  ASSERT_TRUE(tap(a.buttons[0]));
  frames(1);
  EXPECT_EQ(got, std::vector<std::string>{"Alice"});
  EXPECT_FALSE(Iris::alertVisible());
  EXPECT_EQ(Iris::maxLength0(), -1);
  // The box that had the keyboard has it back, the cursor where it was.
  EXPECT_EQ(TextEntryBox::activeBox(), note);
  EXPECT_EQ(cursor().lastCharIndex, 7);
  EXPECT_FALSE(Cursor::alertShowingCursor());

  // Closed by the close box: no callback.
  Iris::ShowSingleInput("Name", "Your name:", [&](const std::string& t) { got.push_back(t); });
  frames(8);
  KeyInput::Type("Bob");
  frames(1);
  EXPECT_TRUE(Iris::PressCloseBox());
  EXPECT_EQ(got.size(), 1U);
  EXPECT_EQ(Iris::Get().defaultSingleTextBox->maxLength, 0);
}

TEST_F(TextEntryTest, AnInputAlertWithAMessageGrowsByItsLines) {
  std::string got = "-";
  Iris::ShowSingleInputWithMessagePrompt("Rename", "Pick a name\nfor the league", "Name:", "Zed", "OK",
                                         [&](const std::string& t) { got = t; });
  frames(8);
  Iris& a = Iris::Get();
  EXPECT_EQ(a.message->text, "Pick a name\nfor the league");
  EXPECT_EQ(a.body->Size().y, 383);
  ASSERT_EQ(TextEntryBox::activeBox(), a.defaultSingleTextBox);
  press("s");
  EXPECT_EQ(a.defaultSingleTextBox->EnteredText(), "Zeds");
  ASSERT_TRUE(Iris::PressButton(0));
  EXPECT_EQ(got, "Zeds");
}

TEST_F(TextEntryTest, TheLoginAlertHandsBackPasswordAndUserName) {
  std::string password = "-", user = "-";
  Iris::ShowLogin([&](const std::string& p, const std::string& u) {
    password = p;
    user = u;
  });
  frames(8);
  Iris& a = Iris::Get();
  EXPECT_EQ(a.title->text, "Login");
  EXPECT_EQ(a.loginLabel1->text, "Password:");
  EXPECT_EQ(a.loginLabel2->text, "Username:");
  EXPECT_EQ(a.body->Size().y, 395);
  ASSERT_EQ(TextEntryBox::activeBox(), a.defaultLoginTextBox);
  KeyInput::Type("ann");
  frames(1);
  // Tab goes to the other field and back; a tap goes there too.
  KeyInput::Press(Key::Tab);
  EXPECT_EQ(TextEntryBox::activeBox(), a.loginBox1);
  KeyInput::Press(Key::Tab);
  EXPECT_EQ(TextEntryBox::activeBox(), a.defaultLoginTextBox);
  ASSERT_TRUE(tap(a.loginBox1->object()));
  frames(1);
  ASSERT_EQ(TextEntryBox::activeBox(), a.loginBox1);
  KeyInput::Type("open sesame");
  frames(1);
  // Shown as dots only.
  const TextLabel::Layout shown = a.loginText1->ComputeLayout();
  for (size_t i = 0; i < 11; ++i) ASSERT_EQ(shown.chars[i].codePoint, 0x2022U) << i;
  // Return in a single-line box of the alert presses its button.
  KeyInput::Press(Key::Return);
  frames(1);
  EXPECT_EQ(user, "ann");
  EXPECT_EQ(password, "open_sesame");  // a space in a password box is stored as "_"
  // No box had the keyboard before: none has it now, and the keyboard hides.
  EXPECT_EQ(TextEntryBox::activeBox(), nullptr);
  EXPECT_FALSE(Iris::Get().typing->activeSelf());
  EXPECT_FALSE(TextFocus::Active());
}

TEST_F(TextEntryTest, AMessageAlertOverABoxTakesTheKeyboardAway) {
  focus(note);
  type("ab");
  Iris::ShowMessageWithoutTitle("Hello");
  frames(1);
  // While it is up the box hears nothing, from either keyboard.
  KeyInput::Type("zz");
  press("q");
  frames(1);
  EXPECT_EQ(text(note), "ab");
  Iris::KeyDismiss();
  frames(1);
  EXPECT_EQ(TextEntryBox::activeBox(), nullptr);
  EXPECT_EQ(cursor().Opacity(), 0);
  // Nothing held back reaches the box when it has the focus again.
  focus(note);
  frames(1);
  EXPECT_EQ(text(note), "ab");
}

}  // namespace
}  // namespace lumi
