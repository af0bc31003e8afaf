#pragma once
// A long list in a scrolling viewport that keeps only the cells at least
// partly in view: as the content moves, cells are made at the edge coming
// into view and those that left are destroyed. What a cell holds is the
// content provider's business (CustomScrollerContent, on the same object).
// Cells are rectangles named with their cell number.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Components.h"

namespace lumi {

class CustomScroller;
class ScrollView;

class CustomScrollerContent : public ComponentOf<CustomScrollerContent> {
 public:
  CustomScroller* scroller = nullptr;
  // Finds the scroller on the same object, whichever came first.
  void Awake() override;
  void UpdateScrollerContent();
  virtual int ReturnNumberOfCells() { return 10; }
  virtual float ReturnSizeForCell(int cellNum) { return cellNum == 1 ? 50.0f : 100.0f; }
  virtual void CreateContent(SceneObject* cell, int cellNum);
  virtual void UpdateContent(SceneObject* cell, int cellNum);
  virtual bool HasDivider() { return true; }
};

class CustomScroller : public ComponentOf<CustomScroller> {
 public:
  RectTransform* scrollContent = nullptr;
  bool scrollsHorizontally = false;
  bool debug = false;
  CustomScrollerContent* contentGenerator = nullptr;
  std::vector<SceneObject*> cellsToDestroy;
  std::vector<SceneObject*> currentCells;
  std::map<int, SceneObject*> explicitCells;
  float totalSize = 0;
  int numCells = 0;
  bool cellsCreated = false;
  float contentOffset0 = 0;
  bool snapBackToTop = false, snapBackToBottom = false, snapBackToLeft = false, snapBackToRight = false;
  RectTransform* scrollerRect = nullptr;
  int frameCount = 0;

  // A scroller over a viewport: a masked rectangle with a scroll view and
  // its content, under parent.
  static CustomScroller* Create(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size,
                                bool horizontal);

  CustomScroller() = default;
  CustomScroller(const CustomScroller& other);
  void Awake() override;
  void Start() override;
  void Update(float dt) override;

  void RefreshScrollerContent();
  void AddExplicitCell(int cellNum, SceneObject* rt);
  void ResetCells();
  void ScrollerMoved();
  void CreateInitialCells();
  SceneObject* CreateCell(int cellNum, float offsetFromEdge, float size, bool onTopOrLeft);
  void purgeCellsToDestroy();
  // The number a cell carries in its name, -1 when it has none.
  static int CellNumber(const SceneObject* cell);

 private:
  void bind();
  std::mutex destroyLock_, currentLock_;
};

}  // namespace lumi
