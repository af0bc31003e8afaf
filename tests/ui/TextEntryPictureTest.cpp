// The text entry as it is drawn: the keyboard's keys with their letters, an
// emoji typed into a text box drawn in colour from the emoji font, and the
// emoji keyboard's grid of colour pictures. Writes the pictures to
// $LUMI_SHOTS when set, to look at.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/Device.h"
#include "platform/DrawList.h"
#include "platform/FrameLoop.h"
#include "platform/Keys.h"
#include "platform/PointerInput.h"
#include "platform/Scenes.h"
#include "support/RenderedScreen.h"
#include "support/TestSupport.h"
#include "ui/CharNode.h"
#include "ui/Cursor.h"
#include "ui/EmojiKeyboard.h"
#include "ui/Iris.h"
#include "ui/Keyboard.h"
#include "ui/TextEntryBox.h"
#include "ui/Widgets.h"

namespace lumi {
namespace {

class TextEntryPicture : public test::WorldTest {
 protected:
  int W = 450, H = 800;
  void SetUp() override {
    WorldTest::SetUp();
    shownBefore = {Device::ScreenWidth(), Device::ScreenHeight()};
    Device::SetScreen(W, H, 1);
    std::string error;
    ASSERT_TRUE(screen.open(W, H, &error)) << error;
    SceneObject* screen = Scenes::CreateRoot("Screen");
    screen->Add<Canvas>();
    SceneObject* back = widgets::Element(screen, "Back", {0.5f, 0.5f}, {0, 0}, {2000, 2000});
    back->Add<Sprite>()->drawBlank = true;
    back->Get<Sprite>()->color = {0.1f, 0.35f, 0.2f, 1};
    TextEntryBox::Options o;
    o.fontSize = 44;
    box = TextEntryBox::Create(screen, "Message", {0.5f, 1}, {0, -220}, {640, 200}, o);
    frames(1);
  }
  void TearDown() override {
    Scenes::Reset();
    screen.close();
    Device::SetScreen(shownBefore.first, shownBefore.second, 1);
    WorldTest::TearDown();
  }
  // Another screen, before the keyboard is first shown.
  void resize(int w, int h) {
    W = w;
    H = h;
    Device::SetScreen(w, h, 1);
    screen.close();
    std::string error;
    ASSERT_TRUE(screen.open(W, H, &error)) << error;
  }
  void draw(const char* name) {
    screen.draw();
    if (const char* dir = std::getenv("LUMI_SHOTS")) {
      SDL_SaveBMP(screen.surface, (std::string(dir) + "/" + name + ".bmp").c_str());
    }
  }
  SDL_Color pixel(Vec2 at) const { return screen.pixel(at); }
  // Pixels in a screen rectangle that are strongly coloured (not grey).
  int colourful(Vec2 from, Vec2 to) const {
    int n = 0;
    for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y) {
      for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x) {
        const SDL_Color c = pixel({static_cast<float>(x), static_cast<float>(y)});
        const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        if (hi - lo > 80) ++n;
      }
    }
    return n;
  }
  int bright(Vec2 from, Vec2 to) const {
    int n = 0;
    for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y) {
      for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x) {
        const SDL_Color c = pixel({static_cast<float>(x), static_cast<float>(y)});
        if (c.r > 200 && c.g > 200 && c.b > 200) ++n;
      }
    }
    return n;
  }

  // The middle of a laid-out character on the screen.
  Vec2 LocalPointOnScreen(SceneObject* o, const TextLabel::Layout& layout, size_t i) const {
    const auto& ch = layout.chars.at(i);
    const auto& line = layout.lines.at(static_cast<size_t>(ch.line));
    const auto r = o->Get<RectTransform>()->LocalRect();
    const Vec2 p{ch.origin.x + ch.advance / 2 + r.x + r.width / 2, line.baseline + line.height * 0.3f + r.y + r.height / 2};
    const Vec3 inCanvas = o->WorldMatrix().transformPoint({p.x, p.y, 0});
    const ScreenView view(W, H);
    return view.CanvasToScreen(*o->GetInParents<Canvas>()).transformPoint(inCanvas).xy();
  }

  TextEntryBox* box = nullptr;
  test::RenderedScreen screen;
  std::pair<int, int> shownBefore;
};

TEST_F(TextEntryPicture, TheKeyboardAnEmojiInABoxAndTheEmojiKeyboard) {
  PointerInput& p = PointerInput::Main();
  const Vec2 boxAt = p.ScreenPositionOf(box->object());
  p.Press(boxAt);
  p.Release(boxAt);
  frames(2);
  Keyboard& kb = Keyboard::Get();
  KeyInput::Type("Hi \U0001F642 ");
  frames(2);
  ASSERT_EQ(box->EnteredText(), "Hi \ue876 ");
  draw("keyboard");

  // The keyboard: dark, its letter keys marked in white.
  const Vec2 q = p.ScreenPositionOf(kb.FindKey("q")->object);
  ASSERT_GT(q.y, H * 0.55f);
  const SDL_Color between = pixel({2, static_cast<float>(H - 2)});
  EXPECT_LT(between.r + between.g + between.b, 200);
  EXPECT_GT(bright(q - Vec2{10, 12}, q + Vec2{10, 12}), 8) << "the letter q";
  EXPECT_EQ(kb.FindKey("q")->label->text, "q");

  // The emoji in the box: the private-use character drawn in colour.
  const TextLabel::Layout layout = box->text->ComputeLayout();
  const Vec2 emojiCentre = LocalPointOnScreen(box->text->object(), layout, 3);
  EXPECT_GT(colourful(emojiCentre - Vec2{8, 8}, emojiCentre + Vec2{8, 8}), 40) << "a colour emoji, not a box";
  // Plain letters beside it are not coloured.
  const Vec2 h = LocalPointOnScreen(box->text->object(), layout, 0);
  EXPECT_EQ(colourful(h - Vec2{4, 8}, h + Vec2{4, 8}), 0);

  // The emoji keyboard, opened by its key.
  const Vec2 key = p.ScreenPositionOf(kb.FindKey("emoji")->object);
  p.Press(key);
  frames(1);
  p.Release(key);
  frames(2);
  ASSERT_TRUE(kb.emojiKeyboard->shown());
  draw("emoji_keyboard");
  const Vec2 grid = p.ScreenPositionOf(kb.emojiKeyboard->grid->object());
  EXPECT_GT(colourful(grid - Vec2{200, 60}, grid + Vec2{200, 60}), 2000) << "rows of colour pictures";
  EXPECT_EQ(bright(q - Vec2{10, 12}, q + Vec2{10, 12}) > 40, false) << "the letters are gone";
}

TEST_F(TextEntryPicture, TheLoginAlertSitsAboveTheKeyboard) {
  Iris::ShowLogin([](const std::string&, const std::string&) {});
  frames(12);
  KeyInput::Type("ann");
  frames(2);
  draw("login");
  Iris& a = Iris::Get();
  ASSERT_EQ(TextEntryBox::activeBox(), a.defaultLoginTextBox);
  EXPECT_EQ(a.loginLabel2->text, "Username:");
  PointerInput& p = PointerInput::Main();
  const Vec2 user = p.ScreenPositionOf(a.defaultLoginTextBox->object());
  const Vec2 password = p.ScreenPositionOf(a.loginBox1->object());
  const Vec2 q = p.ScreenPositionOf(Keyboard::Get().FindKey("q")->object);
  // Both fields are drawn white, above the keyboard's top row.
  EXPECT_GT(bright(user + Vec2{60, -10}, user + Vec2{120, 10}), 800);
  EXPECT_GT(bright(password + Vec2{60, -10}, password + Vec2{120, 10}), 800);
  EXPECT_LT(password.y + 30, q.y - 30);
}

// On a tablet the keyboard is lower (0.8 of a phone's), and its keys keep
// the same shape: narrower than their pitch, each with a clear gap to its
// neighbours, the special keys no wider than the letters.
TEST_F(TextEntryPicture, OnATabletTheKeysKeepTheirShapeAndTheirGaps) {
  resize(768, 1024);
  PointerInput& p = PointerInput::Main();
  const Vec2 boxAt = p.ScreenPositionOf(box->object());
  p.Press(boxAt);
  p.Release(boxAt);
  frames(2);
  Keyboard& kb = Keyboard::Get();
  draw("keyboard_tablet");
  // The lower rows' keys are this far apart.
  const float pitch = p.ScreenPositionOf(kb.FindKey("x")->object).x - p.ScreenPositionOf(kb.FindKey("z")->object).x;
  ASSERT_GT(pitch, 40);
  // Left and right ends of the key under a point of the row, from its pixels:
  // the key's fill is lighter than the keyboard between the keys.
  const auto extent = [&](Vec2 at) {
    const auto lit = [&](float x) {
      const SDL_Color c = pixel({x, at.y});
      const SDL_Color gap = pixel({1, at.y});
      return c.r + c.g + c.b > gap.r + gap.g + gap.b + 24;
    };
    float l = at.x, r = at.x;
    while (l > 0 && lit(l - 1)) --l;
    while (r < static_cast<float>(W) - 1 && lit(r + 1)) ++r;
    return std::pair<float, float>{l, r};
  };
  for (const char* name : {"a", "l", "z", "shift", "delete", "return"}) {
    SCOPED_TRACE(name);
    const Keyboard::Key* key = kb.FindKey(name);
    ASSERT_NE(key, nullptr);
    // Beside the label, halfway down the key.
    const Vec2 c = p.ScreenPositionOf(key->object) + Vec2{0, 6};
    const auto [l, r] = extent(c + Vec2{key->special ? 0.0f : -pitch * 0.25f, 0});
    EXPECT_LT(r - l, pitch * 0.9f) << "as wide as its pitch";
    EXPECT_GT(r - l, pitch * 0.5f);
    // The next key along is not touched.
    EXPECT_GT(l, c.x - pitch / 2 + 2);
    EXPECT_LT(r, c.x + pitch / 2 - 2);
  }
}

}  // namespace
}  // namespace lumi
