/*
 * Feeds hand-made SDL events to an InputRouter and checks where each one ends up and which result
 * it returns. Mouse and finger events become pointer events on scene objects, key presses become
 * named actions through KeyMap and KeyActions, and typed text goes to the holder of TextFocus.
 * While somebody holds the focus, shortcuts are held back. Pointer, key and focus state is shared
 * across tests, so the fixture resets it before and after each one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/InputRouter.h"
#include "platform/Keys.h"
#include "platform/PointerInput.h"
#include "platform/Scenes.h"
#include "support/TestSupport.h"

namespace lumi::app {
namespace {

class InputRouterTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    PointerInput::Main().Reset();
    KeyActions::Reset();
    KeyMap::Reset();
    TextFocus::Reset();
    // A window of 360 x 640 points drawn at twice the pixels.
    PointerInput::Main().SetScreen(720, 1280, 2);
    // The router gets the same numbers as PointerInput, so the pixels it works out from mouse
    // points match the screen the canvas uses.
    router.SetScreen(720, 1280, 2);
    SceneObject* canvas = Scenes::CreateRoot("Canvas");
    canvas->Add<Canvas>();
    button = canvas->AddChild("Button");
    button->Add<RectTransform>()->sizeDelta = {100, 100};
    button->Add<Sprite>();
    for (auto type : {PointerEventType::Down, PointerEventType::Up, PointerEventType::Click}) {
      // GetOrAdd returns the same component on later passes, so one handler set serves all three
      // types.
      button->GetOrAdd<PointerHandlers>()->Add(type, [this, type](const PointerEvent& e) {
        events.push_back(type);
        pointerIds.push_back(e.pointerId);
      });
    }
  }
  void TearDown() override {
    PointerInput::Main().Reset();
    KeyActions::Reset();
    KeyMap::Reset();
    // Cleared here too, so a typing test that stops at a failed ASSERT leaves no switch behind for
    // the next test.
    TextFocus::SetSwitch(nullptr);
    TextFocus::Reset();
    WorldTest::TearDown();
  }
  // Positions are in window points. Passing SDL_TOUCH_MOUSEID as which marks an event that SDL
  // made from a touch.
  static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  // SDL gives finger positions as fractions of the window, so 0.5, 0.5 is the middle at any pixel
  // scale.
  static SDL_Event finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 3;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event key(SDL_Keycode k, int repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.repeat = static_cast<Uint8>(repeat);
    return e;
  }

  InputRouter router;
  SceneObject* button = nullptr;
  std::vector<PointerEventType> events;
  std::vector<int> pointerIds;
};

TEST_F(InputRouterTest, MouseAndFingersPressWhatIsUnderThem) {
  // The button is centred: 180,320 in points is 360,640 in pixels.
  router.Handle(mouse(SDL_MOUSEBUTTONDOWN, 180, 320));
  // One point away from the press is two pixels, still on the button, so the release also counts
  // as a click.
  router.Handle(mouse(SDL_MOUSEBUTTONUP, 181, 321));
  EXPECT_EQ(events, (std::vector<PointerEventType>{PointerEventType::Down, PointerEventType::Up, PointerEventType::Click}));
  // Off the button in points, though on it if read as pixels.
  events.clear();
  // In pixels this is 680,1240, far from the centre at 360,640; read as pixels it would be only 20
  // off on each axis.
  router.Handle(mouse(SDL_MOUSEBUTTONDOWN, 340, 620));
  router.Handle(mouse(SDL_MOUSEBUTTONUP, 340, 620));
  EXPECT_TRUE(events.empty());
  // A touch: the finger events press once; the mouse copies SDL makes of them do nothing.
  router.Handle(finger(SDL_FINGERDOWN, 0.5f, 0.5f));
  // The copies come between the finger's down and up, so taking them for a real mouse would press
  // the button twice.
  router.Handle(mouse(SDL_MOUSEBUTTONDOWN, 180, 320, SDL_TOUCH_MOUSEID));
  router.Handle(mouse(SDL_MOUSEBUTTONUP, 180, 320, SDL_TOUCH_MOUSEID));
  router.Handle(finger(SDL_FINGERUP, 0.5f, 0.5f));
  EXPECT_EQ(events, (std::vector<PointerEventType>{PointerEventType::Down, PointerEventType::Up, PointerEventType::Click}));
  EXPECT_EQ(pointerIds.back(), 4);
}

TEST_F(InputRouterTest, KeysAreMappedActionsAndOnlyClosingTheWindowQuits) {
  std::vector<std::string> got;
  const std::pair<Key, const char*> mapped[] = {{Key::F, "fold"}, {Key::C, "check_call"}, {Key::R, "raise"}, {Key::N, "next_hand"}};
  for (const auto& [k, a] : mapped) {
    KeyMap::Map(k, a);
    // A key needs two links to act: Map ties it to a name, and Bind ties that name to a callback
    // with an owner object.
    KeyActions::Bind(a, button, [&got, a = std::string(a)] { got.push_back(a); });
  }
  for (SDL_Keycode k : {SDLK_f, SDLK_c, SDLK_r, SDLK_n}) EXPECT_EQ(router.Handle(key(k)), InputRouter::Result::Handled);
  EXPECT_EQ(router.Handle(key(SDLK_f, 1)), InputRouter::Result::Ignored);  // held keys do not repeat actions
  EXPECT_EQ(router.Handle(key(SDLK_x)), InputRouter::Result::Ignored);
  EXPECT_EQ(got, (std::vector<std::string>{"fold", "check_call", "raise", "next_hand"}));
  EXPECT_EQ(router.Handle(key(SDLK_ESCAPE, 1)), InputRouter::Result::Ignored);
  // Esc with nothing to close is not a way out of the game.
  EXPECT_EQ(router.Handle(key(SDLK_ESCAPE)), InputRouter::Result::Ignored);
  KeyMap::Map(Key::Escape, "leave");
  EXPECT_EQ(router.Handle(key(SDLK_ESCAPE)), InputRouter::Result::Ignored);  // mapped, but nobody bound it
  bool left = false;
  KeyActions::Bind("leave", button, [&] { left = true; });
  EXPECT_EQ(router.Handle(key(SDLK_ESCAPE)), InputRouter::Result::Handled);
  EXPECT_TRUE(left);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(router.Handle(quit), InputRouter::Result::Quit);
}

// A text box stand-in: what it was given, in order.
struct Typed : TextReceiver {
  std::vector<std::string> got;
  void OnTextInput(const std::string& utf8) override { got.push_back(utf8); }
  // Keys go into the same list as text, under their number, so one comparison checks content and
  // order.
  void OnEditingKey(Key k) override { got.push_back("key" + std::to_string(static_cast<int>(k))); }
};

TEST_F(InputRouterTest, TypedTextGoesToTheFocusWhileShortcutsWait) {
  // The 0 keeps a driver already set in the environment. This has to come before the init call,
  // which picks the driver.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);  // no display needed
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  InputRouter::FollowTextFocus();
  // SDL may turn text input on when video starts; with nobody in focus it must be off once the
  // focus is followed.
  EXPECT_FALSE(SDL_IsTextInputActive());
  int folds = 0;
  KeyMap::Map(Key::F, "fold");
  KeyMap::Map(Key::Escape, "leave");
  KeyActions::Bind("fold", button, [&] { ++folds; });
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "f\xC3\xA9");
  EXPECT_EQ(router.Handle(text), InputRouter::Result::Ignored);  // nobody to type into

  Typed box;
  SceneObject* owner = Scenes::CreateRoot("NameBox");
  TextFocus::Take(&box, owner);
  EXPECT_TRUE(SDL_IsTextInputActive());
  // Handled, yet no fold runs and the box gets no key: a letter reaches it through the text event
  // alone.
  EXPECT_EQ(router.Handle(key(SDLK_f)), InputRouter::Result::Handled);
  EXPECT_EQ(router.Handle(text), InputRouter::Result::Handled);
  EXPECT_EQ(router.Handle(key(SDLK_BACKSPACE)), InputRouter::Result::Handled);
  EXPECT_EQ(router.Handle(key(SDLK_BACKSPACE, 1)), InputRouter::Result::Handled);  // held, it repeats
  EXPECT_EQ(router.Handle(key(SDLK_LEFT)), InputRouter::Result::Handled);
  EXPECT_EQ(router.Handle(key(SDLK_ESCAPE)), InputRouter::Result::Handled);  // the box's, not the window's
  const std::string backspace = "key" + std::to_string(static_cast<int>(Key::Backspace));
  EXPECT_EQ(box.got, (std::vector<std::string>{"f\xC3\xA9", backspace, backspace, "key" + std::to_string(static_cast<int>(Key::Left)),
                                               "key" + std::to_string(static_cast<int>(Key::Escape))}));
  EXPECT_EQ(folds, 0);

  // The box goes with its screen: text input stops, the shortcuts are back.
  SceneObject::Destroy(owner);
  // The frame lets the destruction finish, and Check then finds the owner gone and gives up the
  // focus.
  frames(1);
  TextFocus::Check();
  EXPECT_FALSE(SDL_IsTextInputActive());
  EXPECT_EQ(router.Handle(key(SDLK_f)), InputRouter::Result::Handled);
  EXPECT_EQ(folds, 1);
  // Esc is a shortcut again, and leave is mapped but has no callback in this test.
  EXPECT_EQ(router.Handle(key(SDLK_ESCAPE)), InputRouter::Result::Ignored);
  // The switch goes before the video subsystem, which SDL's text input depends on.
  TextFocus::SetSwitch(nullptr);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace lumi::app
