/*
 * Checks the scene tree and what hangs on it: positions through parents, activity, cloning,
 * delayed destruction, anchored rectangles and text layout, and then the choice of the first
 * scene. The tree tests build a few objects, set local values and compare the results with numbers
 * worked out by hand. Positions and layouts follow the current fields, so a test can change a
 * field and ask again without running a frame. Destruction is different: it takes a frame to
 * complete.
 */
#include <gtest/gtest.h>

#include "platform/Components.h"
#include "platform/EntryScene.h"
#include "platform/FrameLoop.h"
#include "platform/Scenes.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

constexpr SceneId STAND_IN{"Stand-in"};
constexpr SceneId DESKTOP_TABLE{"DesktopTable"};
constexpr SceneId ALSO_0{"Also0"};

class SceneGraphTest : public test::WorldTest {};

void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(SceneGraphTest, WorldPositionComposesParents) {
  SceneObject* table = Scenes::CreateRoot("Table");
  table->localPosition = {10, 0, 0};
  table->localScale = {2, 2, 1};
  SceneObject* seat = table->AddChild("Seat");
  seat->localPosition = {1, 1, 0};
  seat->localEulerAngles = {0, 0, 90};
  SceneObject* card = seat->AddChild("Card");
  // Worked from the inside out: the card's {1, 0} turns into {0, 1}, the seat adds {1, 1} to give
  // {1, 2}, the table's scale of 2 makes that {2, 4} and its position moves it to {12, 4}. The z
  // scale is 1, so the depth stays -0.5.
  card->localPosition = {1, 0, -0.5f};
  // Rotating the seat by 90 degrees turns +x into +y.
  expectNear(card->WorldPosition(), {12, 4, -0.5f});
  card->SetWorldPosition({0, 0, 0});
  expectNear(card->WorldPosition(), {0, 0, 0});
  EXPECT_EQ(Scenes::Find("Table/Seat/Card"), card);
  EXPECT_EQ(table->FindDeep("Card"), card);
  EXPECT_EQ(table->Find("Seat/Nope"), nullptr);
}

TEST_F(SceneGraphTest, ReparentingCanKeepTheWorldPosition) {
  SceneObject* a = Scenes::CreateRoot("A");
  a->localPosition = {5, 5, 0};
  SceneObject* b = Scenes::CreateRoot("B");
  b->localPosition = {-3, 0, 0};
  SceneObject* chip = a->AddChild("Chip");
  chip->localPosition = {1, 0, 0};
  // Keeping the world position rewrites the local one: x is 5 + 1 = 6 in the world, which becomes
  // 6 - (-3) = 9 under B.
  chip->SetParent(b, true);
  EXPECT_EQ(chip->parent(), b);
  expectNear(chip->WorldPosition(), {6, 5, 0});
  chip->SetParent(nullptr, true);
  EXPECT_EQ(Scenes::FindRoot("Chip"), chip);
  expectNear(chip->localPosition, {6, 5, 0});
}

TEST_F(SceneGraphTest, ActivityIsInherited) {
  SceneObject* root = Scenes::CreateRoot("R");
  SceneObject* child = root->AddChild("C");
  EXPECT_TRUE(child->ActiveInHierarchy());
  root->SetActive(false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->ActiveInHierarchy());
}

TEST_F(SceneGraphTest, TemplatesCloneDeeply) {
  auto templ = SceneObject::Create("ChipTemplate");
  templ->Add<Sprite>("chip_25")->color = {1, 0, 0, 0.5f};
  templ->localScale = {0.5f, 0.5f, 1};
  templ->AddChild("Label")->Add<TextLabel>("25");
  templ->SetActive(false);

  auto copy = templ->Clone();
  EXPECT_EQ(copy->name, "ChipTemplate");
  EXPECT_FALSE(copy->activeSelf());
  ASSERT_NE(copy->Get<Sprite>(), nullptr);
  EXPECT_NE(copy->Get<Sprite>(), templ->Get<Sprite>());
  EXPECT_EQ(copy->Get<Sprite>()->pictureName, "chip_25");
  // A cloned component must point at the copy that owns it; a pointer carried over from the
  // template would act on the wrong object.
  EXPECT_EQ(copy->Get<Sprite>()->object(), copy.get());
  EXPECT_EQ(copy->Find("Label")->Get<TextLabel>()->text, "25");
  copy->Get<Sprite>()->pictureName = "chip_100";
  EXPECT_EQ(templ->Get<Sprite>()->pictureName, "chip_25");
}

TEST_F(SceneGraphTest, DestroyedObjectsLeaveAtTheEndOfTheFrame) {
  struct Probe : ComponentOf<Probe> {
    int* destroyed = nullptr;
    void OnDestroy() override { ++*destroyed; }
  };
  int destroyedCount = 0;
  SceneObject* root = Scenes::CreateRoot("Root");
  SceneObject* child = root->AddChild("Child");
  child->Add<Probe>()->destroyed = &destroyedCount;
  child->AddChild("Grandchild")->Add<Probe>()->destroyed = &destroyedCount;
  // Taken before Destroy, because the plain child pointer must not be used once the frame has
  // ended, while the handle can still be asked.
  Handle handle(child);
  SceneObject::Destroy(child);
  EXPECT_FALSE(handle);  // gone for the game at once
  EXPECT_EQ(root->children().size(), 1u);  // still in the tree until the frame ends
  frames(1);
  EXPECT_EQ(destroyedCount, 2);
  EXPECT_TRUE(root->children().empty());
  EXPECT_FALSE(handle);
}

TEST_F(SceneGraphTest, RectTransformsFollowAnchorsAndPivot) {
  SceneObject* canvas = Scenes::CreateRoot("Canvas");
  canvas->Add<Canvas>()->referenceSize = {720, 1280};
  SceneObject* bar = canvas->AddChild("Bar");
  auto* rect = bar->Add<RectTransform>();
  rect->anchorMin = {0, 1};
  rect->anchorMax = {1, 1};  // stretched along the top edge
  rect->pivot = {0.5f, 1};
  // The anchors span the full 720 width, so the delta adds to it: 720 - 20 = 700. Vertically they
  // coincide, so 100 is the height itself. The pivot lies on the bar's top edge, 10 below the
  // canvas's 640, which gives y = 630.
  rect->sizeDelta = {-20, 100};
  rect->SetAnchoredPosition({0, -10});
  EXPECT_EQ(rect->Size(), (Vec2{700, 100}));
  expectNear(bar->localPosition, {0, 630, 0});  // top edge of the canvas is y = 640
  EXPECT_EQ(rect->AnchoredPosition(), (Vec2{0, -10}));
  // Measured from the pivot: half of 700 to the left, and the whole 100 downwards.
  const auto r = rect->LocalRect();
  EXPECT_FLOAT_EQ(r.x, -350);
  EXPECT_FLOAT_EQ(r.y, -100);

  SceneObject* fill = bar->AddChild("Fill");
  auto* fillRect = fill->Add<RectTransform>();
  fillRect->Stretch(10, 10, 10, 10);
  EXPECT_EQ(fillRect->Size(), (Vec2{680, 80}));
  expectNear(fill->localPosition, {0, -50, 0});  // the centre of the bar, whose pivot is its top
}

TEST_F(SceneGraphTest, TextLayoutGivesCharactersAndLines) {
  auto o = SceneObject::Create("Label");
  auto* label = o->Add<TextLabel>("ab\ncd", 20);
  label->box = {200, 100};
  label->align = TextAlign::Left;
  label->valign = TextVAlign::Top;
  const auto layout = label->ComputeLayout();
  ASSERT_EQ(layout.lines.size(), 2u);
  // The newline keeps an entry of its own, so indices match the text: entry 3 is the c that opens
  // the second line. Left-aligned lines start at -100, half the box's 200, since the box is
  // centred on the object.
  ASSERT_EQ(layout.chars.size(), 5u);
  EXPECT_EQ(layout.chars[3].line, 1);
  EXPECT_FLOAT_EQ(layout.chars[0].origin.x, -100);
  EXPECT_FLOAT_EQ(layout.chars[3].origin.x, -100);
  EXPECT_GT(layout.chars[1].origin.x, layout.chars[0].origin.x);
  EXPECT_LT(layout.lines[1].baseline, layout.lines[0].baseline);
  EXPECT_FLOAT_EQ(layout.lines[0].baseline - layout.lines[1].baseline, layout.lines[0].height);

  label->text = "one two three four";
  label->wrap = true;
  label->box = {60, 100};
  const auto wrapped = label->ComputeLayout();
  EXPECT_GT(wrapped.lines.size(), 1u);
  // The box's right edge is at 60 / 2 = 30. Spaces may hang over it by up to 10, as they draw
  // nothing.
  for (const auto& ch : wrapped.chars) EXPECT_LE(ch.origin.x + ch.advance, 30.0f + 1e-3f + (ch.codePoint == ' ' ? 10 : 0));
}

// A label that may shrink keeps its size while the text fits, and otherwise
// takes the largest size that fits its box in width and, wrapped, in height;
// never below its floor, where it says it does not fit.
TEST_F(SceneGraphTest, ShrinkToFitTakesTheLargestSizeThatFits) {
  auto o = SceneObject::Create("Label");
  auto* label = o->Add<TextLabel>("Moonface", 20);
  label->box = {200, 30};
  label->shrinkToFit = true;
  EXPECT_FLOAT_EQ(label->DrawnFontSize(), 20);
  EXPECT_TRUE(label->ComputeLayout().fits);

  struct Case {
    const char* text;
    Vec2 box;
    bool wrap;
  };
  for (const Case c : {Case{"Moonface Moonface", {90, 30}, false}, Case{"FAST FORWARD", {100, 30}, false},
                       Case{"one two three four five six", {80, 60}, true}}) {
    SCOPED_TRACE(c.text);
    label->text = c.text;
    label->box = c.box;
    label->wrap = c.wrap;
    // First proves that the text overflows at 20, so that the case really needs shrinking.
    label->shrinkToFit = false;
    EXPECT_FALSE(label->ComputeLayout().fits);
    label->shrinkToFit = true;
    const float size = label->DrawnFontSize();
    const auto layout = label->ComputeLayout();
    EXPECT_LT(size, 20);
    EXPECT_FLOAT_EQ(layout.fontSize, size);
    EXPECT_TRUE(layout.fits);
    for (const auto& ch : layout.chars) {
      if (ch.codePoint != ' ') {
        EXPECT_LE(ch.origin.x + ch.advance, c.box.x / 2 + 0.01f);
      }
    }
    // A size a step larger would not have fitted.
    label->fontSize = size / 0.96f + 0.01f;
    label->shrinkToFit = false;
    EXPECT_FALSE(label->ComputeLayout().fits);
    // Back to the starting size, or the next case would shrink from this one.
    label->fontSize = 20;
  }

  label->text = "far too long for any box this small";
  label->box = {20, 10};
  label->wrap = false;
  label->shrinkToFit = true;
  EXPECT_FLOAT_EQ(label->DrawnFontSize(), 20 * TextLabel::MIN_FIT_SCALE);
  EXPECT_FALSE(label->ComputeLayout().fits);

  // Nothing shrinks below what a phone shows legibly, on the felt or on a
  // canvas; a label set smaller than that keeps its size.
  struct Floor {
    bool onCanvas;
    float set, drawn;
  };
  // The text is far too long for each box, so each label would shrink if it could. Sizes 0.22 and
  // 24 stop at their floors; 0.1 and 14 start below them and stay. The RectTransform is what puts
  // a label on a canvas here.
  for (const Floor& f : {Floor{false, 0.22f, TextLabel::MIN_WORLD_SIZE}, Floor{false, 0.1f, 0.1f},
                         Floor{true, 24, TextLabel::MIN_CANVAS_SIZE}, Floor{true, 14, 14}}) {
    SCOPED_TRACE(f.set);
    auto floorObject = SceneObject::Create("Floor");
    if (f.onCanvas) floorObject->Add<RectTransform>()->sizeDelta = {f.set * 4, f.set * 1.2f};
    auto* small = floorObject->Add<TextLabel>("Main pot 1,234,567 chips: somebody with a long name, a Full House", f.set);
    small->box = {f.set * 4, f.set * 1.2f};
    small->shrinkToFit = true;
    EXPECT_FLOAT_EQ(small->DrawnFontSize(), f.drawn);
  }
}

TEST(EntrySceneTest, TheHighestOfferOpensFirst) {
  // Offers are static state and this test has no fixture, so it clears them before and after
  // itself.
  EntryScene::Reset();
  EXPECT_FALSE(EntryScene::Choose().has_value());
  EntryScene::Offer(STAND_IN, -100);
  EntryScene::Offer(DESKTOP_TABLE, 0);
  EntryScene::Offer(ALSO_0, 0);  // equal ranks: the earlier offer
  EXPECT_EQ(EntryScene::Choose(), DESKTOP_TABLE);
  EntryScene::Offer(STAND_IN, 10);  // offering again changes the rank
  EXPECT_EQ(EntryScene::Choose(), STAND_IN);
  EntryScene::Reset();
}

}  // namespace
}  // namespace lumi
