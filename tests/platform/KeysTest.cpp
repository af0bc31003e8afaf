#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Keys.h"
#include "platform/Scenes.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

class KeysTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    KeyActions::Reset();
    KeyMap::Reset();
    TextFocus::Reset();
    TextFocus::SetSwitch([this](bool on) { switches.push_back(on); });
  }
  void TearDown() override {
    TextFocus::SetSwitch(nullptr);
    TextFocus::Reset();
    KeyActions::Reset();
    KeyMap::Reset();
    WorldTest::TearDown();
  }
  std::vector<bool> switches;
};

struct Box : TextReceiver {
  explicit Box(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  void OnTextInput(const std::string& utf8) override { log->push_back(name + ":" + utf8); }
  void OnEditingKey(Key key) override { log->push_back(name + ":key" + std::to_string(static_cast<int>(key))); }
  void OnFocusLost() override { log->push_back(name + ":lost"); }
  std::vector<std::string>* log;
  std::string name;
};

TEST_F(KeysTest, AKeyRunsTheNewestBindingOfTheActionsMappedToIt) {
  // The lobby's Esc goes back, the table's Esc leaves the table.
  SceneObject* lobby = Scenes::CreateRoot("Lobby");
  SceneObject* table = Scenes::CreateRoot("Table");
  std::vector<std::string> got;
  KeyMap::Map(Key::Escape, "back");
  KeyMap::Map(Key::Escape, "leave");
  KeyMap::Map(Key::Escape, "back");  // once is enough
  EXPECT_EQ(KeyMap::ActionsFor(Key::Escape), (std::vector<std::string>{"back", "leave"}));
  KeyActions::Bind("leave", table, [&] { got.push_back("leave"); });
  KeyActions::Bind("back", lobby, [&] { got.push_back("back"); });
  EXPECT_TRUE(KeyInput::Press(Key::Escape));
  // The table opens over the lobby and binds anew: it answers now.
  KeyActions::Bind("leave", table, [&] { got.push_back("leave again"); });
  EXPECT_TRUE(KeyInput::Press(Key::Escape));
  EXPECT_FALSE(KeyInput::Press(Key::Escape, true));  // a held key repeats nothing
  SceneObject::Destroy(table);
  frames(1);
  EXPECT_TRUE(KeyInput::Press(Key::Escape));
  KeyMap::Unmap(Key::Escape, "back");
  EXPECT_FALSE(KeyInput::Press(Key::Escape));
  EXPECT_FALSE(KeyInput::Press(Key::Q));
  EXPECT_EQ(got, (std::vector<std::string>{"back", "leave again", "back"}));
}

TEST_F(KeysTest, OneReceiverHoldsTheTextFocusUntilItsOwnerGoes) {
  std::vector<std::string> log;
  Box name(&log, "name"), mail(&log, "mail");
  SceneObject* form = Scenes::CreateRoot("Form");
  int folds = 0;
  KeyMap::Map(Key::F, "fold");
  KeyActions::Bind("fold", form, [&] { ++folds; });

  TextFocus::Take(&name, form->AddChild("Name"));
  EXPECT_TRUE(KeyInput::Type("Zo\xC3\xAB"));
  EXPECT_TRUE(KeyInput::Press(Key::F));  // taken, though it is no editing key: no fold
  EXPECT_TRUE(KeyInput::Press(Key::Backspace, true));
  // Focus moves to another box: the first is told, the system's text input stays on.
  SceneObject* mailObject = form->AddChild("Mail");
  TextFocus::Take(&mail, mailObject);
  TextFocus::Release(&name);  // no longer the holder: nothing happens
  EXPECT_TRUE(KeyInput::Type("@"));
  EXPECT_EQ(TextFocus::Holder(), &mail);
  EXPECT_EQ(folds, 0);

  // Its box destroyed, the focus goes without a word to the dead receiver.
  SceneObject::Destroy(mailObject);
  TextFocus::Check();
  EXPECT_EQ(TextFocus::Holder(), nullptr);
  EXPECT_FALSE(KeyInput::Type("x"));
  EXPECT_TRUE(KeyInput::Press(Key::F));
  EXPECT_EQ(folds, 1);

  TextFocus::Take(&name, form);
  TextFocus::Clear();
  TextFocus::Take(&name, form);
  TextFocus::Release(&name);
  const std::string backspace = "name:key" + std::to_string(static_cast<int>(Key::Backspace));
  EXPECT_EQ(log, (std::vector<std::string>{"name:Zo\xC3\xAB", backspace, "name:lost", "mail:@", "name:lost"}));
  EXPECT_EQ(switches, (std::vector<bool>{false, true, false, true, false, true, false}));
}

}  // namespace
}  // namespace lumi
