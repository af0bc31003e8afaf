// The classic lobby's layout on the shapes of phones and tablets: every table
// and button inside the screen's width, the rows clear of the league's band,
// of each other and of the buttons, and a tablet at three quarters of a
// phone's size.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "lobby/LobbyLayout.h"
#include "platform/DrawList.h"

namespace lumi {
namespace {

struct Shape {
  int w, h;
  bool tablet;
};

Vec2 canvasOf(const Shape& s) {
  const Canvas reference;
  const float scale = ScreenView(s.w, s.h, nullptr).CanvasScale(reference);
  return {static_cast<float>(s.w) / scale, static_cast<float>(s.h) / scale};
}

TEST(LobbyLayoutTest, EveryPartFitsOnPhonesAndTablets) {
  for (const Shape shape : {Shape{360, 640, false}, Shape{375, 667, false}, Shape{393, 852, false}, Shape{412, 915, false},
                            Shape{430, 932, false}, Shape{450, 800, false}, Shape{768, 1024, true}, Shape{820, 1180, true},
                            Shape{1024, 1366, true}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    const Vec2 canvas = canvasOf(shape);
    const LobbyLayout l = LobbyLayout::For(canvas, shape.tablet);
    EXPECT_FLOAT_EQ(l.scale, shape.tablet ? LobbyLayout::TABLET_SCALE : 1.0f);
    const float halfWidth = canvas.x / 2 - LobbyLayout::EDGE + 0.01f;
    // The tables: a row's two side by side, each row below the last.
    const float tableW = l.tableSize.x * l.tableScale, tableH = l.tableSize.y * l.tableScale;
    EXPECT_GE(l.tableScale, 17.6f / 24) << "a table's smallest text (its buy-in, 24) stays legible";
    for (int t = 0; t < 8; ++t) {
      const Vec2 at = l.tables[static_cast<size_t>(t)];
      EXPECT_LE(std::abs(at.x) + tableW / 2, halfWidth) << "table " << t;
      if (t % 2 == 1) {
        EXPECT_GT(at.x - tableW / 2, l.tables[static_cast<size_t>(t - 1)].x + tableW / 2) << t;
      }
      if (t >= 2) {
        EXPECT_GT(l.tables[static_cast<size_t>(t - 2)].y - tableH / 2, at.y + tableH / 2 + 10 * l.scale) << "row of " << t;
      }
    }
    // The first row below the league's band, the last above the buttons.
    EXPECT_LT(l.tables[0].y + tableH / 2, l.bandBottom - 10 * l.scale);
    const float buttonsTop = -canvas.y + (LobbyLayout::BUTTON_Y + LobbyLayout::BUTTON_HEIGHT / 2) * l.scale;
    EXPECT_GT(l.tables[7].y - tableH / 2, buttonsTop + 10 * l.scale);
    EXPECT_LT(l.bandTop, l.bankrollY - 25 * l.scale) << "the band starts below the bankroll";
    // The buttons side by side within the width.
    const float buttonW = l.buttonSize.x * l.scale;
    EXPECT_GE(buttonW, 150 * l.scale);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_LE(std::abs(l.buttons[i].x) + buttonW / 2, halfWidth) << "button " << i;
      if (i > 0) {
        EXPECT_GT(l.buttons[i].x - buttonW / 2, l.buttons[i - 1].x + buttonW / 2) << i;
      }
    }
    // The design's phone keeps the design's sizes.
    if (shape.w == 450) {
      EXPECT_FLOAT_EQ(l.tableSize.x, LobbyLayout::TABLE_WIDTH);
      EXPECT_FLOAT_EQ(l.buttonSize.x, LobbyLayout::BUTTON_WIDTH);
    }
  }
}

}  // namespace
}  // namespace lumi
