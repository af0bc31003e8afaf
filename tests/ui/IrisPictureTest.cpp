// The alert as it is drawn: over a bright screen it darkens what is beneath,
// its box is dark with a gold border, its button is the blue pill, its close
// box red, and its text fits the box.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>

#include "platform/DrawList.h"
#include "platform/FrameLoop.h"
#include "platform/PointerInput.h"
#include "platform/Scenes.h"
#include "support/RenderedScreen.h"
#include "support/TestSupport.h"
#include "ui/Iris.h"
#include "ui/SceneStack.h"
#include "ui/Widgets.h"

namespace lumi {
namespace {

class IrisPicture : public test::WorldTest {
 protected:
  static constexpr int W = 450, H = 800;
  void SetUp() override {
    WorldTest::SetUp();
    SceneStack::Reset();
    std::string error;
    ASSERT_TRUE(screen.open(W, H, &error)) << error;
    // A white screen beneath.
    SceneObject* screen = Scenes::CreateRoot("Screen");
    screen->Add<Canvas>();
    SceneObject* white = widgets::Element(screen, "White", {0.5f, 0.5f}, {0, 0}, {2000, 2000});
    auto* sprite = white->Add<Sprite>();
    sprite->drawBlank = true;
    sprite->color = {1, 1, 1, 1};
  }
  void TearDown() override {
    Scenes::Reset();
    screen.close();
    WorldTest::TearDown();
  }
  void draw() { screen.draw(); }
  SDL_Color pixel(Vec2 at) const { return screen.pixel(at); }
  // Where the centre of an element that is drawn lies on the screen.
  Vec2 centreOf(SceneObject* o) const { return PointerInput::Main().ScreenPositionOf(o); }

  test::RenderedScreen screen;
};

TEST_F(IrisPicture, TheAlertDarkensTheScreenAndShowsItsParts) {
  PointerInput::Main().SetScreen(W, H, 1);
  Iris::ShowConfirmationAlert("If you leave the table with chips in play, those chips will be lost.", "Leave Anyways",
                              nullptr);
  for (int i = 0; i < 20; ++i) FrameLoop::Main().RunFrame(1.0f / 60);
  draw();
  Iris& alert = Iris::Get();
  const SDL_Color beneath = pixel({10, 10});
  EXPECT_LT(beneath.r, 160) << "the screen beneath is not darkened";
  EXPECT_GT(beneath.r, 90) << "the screen beneath is hidden, not darkened";
  const SDL_Color box = pixel(centreOf(alert.message->object()) + Vec2{-150, 0});
  EXPECT_LT(box.r + box.g + box.b, 120) << "the box is not dark";
  const SDL_Color button = pixel(centreOf(alert.buttons[0]) + Vec2{-120, 0});
  EXPECT_GT(button.b, button.r + 40) << "the button is not the blue pill";
  const SDL_Color close = pixel(centreOf(alert.closebox) + Vec2{-8, 0});
  EXPECT_GT(close.r, close.g + 80) << "the close box is not red";
  // The border's gold runs along the box's edge.
  const Vec2 body = centreOf(alert.body->object()->Find("Fill"));
  const float halfHeight = alert.body->Size().y / 2 * (static_cast<float>(H) / 1280.0f);
  const SDL_Color edge = pixel({body.x, body.y + halfHeight + 1});
  EXPECT_GT(edge.r, 150);
  EXPECT_GT(edge.g, 110);
  EXPECT_LT(edge.b, 140);
  // Every line of the message lies inside the box.
  const auto layout = alert.message->ComputeLayout();
  EXPECT_EQ(layout.lines.size(), 2u);
  for (const auto& ch : layout.chars) {
    EXPECT_LE(std::abs(ch.origin.x) + ch.advance, alert.body->Size().x / 2);
  }
}

}  // namespace
}  // namespace lumi
