/*
 * Fills a scrolling viewport with numbered cells and keeps only those in view.
 * RefreshScrollerContent drops the present cells, asks the content provider for count and sizes,
 * and sets the content's full length; the next Update then makes the first cells. From there the
 * scroll view's onMoved callback drives ScrollerMoved, which adds neighbours at both ends and
 * removes what has left. currentCells must stay in cell order, because new positions are worked
 * out from its first and last entries. Cells registered with AddExplicitCell are hidden instead of
 * destroyed until ResetCells.
 */
#include "ui/CustomScroller.h"

#include <algorithm>

#include "platform/Util.h"
#include "ui/ScrollView.h"
#include "ui/Widgets.h"
#include "util/StringUtils.h"

namespace lumi {

// Links both ways, as bind() does from the other side, so the pair is connected whichever
// component wakes last.
void CustomScrollerContent::Awake() {
  if (auto* s = object()->Get<CustomScroller>()) {
    scroller = s;
    s->contentGenerator = this;
  }
}

void CustomScrollerContent::UpdateScrollerContent() {
  if (scroller != nullptr) scroller->RefreshScrollerContent();
}

void CustomScrollerContent::CreateContent(SceneObject* cell, int cellNum) {
  TextLabel* label = widgets::Label(cell, "Label", {0.5f, 0.5f}, {0, 0}, {200, 20}, " " + std::to_string(cellNum), 10,
                                    {0, 0, 0, 1});
  label->wrap = false;
}

// Finds the label by the name CreateContent gave it, so the two names must match.
void CustomScrollerContent::UpdateContent(SceneObject* cell, int cellNum) {
  if (SceneObject* l = cell->Find("Label")) {
    if (auto* label = l->Get<TextLabel>()) label->text = " " + std::to_string(cellNum);
  }
}

// std::mutex cannot be copied, so the copy is written out. Only the two settings carry over; the
// cell lists start empty, so two scrollers never manage the same cells.
CustomScroller::CustomScroller(const CustomScroller& other)
    : ComponentOf<CustomScroller>(other), scrollsHorizontally(other.scrollsHorizontally), debug(other.debug) {}

CustomScroller* CustomScroller::Create(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size,
                                       bool horizontal) {
  SceneObject* o = widgets::Element(parent, name, anchor, at, size);
  o->Add<RectMask>();
  auto* view = o->Add<ScrollView>();
  view->horizontal = horizontal;
  view->vertical = !horizontal;
  SceneObject* c = o->AddChild("Content");
  auto* rect = c->Add<RectTransform>();
  if (horizontal) {
    rect->anchorMin = {0, 0};
    rect->anchorMax = {0, 1};
    rect->pivot = {0, 0};
    rect->sizeDelta = {size.x, 0};
  } else {
    // The content hangs from the viewport's top edge and spans its width, so a larger sizeDelta.y
    // makes it grow downwards. The horizontal case does the same from the left edge.
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0, 1};
    rect->sizeDelta = {0, size.y};
  }
  rect->SetAnchoredPosition({0, 0});
  view->content = rect;
  // Added after the ScrollView, since bind() looks that component up to hook into its movement.
  auto* s = o->Add<CustomScroller>();
  s->scrollContent = rect;
  s->scrollsHorizontally = horizontal;
  return s;
}

void CustomScroller::Awake() { bind(); }
void CustomScroller::Start() { bind(); }

// Can be repeated without harm: it looks up the neighbours again and replaces the callback.
// RefreshScrollerContent calls it too, so a provider added after Start is still found.
void CustomScroller::bind() {
  scrollerRect = object()->Get<RectTransform>();
  contentGenerator = object()->Get<CustomScrollerContent>();
  if (contentGenerator != nullptr) contentGenerator->scroller = this;
  if (auto* view = object()->Get<ScrollView>()) view->onMoved = [this] { ScrollerMoved(); };
}

int CustomScroller::CellNumber(const SceneObject* cell) {
  return cell != nullptr && StringUtils::isNumber(cell->name) ? StringUtils::toInt(cell->name, -1) : -1;
}

// Starts the list over from its beginning, for instance after the provider's data changed. The
// cells themselves are made by the next Update, so several refreshes before it cost only one
// build.
void CustomScroller::RefreshScrollerContent() {
  bind();
  {
    std::lock_guard<std::mutex> lock(destroyLock_);
    for (SceneObject* c : currentCells) {
      c->SetActive(false);
      // A registered cell is only hidden: it stays registered, so it must live.
      const int n = CellNumber(c);
      // The count check comes first because operator[] would add an empty entry. Comparing the
      // pointer matters too: a cell may bear a registered number without being the registered
      // object.
      if (n >= 0 && explicitCells.count(n) != 0 && explicitCells[n] == c) continue;
      cellsToDestroy.push_back(c);
    }
  }
  {
    std::lock_guard<std::mutex> lock(currentLock_);
    currentCells.clear();
  }
  // Called outside the locked blocks, because it takes destroyLock_ itself and a std::mutex must
  // not be locked twice by one thread.
  purgeCellsToDestroy();
  numCells = contentGenerator != nullptr ? contentGenerator->ReturnNumberOfCells() : 0;
  totalSize = 0;
  for (int n = 0; n < numCells; ++n) totalSize += contentGenerator->ReturnSizeForCell(n);
  // Each cell has one unit of divider before it. The default provider gives 9 * 100 + 50 = 950 for
  // its ten cells, plus 10, so 960.
  if (contentGenerator != nullptr && contentGenerator->HasDivider()) totalSize += static_cast<float>(numCells);
  contentOffset0 = 0;
  snapBackToTop = snapBackToBottom = snapBackToLeft = snapBackToRight = false;
  if (scrollContent != nullptr) {
    if (scrollsHorizontally) {
      scrollContent->anchorMin = {0, 0};
      scrollContent->anchorMax = {0, 1};
      scrollContent->pivot = {0, 0};
      scrollContent->sizeDelta = {totalSize, 0};
    } else {
      scrollContent->sizeDelta.y = totalSize;
    }
    scrollContent->SetAnchoredPosition({0, 0});
  }
  cellsCreated = false;
}

// A second object for the same number replaces the first in the map; the first is not destroyed
// here.
void CustomScroller::AddExplicitCell(int cellNum, SceneObject* rt) { explicitCells[cellNum] = rt; }

// Destroys everything, registered cells included. It leaves cellsCreated and numCells as they are,
// so RefreshScrollerContent has to follow before Update makes cells again.
void CustomScroller::ResetCells() {
  purgeCellsToDestroy();
  {
    std::lock_guard<std::mutex> lock(currentLock_);
    for (SceneObject* c : currentCells) SceneObject::Destroy(c);
    currentCells.clear();
  }
  {
    std::lock_guard<std::mutex> lock(destroyLock_);
    cellsToDestroy.clear();
  }
  for (auto& [n, c] : explicitCells) SceneObject::Destroy(c);
  explicitCells.clear();
}

void CustomScroller::Update(float /*dt*/) {
  ++frameCount;
  if (!cellsCreated) {
    CreateInitialCells();
    contentOffset0 = scrollContent != nullptr ? scrollContent->AnchoredPosition().y : 0;
    cellsCreated = true;
  }
}

void CustomScroller::CreateInitialCells() {
  if (contentGenerator == nullptr || scrollerRect == nullptr) return;
  const float d = contentGenerator->HasDivider() ? 1.0f : 0.0f;
  const Vec2 view = scrollerRect->Size();
  const float extent = scrollsHorizontally ? view.x : view.y;
  float sum = 0;
  for (int n = 0; n < numCells; ++n) {
    const float size = contentGenerator->ReturnSizeForCell(n);
    // With dividers and sizes of 100 and 50, cell 0 starts at 1 and cell 1 at 102, and the sum is
    // then 152. A viewport of 150 is covered, so the loop stops there.
    CreateCell(n, sum + d, size, false);
    sum += size + d;
    if (sum >= extent) break;
  }
}

// Takes a registered cell, else one waiting to be destroyed, else a new one, and places it
// offsetFromEdge from the content's top or left. Registered cells bring their own content, so the
// provider is not asked to fill them.
SceneObject* CustomScroller::CreateCell(int cellNum, float offsetFromEdge, float size, bool onTopOrLeft) {
  SceneObject* cell = nullptr;
  bool reused = false;
  const bool isExplicit = explicitCells.count(cellNum) != 0;
  if (isExplicit) {
    cell = explicitCells[cellNum];
  } else {
    std::lock_guard<std::mutex> lock(destroyLock_);
    if (!cellsToDestroy.empty()) {
      cell = cellsToDestroy.front();
      cellsToDestroy.erase(cellsToDestroy.begin());
      cell->SetActive(true);
      reused = true;
    }
  }
  if (cell == nullptr) {
    cell = scrollContent->object()->AddChild(std::to_string(cellNum));
    cell->Add<RectTransform>();
  } else if (cell->parent() != scrollContent->object()) {
    cell->SetParent(scrollContent->object());
  }
  // The name is where CellNumber reads the number from, so a reused cell must lose its old one.
  cell->name = std::to_string(cellNum);
  cell->localScale = Vec3::one();
  auto* rect = cell->GetOrAdd<RectTransform>();
  if (!scrollsHorizontally) {
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0, 1};
    rect->sizeDelta = {0, size};
    // Offsets are counted downwards while y grows upwards, hence the minus sign.
    rect->SetAnchoredPosition({0, -offsetFromEdge});
  } else {
    rect->anchorMin = {0, 0};
    rect->anchorMax = {0, 1};
    rect->pivot = {0, 0};
    rect->sizeDelta = {size, 0};
    rect->SetAnchoredPosition({offsetFromEdge, 0});
  }
  {
    std::lock_guard<std::mutex> lock(currentLock_);
    // The caller must say which end the cell belongs to; this is what keeps currentCells in order.
    if (onTopOrLeft) {
      currentCells.insert(currentCells.begin(), cell);
    } else {
      currentCells.push_back(cell);
    }
  }
  if (isExplicit) {
    cell->SetActive(true);
  } else if (contentGenerator != nullptr) {
    if (reused) {
      // A reused cell still has its old children, so the provider changes them instead of adding a
      // second set.
      contentGenerator->UpdateContent(cell, cellNum);
    } else {
      contentGenerator->CreateContent(cell, cellNum);
    }
  }
  if (debug) Util::Log("CustomScroller: cell " + std::to_string(cellNum) + " at frame " + std::to_string(frameCount));
  return cell;
}

// Adds cells first and removes afterwards. Each new position is derived from a cell still in the
// list, so removing first could empty it after a long jump and leave nothing to build from.
void CustomScroller::ScrollerMoved() {
  if (currentCells.empty() || contentGenerator == nullptr || scrollerRect == nullptr) return;
  const float d = contentGenerator->HasDivider() ? 1.0f : 0.0f;
  const auto view = scrollerRect->LocalRect();
  // A cell's rectangle in the viewport's units.
  auto edges = [&](SceneObject* cell) {
    const auto r = cell->Get<RectTransform>()->LocalRect();
    const Vec2 lo = LocalToLocal(cell, object(), {r.x, r.y});
    const Vec2 hi = LocalToLocal(cell, object(), {r.x + r.width, r.y + r.height});
    return RectTransform::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  };
  // Each pass adds at most one cell per end and then measures the new end cells. After a jump this
  // makes every cell on the way, and those out of view are removed below.
  for (bool added = true; added;) {
    added = false;
    SceneObject* first = currentCells.front();
    SceneObject* last = currentCells.back();
    const int nFirst = CellNumber(first), nLast = CellNumber(last);
    const auto f = edges(first), l = edges(last);
    auto* firstRect = first->Get<RectTransform>();
    auto* lastRect = last->Get<RectTransform>();
    if (!scrollsHorizontally) {
      if (f.y + f.height < view.y + view.height && nFirst > 0) {
        const float size = contentGenerator->ReturnSizeForCell(nFirst - 1);
        // If the first cell starts at 153 and the one before it is 50 long, the new one starts at
        // 153 - 1 - 50 = 102, the same place CreateInitialCells would give it.
        CreateCell(nFirst - 1, -d - firstRect->AnchoredPosition().y - size, size, true);
        added = true;
      }
      if (l.y > view.y && nLast >= 0 && nLast < numCells - 1) {
        const float size = contentGenerator->ReturnSizeForCell(nLast + 1);
        // The reverse step: a last cell at 102 with a length of 50 puts the next one at 102 + 50 +
        // 1 = 153.
        CreateCell(nLast + 1, -lastRect->AnchoredPosition().y + lastRect->Size().y + d, size, false);
        added = true;
      }
    } else {
      if (f.x > view.x && nFirst > 0) {
        const float size = contentGenerator->ReturnSizeForCell(nFirst - 1);
        CreateCell(nFirst - 1, firstRect->AnchoredPosition().x - size - d, size, true);
        added = true;
      }
      if (l.x + l.width < view.x + view.width && nLast >= 0 && nLast < numCells - 1) {
        const float size = contentGenerator->ReturnSizeForCell(nLast + 1);
        CreateCell(nLast + 1, lastRect->AnchoredPosition().x + lastRect->Size().x + d, size, false);
        added = true;
      }
    }
  }
  // Cells out of view go; explicit ones are only hidden.
  std::vector<SceneObject*> gone;
  for (SceneObject* c : currentCells) {
    const auto r = edges(c);
    // The comparisons are strict, so a cell that merely touches the viewport's edge counts as out
    // of view.
    const bool overlaps = r.x < view.x + view.width && r.x + r.width > view.x && r.y < view.y + view.height &&
                          r.y + r.height > view.y;
    if (overlaps) continue;
    c->SetActive(false);
    const int n = CellNumber(c);
    if (n >= 0 && explicitCells.count(n) != 0 && explicitCells[n] == c) {
      gone.push_back(c);
    } else {
      std::lock_guard<std::mutex> lock(destroyLock_);
      cellsToDestroy.push_back(c);
    }
  }
  {
    std::lock_guard<std::mutex> lock(currentLock_);
    auto dropped = [&](SceneObject* c) {
      return std::find(gone.begin(), gone.end(), c) != gone.end() ||
             std::find(cellsToDestroy.begin(), cellsToDestroy.end(), c) != cellsToDestroy.end();
    };
    // Done after the loop, as erasing inside it would upset the iteration over currentCells.
    currentCells.erase(std::remove_if(currentCells.begin(), currentCells.end(), dropped), currentCells.end());
  }
  // Must come last: the erase above finds the leaving cells in cellsToDestroy, and this call
  // empties that list.
  purgeCellsToDestroy();
}

void CustomScroller::purgeCellsToDestroy() {
  std::lock_guard<std::mutex> lock(destroyLock_);
  while (!cellsToDestroy.empty()) {
    SceneObject* c = cellsToDestroy.front();
    if (auto* handlers = c->Get<PointerHandlers>()) handlers->Clear();
    SceneObject::Destroy(c);
    cellsToDestroy.erase(cellsToDestroy.begin());
  }
}

}  // namespace lumi
