/*
 * Checks that a scroller holds just the cells overlapping its 250-high viewport, using a content
 * provider that counts what it is asked to make. Scroller and provider sit on one object, and each
 * test first calls UpdateScrollerContent to lay the cells out. From then on a change of offset
 * followed by a frame makes new cells and drops old ones. Cells handed over ready-made are hidden
 * and shown again instead.
 */
#include "ui/CustomScroller.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/ScrollView.h"

namespace lumi {
namespace {

constexpr SceneId LIST{"List"};

// Counts what the provider is asked to make.
class CountingContent : public CustomScrollerContent {
 public:
  int cells = 10;
  int created = 0, updated = 0;
  std::vector<int> createdCells;
  int ReturnNumberOfCells() override { return cells; }
  void CreateContent(SceneObject* cell, int cellNum) override {
    ++created;
    createdCells.push_back(cellNum);
    CustomScrollerContent::CreateContent(cell, cellNum);
    // A button in the cell, to see that touches are clipped.
    SceneObject* b = cell->AddChild("Tap");
    b->Add<RectTransform>()->Stretch();
    b->Add<Sprite>()->drawBlank = true;
    // cellNum is captured by value because the handler runs long after CreateContent has returned.
    b->Add<PointerHandlers>()->Add(PointerEventType::Click, [this, cellNum](const PointerEvent&) { tapped.push_back(cellNum); });
  }
  void UpdateContent(SceneObject* cell, int cellNum) override {
    ++updated;
    CustomScrollerContent::UpdateContent(cell, cellNum);
  }
  std::vector<int> tapped;
};

class ScrollerTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Scenes::Register(LIST, [this] {
      SceneObject* root = Scenes::CreateRoot("List");
      root->Add<Canvas>();
      scroller = CustomScroller::Create(root, "Scroller", {0.5f, 0.5f}, {0, 0}, {400, 250}, false);
      content = scroller->object()->Add<CountingContent>();
    });
    Scenes::LoadNow(LIST);
  }
  // The numbers come in the order of currentCells, so comparing them with an ascending list also
  // checks that cells entering at the top are put before the others.
  std::vector<int> cellNumbers() {
    std::vector<int> n;
    for (SceneObject* c : scroller->currentCells) n.push_back(CustomScroller::CellNumber(c));
    return n;
  }
  ScrollView* view() { return scroller->object()->Get<ScrollView>(); }
  CustomScroller* scroller = nullptr;
  CountingContent* content = nullptr;
};

TEST_F(ScrollerTest, TheFirstCellsCoverTheViewport) {
  content->UpdateScrollerContent();
  frames(1);
  // Ten gaps of 1, nine cells of 100 and cell 1 with 50 make 10 + 900 + 50 = 960.
  EXPECT_EQ(scroller->totalSize, 960);
  EXPECT_EQ(scroller->scrollContent->Size().y, 960);
  ASSERT_EQ(cellNumbers(), (std::vector<int>{0, 1, 2}));
  // Each offset is the previous one plus that cell's height and a gap of 1: 1 + 100 + 1 = 102,
  // then 102 + 50 + 1 = 153. Positions run downwards as negative y, hence the minus sign below.
  const float offsets[] = {1, 102, 153};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(-scroller->currentCells[i]->Get<RectTransform>()->AnchoredPosition().y, offsets[i]);
  }
  EXPECT_EQ(scroller->currentCells[1]->Get<RectTransform>()->Size().y, 50);
}

TEST_F(ScrollerTest, ScrollingMakesCellsComingIntoViewAndDestroysThoseLeavingIt) {
  content->UpdateScrollerContent();
  frames(1);
  view()->ScrollBy({0, 130});  // 130..380 shows cells 1 to 4; cell 0 (1..101) is out
  frames(1);
  EXPECT_EQ(cellNumbers(), (std::vector<int>{1, 2, 3, 4}));
  // The view now reaches the end of the content at 960. Cell 7 covers 658..758, so it is still
  // partly visible.
  view()->ScrollBy({0, 600});
  frames(1);
  EXPECT_EQ(cellNumbers(), (std::vector<int>{7, 8, 9}));
  // Only the cells in view exist under the content.
  EXPECT_EQ(scroller->scrollContent->object()->children().size(), 3U);
  content->createdCells.clear();
  view()->SetOffset({0, 0});
  frames(1);
  EXPECT_EQ(cellNumbers(), (std::vector<int>{0, 1, 2}));
  // Made anew, from the edge back to the top.
  EXPECT_EQ(content->createdCells.back(), 0);
  // Scrolling creates and destroys cells; it does not refill existing ones through UpdateContent.
  EXPECT_EQ(content->updated, 0);
}

TEST_F(ScrollerTest, CellsAreClippedForTouchesAndExplicitCellsAreKept) {
  content->UpdateScrollerContent();
  frames(1);
  // The edge of cell 2 below the viewport: a tap there is outside the clip.
  PointerInput& p = PointerInput::Main();
  const Vec2 centre = p.ScreenPositionOf(scroller->object());
  // The viewport reaches 125 below its centre, so 124 is just inside and hits cell 2, while 140 is
  // beyond it and must not register.
  tapAt({centre.x, centre.y + 124});
  tapAt({centre.x, centre.y + 140});
  EXPECT_EQ(content->tapped, (std::vector<int>{2}));

  SceneObject* ready = scroller->scrollContent->object()->AddChild("ready");
  ready->Add<RectTransform>();
  scroller->AddExplicitCell(4, ready);
  int createdBefore = content->created;
  view()->ScrollBy({0, 300});
  frames(1);
  EXPECT_EQ(cellNumbers(), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(content->created, createdBefore + 2) << "the explicit cell is not made";
  view()->ScrollBy({0, 400});
  frames(1);
  EXPECT_FALSE(ready->activeSelf());
  EXPECT_FALSE(ready->destroyed());
  view()->ScrollBy({0, -400});
  frames(1);
  EXPECT_TRUE(ready->activeSelf());
  EXPECT_EQ(cellNumbers(), (std::vector<int>{3, 4, 5}));

  // A refresh while it is in view hides it and keeps it for later.
  content->UpdateScrollerContent();
  frames(1);
  EXPECT_FALSE(ready->destroyed());
  // The refresh also went back to the top, so this shows 300..550 and cell 4 at 355..455 is in
  // view. Counted on from the old offset of 300, it would be out of view.
  view()->ScrollBy({0, 300});
  frames(1);
  EXPECT_TRUE(ready->activeSelf());
  EXPECT_EQ(CustomScroller::CellNumber(ready), 4);

  // No cells: nothing made, and moving does nothing.
  content->cells = 0;
  content->UpdateScrollerContent();
  frames(1);
  view()->ScrollBy({0, 50});
  frames(1);
  EXPECT_TRUE(scroller->currentCells.empty());
}

}  // namespace
}  // namespace lumi
