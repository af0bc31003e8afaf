#include <gtest/gtest.h>

#include "UiFixture.h"

namespace lumi::test {
namespace {

// A double tap on a guarded control presses it once and never presses the
// guarded control that takes its place next; a tap after the window, or
// elsewhere, or on an unguarded control (a key of the keyboard), is a tap.
TEST_F(UiTest, TheSecondTapOfADoubleTapIsDropped) {
  SceneObject* root = Scenes::CreateRoot("Guarded");
  root->Add<Canvas>();
  std::map<std::string, int> pressed;
  auto button = [&](const std::string& name, Vec2 at, bool guarded) {
    SceneObject* b = widgets::Element(root, name, {0.5f, 0.5f}, at, {200, 80});
    b->Add<Sprite>()->drawBlank = true;
    auto* h = b->Add<PointerHandlers>();
    h->Add(PointerEventType::Click, [&pressed, name](const PointerEvent&) { ++pressed[name]; });
    h->guardSecondTap = guarded;
    return b;
  };
  SceneObject* start = button("StartReplay", {0, 0}, true);
  SceneObject* fold = button("Fold", {0, 0}, true);
  SceneObject* other = button("Other", {0, 300}, true);
  SceneObject* key = button("Key", {0, -300}, false);
  fold->SetActive(false);
  const Vec2 centre = PointerInput::Main().ScreenPositionOf(start);
  struct Case {
    int gapFrames;
    int folds;
  };
  for (const Case c : {Case{9, 0}, Case{15, 0}, Case{30, 1}}) {
    SCOPED_TRACE(c.gapFrames);
    pressed.clear();
    frames(60);
    start->SetActive(true);
    fold->SetActive(false);
    tapAt(centre);
    // The first tap starts the replay: FOLD takes its place.
    start->SetActive(false);
    fold->SetActive(true);
    frames(c.gapFrames);
    tapAt(centre);
    EXPECT_EQ(pressed["StartReplay"], 1);
    EXPECT_EQ(pressed["Fold"], c.folds);
  }
  // The same control twice, at once: once.
  frames(60);
  tapAt(centre);
  tapAt(centre);
  EXPECT_EQ(pressed["Fold"], 2);
  // Elsewhere, and on a key, taps come as fast as fingers.
  tapAt(PointerInput::Main().ScreenPositionOf(other));
  EXPECT_EQ(pressed["Other"], 1);
  for (int i = 0; i < 3; ++i) tapAt(PointerInput::Main().ScreenPositionOf(key));
  EXPECT_EQ(pressed["Key"], 3);
}

}  // namespace
}  // namespace lumi::test
