/*
 * Drives the pointer input with presses, moves and releases in screen pixels, and checks which
 * object is hit and which events its handlers receive. The fixture sets up a 720 x 1280 screen, a
 * camera and a canvas; tests add world sprites or canvas elements and record their events in a
 * shared list. Further tests cover what this rests on, namely the mapping between screen, world
 * and canvas and the draw order, and the key actions bound to objects. Screen y grows downwards
 * while world and canvas y grow upwards, so expected positions change sign between them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/DrawList.h"
#include "platform/FrameLoop.h"
#include "platform/Keys.h"
#include "platform/PointerInput.h"
#include "platform/Scenes.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

class PointerInputTest : public test::WorldTest {
 protected:
  void SetUp() override {
    // The base class goes first because it makes the session's PointerInput, which the next lines
    // use.
    WorldTest::SetUp();
    input().Reset();
    input().SetScreen(720, 1280, 1);
    KeyActions::Reset();
    SceneObject* cam = Scenes::CreateRoot("Camera");
    // Half the visible height in world units: 640 pixels / 6.4 gives 100 pixels a unit, the scale
    // behind the pixel offsets in the tests.
    cam->Add<Camera>()->orthographicSize = 6.4f;
    canvasObject = Scenes::CreateRoot("Canvas");
    canvasObject->Add<Canvas>();
  }
  void TearDown() override {
    input().Reset();
    KeyActions::Reset();
    WorldTest::TearDown();
  }
  SceneObject* worldSprite(const std::string& name, Vec3 at, Vec2 size = {1, 1}, SceneObject* parent = nullptr) {
    SceneObject* o = parent != nullptr ? parent->AddChild(name) : Scenes::CreateRoot(name);
    o->localPosition = at;
    o->Add<Sprite>("x", size);
    return o;
  }
  // The position is that of the element's centre, measured from the canvas centre with y up: {0,
  // -400} lands at screen (360, 1040).
  SceneObject* button(const std::string& name, Vec2 at, Vec2 size) {
    SceneObject* o = canvasObject->AddChild(name);
    auto* rect = o->Add<RectTransform>();
    rect->sizeDelta = size;
    rect->SetAnchoredPosition(at);
    o->Add<Sprite>();
    return o;
  }
  // Records every event an object's handlers receive.
  void record(SceneObject* o, const std::string& tag) {
    // Registering for every kind also makes the object take drags and holds, which affects the
    // sequences the tests expect.
    auto* h = o->GetOrAdd<PointerHandlers>();
    const std::pair<PointerEventType, const char*> kinds[] = {
        {PointerEventType::Down, "down"},   {PointerEventType::Up, "up"},         {PointerEventType::Click, "click"},
        {PointerEventType::Enter, "enter"}, {PointerEventType::Exit, "exit"},     {PointerEventType::BeginDrag, "begin"},
        {PointerEventType::Drag, "drag"},   {PointerEventType::EndDrag, "end"}, {PointerEventType::Hold, "hold"}};
    for (const auto& [type, name] : kinds) {
      // The tag and name are captured by value, since the handler runs long after this call has
      // returned.
      h->Add(type, [this, tag, name = std::string(name)](const PointerEvent& e) {
        events.push_back(tag + "." + name);
        last = e;
      });
    }
  }

  // The session's, which the fixture makes in SetUp.
  static PointerInput& input() { return PointerInput::Main(); }
  SceneObject* canvasObject = nullptr;
  std::vector<std::string> events;
  PointerEvent last;
};

TEST_F(PointerInputTest, ScreenMappingFollowsTheCameraAndTheCanvas) {
  ScreenView view(720, 1280);
  EXPECT_FLOAT_EQ(view.pixelsPerUnit(), 100);
  const Mat4 m = view.WorldToScreen();
  EXPECT_EQ(m.transformPoint({0, 0, 3}), (Vec3{360, 640, 3}));
  // The top right corner: 360 + 3.6 * 100 = 720 across and 640 - 6.4 * 100 = 0 down. Depth passes
  // through unchanged.
  EXPECT_EQ(m.transformPoint({3.6f, 6.4f, 0}), (Vec3{720, 0, 0}));
  EXPECT_EQ(view.ScreenToWorld({720, 1280}), (Vec2{3.6f, -6.4f}));
  // A screen narrower than 9:16 shows more height so the felt's width fits.
  ScreenView tall(600, 1400);
  // Half the width stays 3.6 units, so half the height grows from 6.4 to 3.6 * 1400 / 600 = 8.4.
  EXPECT_NEAR(tall.halfHeight() * 600 / 1400, 3.6f, 1e-4);
  // The canvas scales with the screen; a 2x screen doubles it.
  const Canvas& canvas = *canvasObject->Get<Canvas>();
  EXPECT_FLOAT_EQ(ScreenView(1440, 2560).CanvasScale(canvas), 2);
  // The top right pixel is 720 right of and 1280 above the centre; divided by the scale of 2 that
  // is (360, 640).
  EXPECT_EQ(ScreenView(1440, 2560).ScreenToCanvas({1440, 0}, canvas), (Vec2{360, 640}));
}

TEST_F(PointerInputTest, CanvasesTakeTheScreensShapeAndKeepElementsOnTheirAnchors) {
  SceneObject* corner = button("Leave", {0, 0}, {80, 80});
  auto* rect = corner->Get<RectTransform>();
  // Both anchors on the top right corner, so the offset of -50, -50 is measured from there and not
  // from the centre.
  rect->anchorMin = rect->anchorMax = {1, 1};
  rect->SetAnchoredPosition({-50, -50});
  SceneObject* bar = button("Bar", {0, 0}, {0, 100});
  // Anchors at x 0 and x 1 stretch the bar; its sizeDelta.x of 0 adds nothing to the canvas width.
  bar->Get<RectTransform>()->anchorMin = {0, 0};
  bar->Get<RectTransform>()->anchorMax = {1, 0};
  bar->Get<RectTransform>()->SetAnchoredPosition({0, 50});
  // A square window: the canvas is 960 units both ways at this scale.
  input().SetScreen(800, 800, 1);
  ScreenView view(800, 800);
  view.FitCanvases();
  const float s = view.CanvasScale(*canvasObject->Get<Canvas>());
  EXPECT_NEAR(canvasObject->Get<Canvas>()->Size().x, 800 / s, 0.01);
  const Vec2 at = input().ScreenPositionOf(corner);
  // The scale is 800 / 960, about 0.833, so 50 units are about 41.7 pixels and the centre lies
  // near (758.3, 41.7).
  EXPECT_NEAR(at.x, 800 - 50 * s, 0.5);
  EXPECT_NEAR(at.y, 50 * s, 0.5);
  // A bar stretched along the bottom spans the whole width.
  EXPECT_NEAR(bar->Get<RectTransform>()->Size().x, 800 / s, 0.01);
  // The bar is 100 units high and rests on the bottom edge, covering about the last 83 pixel rows;
  // this point is 10 above the edge and 2 from the left.
  EXPECT_EQ(input().HitTest({2, 800 - 10}), bar);
}

TEST_F(PointerInputTest, DrawOrderIsSortingOrderThenDepthThenTheCanvas) {
  SceneObject* far = worldSprite("Far", {0, 0, 2});
  SceneObject* near = worldSprite("Near", {0, 0, -1});
  SceneObject* onTop = worldSprite("OnTop", {0, 0, 5});
  onTop->Get<Sprite>()->sortingOrder = 1;
  // Its depth would make it the nearest of all, so its absence from the list comes from being
  // inactive.
  SceneObject* hidden = worldSprite("Hidden", {0, 0, -9});
  hidden->SetActive(false);
  SceneObject* ui = button("Ui", {0, 0}, {100, 100});
  auto* group = canvasObject->Add<CanvasGroup>();
  group->alpha = 0.5f;
  ui->Get<Sprite>()->color.a = 0.5f;
  const auto items = DrawList::Build(ScreenView(720, 1280));
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.object->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Far", "Near", "OnTop", "Ui"}));
  // The group's 0.5 times the sprite's own 0.5.
  EXPECT_FLOAT_EQ(items.back().opacity, 0.25f);
  EXPECT_EQ(items[0].object, far);
  EXPECT_EQ(items[1].object, near);
}

TEST_F(PointerInputTest, HitsTheFrontmostTargetThatTakesRaycasts) {
  SceneObject* back = worldSprite("Back", {0, 0, 1}, {2, 2});
  SceneObject* front = worldSprite("Front", {0, 0, -1}, {2, 2});
  const Vec2 centre{360, 640};
  EXPECT_EQ(input().HitTest(centre), front);
  front->Get<Sprite>()->raycastTarget = false;
  EXPECT_EQ(input().HitTest(centre), back);
  // A card turned edge on (mid-flip) covers nothing.
  back->localEulerAngles = {0, 90, 0};
  EXPECT_EQ(input().HitTest(centre), nullptr);
  back->localEulerAngles = {0, 0, 45};
  EXPECT_EQ(input().HitTest({360 + 130, 640}), back);  // the diagonal reaches 1.41 units
  // The point is 127 pixels out along a diagonal, but the turned square's edge lies only 100
  // pixels out in that direction. Its unrotated bounds would have contained it.
  EXPECT_EQ(input().HitTest({360 + 90, 640 - 90}), nullptr);

  // Interface elements lie over the world; a group that does not block lets hits through.
  SceneObject* panel = button("Panel", {0, 0}, {720, 1280});
  EXPECT_EQ(input().HitTest(centre), panel);
  panel->Add<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(input().HitTest({360 + 130, 640}), back);
  panel->Get<CanvasGroup>()->blocksRaycasts = true;
  panel->SetActive(false);
  EXPECT_EQ(input().HitTest({360 + 130, 640}), back);
}

TEST_F(PointerInputTest, AMaskedObjectIsHitOnlyInsideItsMask) {
  SceneObject* behind = button("Behind", {0, 0}, {720, 1280});
  // A viewport at the centre, 200 x 200, showing the top half of a row.
  SceneObject* viewport = button("Viewport", {0, 0}, {200, 200});
  viewport->Get<Sprite>()->raycastTarget = false;
  viewport->Add<RectMask>();
  SceneObject* row = viewport->AddChild("Row");
  row->Add<RectTransform>()->sizeDelta = {200, 100};
  // The row spans screen y 690 to 790 and the viewport ends at 740, so only 690 to 740 can be hit.
  row->Get<RectTransform>()->SetAnchoredPosition({0, -100});
  row->Add<Sprite>();
  record(row, "row");
  EXPECT_EQ(input().HitTest({360, 640 + 80}), row);
  EXPECT_EQ(input().HitTest({360, 640 + 120}), behind);  // the row's hidden half
  EXPECT_EQ(input().HitTest({360, 640 + 99}), row);
  // The mask's lower edge is exclusive: 739 still hits the row, 740 does not.
  EXPECT_EQ(input().HitTest({360, 640 + 100}), behind);
  input().Press({360, 640 + 120});
  input().Release({360, 640 + 120});
  EXPECT_TRUE(events.empty());

  // Scrolled out of view: not drawn, not hit.
  row->Get<RectTransform>()->SetAnchoredPosition({0, -300});
  const auto items = DrawList::Build(ScreenView(720, 1280));
  EXPECT_TRUE(std::none_of(items.begin(), items.end(), [row](const DrawItem& i) { return i.object == row; }));
  // This is the middle of the row's own rectangle, now wholly below the viewport.
  EXPECT_EQ(input().HitTest({360, 640 + 300}), behind);

  // Nested masks intersect: an inner mask sticking out of the outer one.
  row->Get<RectTransform>()->SetAnchoredPosition({0, 0});
  SceneObject* inner = viewport->AddChild("Inner");
  inner->Add<RectTransform>()->sizeDelta = {100, 100};
  inner->Get<RectTransform>()->SetAnchoredPosition({100, 0});
  inner->Add<RectMask>();
  SceneObject* cell = inner->AddChild("Cell");
  cell->Add<RectTransform>()->sizeDelta = {300, 300};
  cell->Add<Sprite>();
  // The inner mask spans x 410 to 510 and the viewport 260 to 460, leaving 410 to 460 for the
  // cell. So 420 hits it, 480 is cut by the outer mask, and 400 lies left of the inner one, where
  // the row shows.
  EXPECT_EQ(input().HitTest({360 + 60, 640}), cell);
  EXPECT_EQ(input().HitTest({360 + 120, 640}), behind);
  EXPECT_EQ(input().HitTest({360 + 40, 640}), row);
}

TEST_F(PointerInputTest, PressAndReleaseClickAndBubbleToTheHandler) {
  SceneObject* b = button("Fold", {0, -400}, {200, 80});
  SceneObject* label = b->AddChild("Label");
  label->Add<RectTransform>()->sizeDelta = {200, 80};
  label->Add<TextLabel>("FOLD");
  label->Get<TextLabel>()->color = {1, 1, 1, 1};
  record(b, "fold");
  const Vec2 at{360, 640 + 400};
  input().Press(at);
  // A release a few pixels away still counts as a click. The label has no handlers, so the events
  // reach the button above it.
  input().Release(at + Vec2{3, 2});
  EXPECT_EQ(events, (std::vector<std::string>{"fold.enter", "fold.down", "fold.up", "fold.click"}));
  // 363 - 360 = 3 and 640 - 1042 = -402, at a canvas scale of 1.
  EXPECT_EQ(last.worldPosition, (Vec2{3, -402}));

  // Releasing far off the button drags it (it takes drags too): up, no click.
  events.clear();
  input().Press(at);
  input().Release({100, 100});
  // No enter comes first, because the pointer was still over the button after the previous
  // release.
  EXPECT_EQ(events, (std::vector<std::string>{"fold.down", "fold.exit", "fold.begin", "fold.drag", "fold.up", "fold.end"}));
}

TEST_F(PointerInputTest, DragsPastTheThresholdAndNeverClick) {
  SceneObject* raise = button("Raise", {200, -400}, {160, 160});
  record(raise, "raise");
  const Vec2 home{360 + 200, 640 + 400};
  input().Press(home);
  input().Move(home + Vec2{0, -9});  // under the threshold
  EXPECT_FALSE(input().dragging());
  input().Move(home + Vec2{0, -30});
  // The button reaches 80 pixels from its centre, so this move leaves it: the exit precedes the
  // second drag event, and the drag goes on outside.
  input().Move(home + Vec2{0, -130});
  input().Release(home + Vec2{0, -130});
  EXPECT_EQ(events, (std::vector<std::string>{"raise.enter", "raise.down", "raise.begin", "raise.drag", "raise.exit",
                                              "raise.drag", "raise.up", "raise.end"}));
  // Canvas units, y up.
  EXPECT_EQ(last.worldPosition, (Vec2{200, -270}));

  // A drag at 2x density needs twice the pixels.
  input().SetScreen(720, 1280, 2);
  events.clear();
  input().Press(home);
  input().Move(home + Vec2{0, -15});
  EXPECT_FALSE(input().dragging());
  input().Move(home + Vec2{0, -20});
  EXPECT_TRUE(input().dragging());
  input().Release(home);
}

TEST_F(PointerInputTest, HoldFiresOnceAfterHalfASecond) {
  SceneObject* chip = worldSprite("Chip", {0, 0, 0});
  record(chip, "chip");
  // The hold is timed by Tick, which the frame loop calls through this pump, as no pointer event
  // arrives while the finger rests.
  FrameLoop::Main().SetInputPump([] { PointerInput::Main().Tick(); });
  input().Press({360, 640});
  // 29 frames are 0.483 s, short of the half second; five more make 0.567 s.
  frames(29, 1.0f / 60);
  EXPECT_EQ(std::count(events.begin(), events.end(), "chip.hold"), 0);
  frames(5, 1.0f / 60);
  EXPECT_EQ(std::count(events.begin(), events.end(), "chip.hold"), 1);
  frames(60, 1.0f / 60);
  EXPECT_EQ(std::count(events.begin(), events.end(), "chip.hold"), 1);
  input().Release({360, 640});
  FrameLoop::Main().SetInputPump(nullptr);
}

TEST_F(PointerInputTest, AHandlerMayDestroyItsObject) {
  SceneObject* b = button("Once", {0, 0}, {100, 100});
  int clicks = 0;
  b->Add<PointerHandlers>()->Add(PointerEventType::Click, [&](const PointerEvent&) {
    ++clicks;
    SceneObject::Destroy(b);
  });
  input().Press({360, 640});
  input().Release({360, 640});
  // Runs a frame so that the destruction takes effect before the same spot is pressed again.
  frames(1);
  input().Press({360, 640});
  input().Release({360, 640});
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerInputTest, KeyActionsGoToTheNewestLiveBinding) {
  SceneObject* lobby = Scenes::CreateRoot("Lobby");
  SceneObject* table = Scenes::CreateRoot("Table");
  std::vector<std::string> got;
  KeyActions::Bind("leave", lobby, [&] { got.push_back("lobby"); });
  KeyActions::Bind("leave", table, [&] { got.push_back("table"); });
  EXPECT_TRUE(KeyActions::Trigger("leave"));
  table->SetActive(false);
  EXPECT_TRUE(KeyActions::Trigger("leave"));
  // Made active again first, so that the last trigger falls to the lobby because the table is
  // destroyed and not because it is inactive.
  table->SetActive(true);
  SceneObject::Destroy(table);
  frames(1);
  EXPECT_TRUE(KeyActions::Trigger("leave"));
  // An action without any binding reports false.
  EXPECT_FALSE(KeyActions::Trigger("fold"));
  EXPECT_EQ(got, (std::vector<std::string>{"table", "lobby", "lobby"}));
}

}  // namespace
}  // namespace lumi
