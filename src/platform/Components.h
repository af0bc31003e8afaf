#pragma once
// The components the game's scenes are made of. They hold what is drawn and
// how it reacts; drawing itself is the front end's job.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/SceneObject.h"

namespace lumi {

// A picture in the world (through the camera) or, on an object with a
// RectTransform, an interface image filling its rectangle.
class Sprite : public ComponentOf<Sprite> {
 public:
  Sprite() = default;
  explicit Sprite(std::string picture, Vec2 worldSize = {1, 1}) : pictureName(std::move(picture)), size(worldSize) {}
  // Empty means no picture (nothing is drawn but a tint, if drawBlank is set).
  std::string pictureName;
  Color color;
  // Size in world units for world sprites; interface images use their rectangle.
  Vec2 size{1, 1};
  // Draw a plain rectangle in the colour when there is no picture.
  bool drawBlank = false;
  // Drawn after lower orders; within an order, nearer depth (smaller z) wins.
  int sortingOrder = 0;
  // Takes part in pointer hit tests.
  bool raycastTarget = true;
  float opacity() const { return color.a; }
};

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

// Measures text for layout. The default approximates a proportional font so
// headless code can lay out labels; the front end installs real font metrics.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual float Advance(uint32_t codePoint, float fontSize, bool bold) const;
  virtual float LineHeight(float fontSize) const { return fontSize * 1.2f; }
  virtual float Ascent(float fontSize) const { return fontSize * 0.9f; }

  static const TextMeasurer& Current();
  static void Set(std::shared_ptr<TextMeasurer> measurer);
};

class TextLabel : public ComponentOf<TextLabel> {
 public:
  TextLabel() = default;
  explicit TextLabel(std::string t, float size = 24) : text(std::move(t)), fontSize(size) {}

  std::string text;
  float fontSize = 24;
  bool bold = false;
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  Color color{0, 0, 0, 1};
  // Wrap at the width of the label's rectangle (interface labels).
  bool wrap = false;
  // Size used for world-space labels (interface labels use their rectangle).
  Vec2 box{4, 1};
  int sortingOrder = 0;
  // Text that does not fit the box at fontSize is drawn smaller, down to
  // MIN_FIT_SCALE of it, rather than running over the box's edges.
  bool shrinkToFit = false;
  static constexpr float MIN_FIT_SCALE = 0.45f;
  // Nor below what a phone still shows legibly (11 pixels on the 800-pixel
  // tall reference window): in the 1280-unit canvas, and on the felt, whose
  // camera shows 12.8 units from top to bottom. A label drawn smaller than
  // this was set so; a long text at this size wraps or runs over instead.
  static constexpr float MIN_CANVAS_SIZE = 17.6f;
  static constexpr float MIN_WORLD_SIZE = 0.176f;
  float SmallestFit() const;
  // When set, measured and drawn in place of every character but spaces and
  // line breaks (a password's dots); the text itself is kept.
  uint32_t maskCharacter = 0;

  struct CharInfo {
    uint32_t codePoint = 0;
    Vec2 origin;  // left edge on the baseline, in the label's local units
    float advance = 0;
    int line = 0;
  };
  struct LineInfo {
    float baseline = 0;  // y of the baseline (y grows upwards)
    float height = 0;
    int firstChar = 0;
    int charCount = 0;
  };
  struct Layout {
    std::vector<CharInfo> chars;
    std::vector<LineInfo> lines;
    // The size the text is laid out at (fontSize unless it was shrunk to fit).
    float fontSize = 0;
    // Every line is inside the box's width and the lines inside its height.
    bool fits = true;
  };
  // Per character its origin and line, per line its baseline and height, for
  // the current text inside the label's box (centre origin, y up).
  Layout ComputeLayout() const;
  // The size the text is drawn at.
  float DrawnFontSize() const;
  Vec2 BoxSize() const;

 private:
  Layout layoutAt(float pointSize) const;
  // The last fitted size and what it was fitted for.
  struct FitCache {
    std::string text;
    float fontSize = -1, width = -1, height = -1;
    bool bold = false, wrap = false;
    const TextMeasurer* measurer = nullptr;
    uint32_t mask = 0;
    float fitted = 0;
  };
  mutable FitCache fit_;
};

// Opacity and input for a group of interface elements.
class CanvasGroup : public ComponentOf<CanvasGroup> {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// The rectangle of an interface element relative to its parent's rectangle.
// localPosition stays the truth (animations move it); anchoredPosition is the
// pivot's offset from the anchors' reference point, derived from it.
class RectTransform : public ComponentOf<RectTransform> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  // Width and height of the rectangle.
  Vec2 Size() const;
  // The rectangle in the object's local units: (x, y) is the lower left corner.
  struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  };
  Rect LocalRect() const;
  Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(Vec2 position);
  // Stretches to fill the parent with the given margins.
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

 private:
  Vec2 parentSize() const;
  Vec2 parentPivot() const;
  Vec2 anchorReference() const;
};

// Clips everything drawn beneath the object (its descendants) to its
// rectangle, on the screen and for pointer hits alike; nested masks
// intersect. A turned mask clips to its bounding box on the screen. Needs a
// RectTransform on the same object.
class RectMask : public ComponentOf<RectMask> {};

// The root of an interface: children are laid out in reference units and the
// front end scales them to the screen (matching width or height).
class Canvas : public ComponentOf<Canvas> {
 public:
  Vec2 referenceSize{720, 1280};
  // 0 matches width, 1 matches height, in between blends.
  float matchWidthOrHeight = 0.5f;
  // The canvas's rectangle in its own units: the reference size reshaped to
  // the screen (ScreenView::FitCanvases sets it), so elements anchored to an
  // edge stay at that edge on any window. Zero means the reference size.
  Vec2 size{0, 0};
  Vec2 Size() const { return size.x > 0 && size.y > 0 ? size : referenceSize; }
  int sortingOrder = 0;
};

// The orthographic camera that shows world objects.
class Camera : public ComponentOf<Camera> {
 public:
  // Half the visible height in world units.
  float orthographicSize = 5;
  Color background{0.05f, 0.2f, 0.12f, 1};
};

enum class PointerEventType { Down, Up, Click, Enter, Exit, BeginDrag, Drag, EndDrag, Hold };

struct PointerEvent {
  PointerEventType type = PointerEventType::Click;
  Vec2 screenPosition;  // pixels, origin top left
  Vec2 worldPosition;   // in the space of the hit object's canvas or the world
  Vec2 delta;           // movement since the previous drag event, same space
  int pointerId = 0;
};

// Handlers attached to an object by event type.
class PointerHandlers : public ComponentOf<PointerHandlers> {
 public:
  using Handler = std::function<void(const PointerEvent&)>;
  void Add(PointerEventType type, Handler handler) { handlers_[type].push_back(std::move(handler)); }
  bool Handles(PointerEventType type) const { return handlers_.count(type) != 0; }
  void Dispatch(const PointerEvent& event) const;
  void Clear() { handlers_.clear(); }
  // A control that a double tap must not press twice, nor press what takes
  // its place next (PointerInput::SECOND_TAP_SECONDS).
  bool guardSecondTap = false;

 private:
  std::map<PointerEventType, std::vector<Handler>> handlers_;
};

}  // namespace lumi
