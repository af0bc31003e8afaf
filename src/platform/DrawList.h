#pragma once
// How the scene lands on the screen, shared by the renderer and by pointer
// hit testing so that what is hit is exactly what is drawn on top.
//
// World objects are seen through the first active Camera: orthographic, in
// the felt's units, y up, smaller z nearer. Interface elements live under a
// Canvas laid out in reference units and scaled to the screen, drawn over the
// world in canvas order, then hierarchy order.
#include <vector>

#include "platform/Components.h"

namespace lumi {

class ScreenView {
 public:
  // A screen of the given pixels; the camera is looked up in the scene.
  ScreenView(int widthPixels, int heightPixels);
  ScreenView(int widthPixels, int heightPixels, const Camera* camera);

  int width() const { return width_; }
  int height() const { return height_; }
  const Camera* camera() const { return camera_; }
  // World units visible above and below the camera's centre. The camera's
  // orthographic size, grown on screens narrower than 9:16 so the felt's
  // width always fits.
  float halfHeight() const { return halfHeight_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }

  // World point to screen pixels (origin top left, y down); z is kept.
  Mat4 WorldToScreen() const;
  Vec2 ScreenToWorld(Vec2 pixels) const;
  // The scale factor of a canvas on this screen (matching width or height).
  float CanvasScale(const Canvas& canvas) const;
  // Canvas units (origin at the centre, y up) to screen pixels.
  Mat4 CanvasToScreen(const Canvas& canvas) const;
  Vec2 ScreenToCanvas(Vec2 pixels, const Canvas& canvas) const;

  // Screen pixels to the space a pointer event reports for this object: its
  // canvas's units, or world units.
  Vec2 ScreenToSpaceOf(const SceneObject* object, Vec2 pixels) const;

  static const Camera* FindCamera();
  // Gives every canvas in the scene the size this screen shows of it.
  void FitCanvases() const;

 private:
  int width_, height_;
  const Camera* camera_;
  Vec2 center_;
  float halfHeight_ = 5;
  float pixelsPerUnit_ = 1;
};

// An upright rectangle of whole screen pixels, [x0, x1) by [y0, y1); what a
// RectMask leaves visible. The default leaves everything.
struct ClipRect {
  static constexpr int FAR = 1 << 28;
  int x0 = -FAR, y0 = -FAR, x1 = FAR, y1 = FAR;

  bool bounded() const { return x0 > -FAR || y0 > -FAR || x1 < FAR || y1 < FAR; }
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool Contains(Vec2 p) const {
    return p.x >= static_cast<float>(x0) && p.x < static_cast<float>(x1) && p.y >= static_cast<float>(y0) &&
           p.y < static_cast<float>(y1);
  }
  ClipRect Intersect(const ClipRect& o) const;
  // The screen pixels whose centres lie within the corners' bounding box.
  static ClipRect Around(const Vec2 corners[4]);
  bool operator==(const ClipRect&) const = default;
};

struct DrawItem {
  enum class Kind { Sprite, Label, Area };
  Kind kind = Kind::Sprite;
  SceneObject* object = nullptr;
  const Sprite* sprite = nullptr;
  const TextLabel* label = nullptr;
  // The object's local units to screen pixels.
  Mat4 toScreen;
  // The rectangle drawn or hit, in local units; a label's layout is centred
  // on the middle of this rectangle.
  RectTransform::Rect rect;
  // Own opacity times every CanvasGroup above it.
  float opacity = 1;
  // Pointer hits may stop here.
  bool hittable = false;
  const Canvas* canvas = nullptr;
  // What the masks above the object leave of the screen; drawing and hits
  // stay inside it.
  ClipRect clip;

  // The rectangle's corners on the screen, in order around it.
  void ScreenCorners(Vec2 out[4]) const;
  bool ContainsScreenPoint(Vec2 pixels) const;
  Vec2 RectCenter() const { return {rect.x + rect.width / 2, rect.y + rect.height / 2}; }
};

class DrawList {
 public:
  // Every visible sprite and label (and every pointer area) in drawing
  // order, back to front. Pictures and areas a mask hides entirely are left
  // out.
  static std::vector<DrawItem> Build(const ScreenView& view);
  // The frontmost object that takes pointer hits at a screen point, or null;
  // a point outside an item's clip does not hit it.
  static SceneObject* HitTest(const std::vector<DrawItem>& items, Vec2 pixels);
};

}  // namespace lumi
