/*
 * Turns the scene tree into a flat, sorted list of items to draw, and finds the object under a
 * pixel. Walk goes down the tree carrying the matrix, canvas, opacity, hit flag and clip
 * rectangle, and puts items in a world or a canvas list; Build() sorts both and places the canvas
 * items last. HitTest() reads that list backwards, so it needs Build()'s order. ScreenView
 * converts between units and pixels, and its FitCanvases() should run before Build() reads the
 * rectangles of a resized screen.
 */
#include "platform/DrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/Scenes.h"

namespace lumi {
namespace {

// The narrowest view the felt is laid out for.
constexpr float MIN_ASPECT = 9.0f / 16.0f;

// The search is depth first. An inactive or destroyed object hides the cameras beneath it too,
// while a disabled camera only rules out itself.
const Camera* findCamera(const SceneObject* object) {
  if (!object->activeSelf() || object->destroyed()) return nullptr;
  if (const auto* camera = object->Get<Camera>(); camera != nullptr && camera->enabled) return camera;
  for (const auto& child : object->children()) {
    if (const Camera* c = findCamera(child.get())) return c;
  }
  return nullptr;
}

// worldDepth and worldOrder run parallel to world, and canvasOrder to canvas: an item and its keys
// share an index, so they must be added together.
struct Walk {
  const ScreenView& view;
  Mat4 worldToScreen;
  std::vector<DrawItem> world;
  std::vector<DrawItem> canvas;
  std::vector<float> worldDepth;
  std::vector<int> worldOrder;
  std::vector<int> canvasOrder;

  // Opacity, the hit flag and the canvas are by-value parameters: changing them affects this
  // object and its descendants, not its siblings.
  void visit(SceneObject* object, const Mat4& parentMatrix, const Canvas* currentCanvas, const Mat4& canvasToScreen,
             float alpha, bool raycasts, const ClipRect& clip) {
    if (!object->activeSelf() || object->destroyed()) return;
    Mat4 toScreen;
    Mat4 childCanvasToScreen = canvasToScreen;
    const Canvas* ownCanvas = object->Get<Canvas>();
    if (ownCanvas != nullptr && ownCanvas->enabled) {
      // A canvas's own transform is the screen's: its children start afresh.
      currentCanvas = ownCanvas;
      childCanvasToScreen = view.CanvasToScreen(*ownCanvas);
      toScreen = childCanvasToScreen;
    } else {
      toScreen = parentMatrix * object->LocalMatrix();
    }
    if (const auto* group = object->Get<CanvasGroup>(); group != nullptr && group->enabled) {
      // Groups multiply: two nested ones at 0.5 leave 0.25. Once blocksRaycasts is off, a group
      // further down cannot turn hits on again.
      alpha *= group->alpha;
      raycasts = raycasts && group->blocksRaycasts;
    }

    const auto* rectTransform = object->Get<RectTransform>();
    const auto* sprite = object->Get<Sprite>();
    const auto* label = object->Get<TextLabel>();
    const auto* handlers = object->Get<PointerHandlers>();
    auto add = [&](DrawItem item) {
      item.object = object;
      item.toScreen = toScreen;
      item.canvas = currentCanvas;
      item.clip = clip;
      // A picture or area wholly outside the clip is left out; a label's
      // text may overflow its rectangle, so it stays.
      if (clip.bounded() && item.kind != DrawItem::Kind::Label) {
        Vec2 corners[4];
        item.ScreenCorners(corners);
        if (clip.Intersect(ClipRect::Around(corners)).empty()) return;
      }
      if (currentCanvas != nullptr) {
        canvasOrder.push_back(currentCanvas->sortingOrder);
        canvas.push_back(item);
      } else {
        const int order = item.kind == DrawItem::Kind::Label ? item.label->sortingOrder
                          : item.sprite != nullptr          ? item.sprite->sortingOrder
                                                            : 0;
        worldOrder.push_back(order);
        worldDepth.push_back(toScreen.translation().z);
        world.push_back(item);
      }
    };
    // At most one item of an object takes hits: the sprite if it is a raycast target, else the
    // label, else a bare area.
    bool hitPlaced = false;
    if (sprite != nullptr && sprite->enabled) {
      DrawItem item;
      item.kind = DrawItem::Kind::Sprite;
      item.sprite = sprite;
      if (rectTransform != nullptr) {
        item.rect = rectTransform->LocalRect();
      } else {
        item.rect = {-sprite->size.x / 2, -sprite->size.y / 2, sprite->size.x, sprite->size.y};
      }
      item.opacity = alpha * sprite->color.a;
      item.hittable = raycasts && sprite->raycastTarget;
      hitPlaced = item.hittable;
      add(item);
    }
    if (label != nullptr && label->enabled) {
      DrawItem item;
      item.kind = DrawItem::Kind::Label;
      item.label = label;
      if (rectTransform != nullptr) {
        item.rect = rectTransform->LocalRect();
      } else {
        item.rect = {-label->box.x / 2, -label->box.y / 2, label->box.x, label->box.y};
      }
      item.opacity = alpha * label->color.a;
      item.hittable = raycasts && handlers != nullptr && !hitPlaced;
      hitPlaced = hitPlaced || item.hittable;
      add(item);
    }
    // Lets an object with handlers but no picture or label that takes hits, such as an invisible
    // button, still react over its rectangle.
    if (!hitPlaced && handlers != nullptr && handlers->enabled && raycasts && rectTransform != nullptr) {
      DrawItem item;
      item.kind = DrawItem::Kind::Area;
      item.rect = rectTransform->LocalRect();
      item.opacity = alpha;
      item.hittable = true;
      add(item);
    }

    ClipRect childClip = clip;
    const auto* mask = rectTransform != nullptr ? object->Get<RectMask>() : nullptr;
    if (mask != nullptr && mask->enabled) {
      DrawItem bounds;
      bounds.toScreen = toScreen;
      bounds.rect = rectTransform->LocalRect();
      Vec2 corners[4];
      bounds.ScreenCorners(corners);
      // Intersecting with the inherited clip means a nested mask can only narrow it. The object's
      // own items were added above with the inherited clip, so its mask does not cut them.
      childClip = clip.Intersect(ClipRect::Around(corners));
      // Nothing beneath shows or takes hits.
      if (childClip.empty()) return;
    }
    for (size_t i = 0; i < object->children().size(); ++i) {
      visit(object->children()[i].get(), toScreen, currentCanvas, childCanvasToScreen, alpha, raycasts, childClip);
    }
  }
};

// Twice the signed area of the triangle o, a, b; the sign tells on which side of the line from o
// to a the point b lies.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

}  // namespace

namespace {

void collectRects(SceneObject* object, std::vector<std::pair<RectTransform*, Vec2>>& out) {
  for (const auto& child : object->children()) {
    if (child->Get<Canvas>() != nullptr) continue;  // a nested canvas fits itself
    // The anchored position depends on the canvas's present size, so it is read here, before
    // fitCanvases() changes that size.
    if (auto* rect = child->Get<RectTransform>()) out.emplace_back(rect, rect->AnchoredPosition());
    collectRects(child.get(), out);
  }
}

void fitCanvases(SceneObject* object, const ScreenView& view) {
  if (auto* canvas = object->Get<Canvas>()) {
    const float s = view.CanvasScale(*canvas);
    const Vec2 size{static_cast<float>(view.width()) / s, static_cast<float>(view.height()) / s};
    const Vec2 before = canvas->Size();
    if (std::fabs(size.x - before.x) > 0.01f || std::fabs(size.y - before.y) > 0.01f) {
      // Positions are kept as local positions; hold every element to its
      // anchors while the canvas changes shape, parents before children.
      std::vector<std::pair<RectTransform*, Vec2>> rects;
      collectRects(object, rects);
      canvas->size = size;
      for (auto& [rect, anchored] : rects) rect->SetAnchoredPosition(anchored);
    }
  }
  for (const auto& child : object->children()) fitCanvases(child.get(), view);
}

}  // namespace

void ScreenView::FitCanvases() const {
  for (const auto& root : Scenes::RootsSnapshot()) fitCanvases(root.get(), *this);
}

const Camera* ScreenView::FindCamera() {
  for (const auto& root : Scenes::RootsSnapshot()) {
    if (const Camera* c = findCamera(root.get())) return c;
  }
  return nullptr;
}

ScreenView::ScreenView(int widthPixels, int heightPixels) : ScreenView(widthPixels, heightPixels, FindCamera()) {}

ScreenView::ScreenView(int widthPixels, int heightPixels, const Camera* camera)
    : width_(std::max(widthPixels, 1)), height_(std::max(heightPixels, 1)), camera_(camera) {
  const float size = camera != nullptr && camera->orthographicSize > 0 ? camera->orthographicSize : 5.0f;
  if (camera != nullptr && camera->object() != nullptr) center_ = camera->object()->WorldPosition().xy();
  const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
  // Windows narrower than 9:16 show more height instead of less width. At 540 by 1280 with size 5
  // the aspect is about 0.422, halfHeight_ 6.667 and pixelsPerUnit_ 96, so 2.8125 units still show
  // on either side of the centre, as at 720 by 1280.
  halfHeight_ = std::max(size, size * MIN_ASPECT / aspect);
  pixelsPerUnit_ = static_cast<float>(height_) / (2 * halfHeight_);
}

// World y grows up and pixel y down, hence the negative scale; the offsets put center_ in the
// middle of the screen. ScreenToWorld() must stay the inverse.
Mat4 ScreenView::WorldToScreen() const {
  Mat4 m;
  m.at(0, 0) = pixelsPerUnit_;
  m.at(0, 3) = static_cast<float>(width_) / 2 - center_.x * pixelsPerUnit_;
  m.at(1, 1) = -pixelsPerUnit_;
  m.at(1, 3) = static_cast<float>(height_) / 2 + center_.y * pixelsPerUnit_;
  return m;
}

Vec2 ScreenView::ScreenToWorld(Vec2 p) const {
  return {center_.x + (p.x - static_cast<float>(width_) / 2) / pixelsPerUnit_,
          center_.y - (p.y - static_cast<float>(height_) / 2) / pixelsPerUnit_};
}

float ScreenView::CanvasScale(const Canvas& canvas) const {
  const float rw = canvas.referenceSize.x > 0 ? canvas.referenceSize.x : 720;
  const float rh = canvas.referenceSize.y > 0 ? canvas.referenceSize.y : 1280;
  const float logW = std::log2(static_cast<float>(width_) / rw);
  const float logH = std::log2(static_cast<float>(height_) / rh);
  const float match = std::clamp(canvas.matchWidthOrHeight, 0.0f, 1.0f);
  // Blending logarithms gives doubling and halving equal weight. For 1440 by 1280 pixels against a
  // reference of 720 by 1280 with match 0.5, the logs are 1 and 0, so the scale is 2^0.5, about
  // 1.414.
  return std::exp2(lerp(logW, logH, match));
}

Mat4 ScreenView::CanvasToScreen(const Canvas& canvas) const {
  const float s = CanvasScale(canvas);
  Mat4 m;
  m.at(0, 0) = s;
  m.at(0, 3) = static_cast<float>(width_) / 2;
  m.at(1, 1) = -s;
  m.at(1, 3) = static_cast<float>(height_) / 2;
  return m;
}

Vec2 ScreenView::ScreenToCanvas(Vec2 p, const Canvas& canvas) const {
  const float s = CanvasScale(canvas);
  return {(p.x - static_cast<float>(width_) / 2) / s, -(p.y - static_cast<float>(height_) / 2) / s};
}

Vec2 ScreenView::ScreenToSpaceOf(const SceneObject* object, Vec2 pixels) const {
  if (object != nullptr) {
    if (const auto* canvas = object->GetInParents<Canvas>()) return ScreenToCanvas(pixels, *canvas);
  }
  return ScreenToWorld(pixels);
}

// Rectangles that do not meet give crossed edges: x from 0 to 10 and x from 20 to 30 become x0 =
// 20, x1 = 10. Walk checks empty() on the result.
ClipRect ClipRect::Intersect(const ClipRect& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

ClipRect ClipRect::Around(const Vec2 c[4]) {
  const float minX = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), maxX = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  const float minY = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), maxY = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  // Clamping to FAR comes before the cast, so a large coordinate cannot overflow int.
  const auto edge = [](float v) { return static_cast<int>(std::clamp(std::lround(v), -static_cast<long>(FAR), static_cast<long>(FAR))); };
  return {edge(minX), edge(minY), edge(maxX), edge(maxY)};
}

// The corners go round the rectangle from the lower left; ContainsScreenPoint() relies on
// neighbours in the array sharing an edge.
void DrawItem::ScreenCorners(Vec2 out[4]) const {
  const Vec3 corners[4] = {{rect.x, rect.y, 0},
                           {rect.x + rect.width, rect.y, 0},
                           {rect.x + rect.width, rect.y + rect.height, 0},
                           {rect.x, rect.y + rect.height, 0}};
  for (int i = 0; i < 4; ++i) out[i] = toScreen.transformPoint(corners[i]).xy();
}

bool DrawItem::ContainsScreenPoint(Vec2 p) const {
  Vec2 c[4];
  ScreenCorners(c);
  // Inside a convex quad of either winding; a quad seen edge on holds nothing.
  bool anyPositive = false, anyNegative = false;
  for (int i = 0; i < 4; ++i) {
    const float side = cross(c[i], c[(i + 1) % 4], p);
    if (side > 0) anyPositive = true;
    if (side < 0) anyNegative = true;
  }
  // This is twice the quad's signed area, 200 in size for a 10 by 10 square. Without the test, a
  // quad shrunk to a point would give 0 for every side and contain every pixel, because a side of
  // 0 counts as inside.
  const float area = cross(c[0], c[1], c[2]) + cross(c[0], c[2], c[3]);
  return std::fabs(area) > 1e-6f && !(anyPositive && anyNegative);
}

std::vector<DrawItem> DrawList::Build(const ScreenView& view) {
  Walk walk{view, view.WorldToScreen(), {}, {}, {}, {}, {}};
  for (const auto& root : Scenes::RootsSnapshot()) {
    walk.visit(root.get(), walk.worldToScreen, nullptr, Mat4{}, 1.0f, true, ClipRect{});
  }
  // World: sorting order, then farther (larger z) first, then hierarchy.
  std::vector<size_t> worldIndex(walk.world.size());
  // Indices are sorted rather than items, since the keys live in separate vectors that must keep
  // matching.
  for (size_t i = 0; i < worldIndex.size(); ++i) worldIndex[i] = i;
  // Two items of order 0 at z 5 and z 1 and one of order 1 at z 9 come out in just that sequence;
  // equal keys keep tree order because the sort is stable.
  std::stable_sort(worldIndex.begin(), worldIndex.end(), [&](size_t a, size_t b) {
    if (walk.worldOrder[a] != walk.worldOrder[b]) return walk.worldOrder[a] < walk.worldOrder[b];
    return walk.worldDepth[a] > walk.worldDepth[b];
  });
  std::vector<size_t> canvasIndex(walk.canvas.size());
  for (size_t i = 0; i < canvasIndex.size(); ++i) canvasIndex[i] = i;
  std::stable_sort(canvasIndex.begin(), canvasIndex.end(),
                   [&](size_t a, size_t b) { return walk.canvasOrder[a] < walk.canvasOrder[b]; });
  std::vector<DrawItem> out;
  out.reserve(walk.world.size() + walk.canvas.size());
  for (size_t i : worldIndex) out.push_back(walk.world[i]);
  for (size_t i : canvasIndex) out.push_back(walk.canvas[i]);
  return out;
}

SceneObject* DrawList::HitTest(const std::vector<DrawItem>& items, Vec2 pixels) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    // The clip test keeps the hidden part of a masked item from taking hits. The object returned
    // may have no handlers, as a sprite takes hits without them and so covers what lies behind it.
    if (it->hittable && it->clip.Contains(pixels) && it->ContainsScreenPoint(pixels)) return it->object;
  }
  return nullptr;
}

}  // namespace lumi
