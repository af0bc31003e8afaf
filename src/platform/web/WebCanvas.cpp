/*
 * Draw opens a frame on the page, walks the built draw list in order, turns each visible sprite
 * into at most one page call and each label into one call per visible glyph, then closes the
 * frame. The page knows pictures by number: image decodes a named file on first use and remembers
 * its number, live sends changing pixels again under a fixed one, and both take numbers from one
 * counter. The clip last sent is remembered, so only changes reach the page. Draw also advances
 * the frame counter that dates the pictures, and trim goes by those dates.
 */
#include "platform/web/WebCanvas.h"

#include <emscripten.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_STATIC
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "platform/LivePictures.h"
#include "platform/Resources.h"
#include "util/Log.h"
#include "util/Utf8.h"

// The page's side lives in lumi.js (LumiCanvas); these are its entry points.
EM_JS(void, lumi_canvas_begin, (int w, int h, float r, float g, float b), { LumiCanvas.begin(w, h, r, g, b); });
EM_JS(void, lumi_canvas_image, (int id, const uint8_t* rgba, int w, int h), { LumiCanvas.image(id, rgba, w, h); });
EM_JS(void, lumi_canvas_draw, (int id, float a, float b, float c, float d, float e, float f, float r, float g, float bl, float alpha),
      { LumiCanvas.draw(id, a, b, c, d, e, f, r, g, bl, alpha); });
EM_JS(void, lumi_canvas_fill, (float a, float b, float c, float d, float e, float f, float r, float g, float bl, float alpha),
      { LumiCanvas.fill(a, b, c, d, e, f, r, g, bl, alpha); });
EM_JS(void, lumi_canvas_glyph, (int codePoint, int px, int bold, int own, float a, float b, float c, float d, float e, float f, float r, float g, float bl, float alpha),
      { LumiCanvas.glyph(codePoint, px, bold, own, a, b, c, d, e, f, r, g, bl, alpha); });
EM_JS(void, lumi_canvas_clip, (int bounded, int x0, int y0, int x1, int y1), { LumiCanvas.clip(bounded, x0, y0, x1, y1); });
EM_JS(void, lumi_canvas_end, (), { LumiCanvas.end(); });
EM_JS(void, lumi_canvas_forget, (int id), { LumiCanvas.forget(id); });

namespace lumi::web {
namespace {

bool near(float a, float b) { return std::fabs(a - b) < 0.01f; }

// The transform that takes the unit square (x right, y down) onto the
// corners: bottom left, bottom right, top right, top left of the picture.
struct Affine {
  // A point (x, y) of the square lands at (a*x + c*y + e, b*x + d*y + f).
  float a, b, c, d, e, f;
};
Affine onto(const Vec2 corners[4]) {
  // The top left corner is the origin. With corners (10,50), (30,50), (30,10), (10,10) x is (20,0)
  // and y is (0,40), giving {20, 0, 0, 40, 10, 10}.
  const Vec2 x = corners[2] - corners[3], y = corners[0] - corners[3];
  return {x.x, x.y, y.x, y.y, corners[3].x, corners[3].y};
}

}  // namespace

int WebCanvas::image(const std::string& picture) {
  if (auto it = images_.find(picture); it != images_.end()) {
    it->second.drawn = frame_;
    return it->second.id;
  }
  Picture p;
  p.drawn = frame_;
  if (auto bytes = Resources::LoadBytes(picture)) {
    int w = 0, h = 0, channels = 0;
    // The last argument forces four channels whatever the file holds, which the byte count below
    // relies on: 512 by 512 pixels take 1048576 bytes, so PICTURE_BYTES has room for 24 such
    // pictures.
    stbi_uc* rgba = stbi_load_from_memory(bytes->data(), static_cast<int>(bytes->size()), &w, &h, &channels, 4);
    if (rgba != nullptr) {
      p.id = nextId_++;
      p.bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
      pictureBytes_ += p.bytes;
      // The pixels are freed right after this call, so the page must not keep the pointer.
      lumi_canvas_image(p.id, rgba, w, h);
      stbi_image_free(rgba);
    } else {
      logging::warning("the picture \"" + picture + "\" cannot be decoded: " + stbi_failure_reason());
    }
  } else {
    logging::warning("no picture \"" + picture + "\"");
  }
  // Failures are stored too, with id 0, so a missing or broken file is read and warned about once,
  // not in every frame.
  images_.emplace(picture, p);
  return p.id;
}

void WebCanvas::trim() {
  if (pictureBytes_ <= PICTURE_BYTES) return;
  std::vector<std::pair<uint64_t, std::string>> old;
  for (const auto& [name, p] : images_) {
    // Entries with id 0 hold no pixels and stay. At frame 400 a picture drawn in frame 219 may go
    // (181 frames), one drawn in 220 may not.
    if (p.id != 0 && frame_ - p.drawn > KEPT_FRAMES) old.emplace_back(p.drawn, name);
  }
  // Pairs sort by frame first, so the picture unused for longest goes first.
  std::sort(old.begin(), old.end());
  for (const auto& [drawn, name] : old) {
    if (pictureBytes_ <= PICTURE_BYTES) break;
    auto it = images_.find(name);
    pictureBytes_ -= it->second.bytes;
    lumi_canvas_forget(it->second.id);
    images_.erase(it);
  }
}

int WebCanvas::live(const std::string& name) {
  const auto picture = LivePictures::Get(name);
  if (!picture || picture->width <= 0) return 0;
  Live& l = live_[name];
  // The number is kept for good and only the pixels behind it are replaced. Live pictures are not
  // counted in pictureBytes_, and trim does not touch them.
  if (l.id == 0) l.id = nextId_++;
  if (l.version != picture->version) {
    lumi_canvas_image(l.id, picture->rgba.data(), picture->width, picture->height);
    l.version = picture->version;
  }
  return l.id;
}

void WebCanvas::applyClip(const ClipRect& clip) {
  if (clip == clip_) return;
  clip_ = clip;
  lumi_canvas_clip(clip.bounded() ? 1 : 0, clip.x0, clip.y0, clip.x1, clip.y1);
}

int WebCanvas::drawLabel(const DrawItem& item) {
  const TextLabel& label = *item.label;
  if (label.text.empty()) return 0;
  const Vec3 o = item.toScreen.transformPoint({0, 0, 0});
  const Vec3 up = item.toScreen.transformPoint({0, 1, 0});
  const Vec3 right = item.toScreen.transformPoint({1, 0, 0});
  // The length on screen of one unit of the label's up axis, in pixels.
  const float scale = std::hypot(up.x - o.x, up.y - o.y);
  const TextLabel::Layout layout = label.ComputeLayout();
  const int pixelSize = static_cast<int>(std::lround(layout.fontSize * scale));
  if (pixelSize < 3 || scale <= 0) return 0;
  // Glyph space: pixels, x along the label's right, y down its up axis.
  const float k = layout.fontSize / static_cast<float>(pixelSize);
  // Rounding to whole pixels is made good here: font size 0.5 at scale 49 is 24.5, so glyphs are
  // asked for at 25 pixels, and k = 0.02 shrinks them by 49 * 0.02 = 0.98.
  const float a = (right.x - o.x) * k, b = (right.y - o.y) * k;
  const float c = -(up.x - o.x) * k, d = -(up.y - o.y) * k;
  const Vec2 centre = item.RectCenter();
  const Color& col = label.color;
  int drawn = 0;
  for (const auto& ch : layout.chars) {
    if (ch.codePoint == ' ' || ch.codePoint == '\n' || ch.codePoint == '\t') continue;
    const Vec3 at = item.toScreen.transformPoint({centre.x + ch.origin.x, centre.y + ch.origin.y, 0});
    const bool own = text_.Covers(ch.codePoint, label.bold);
    // Other fonts' glyphs (emoji) are squeezed into the advance the layout gave them.
    float sx = 1;
    if (!own) sx = std::min(1.0f, ch.advance / (layout.fontSize * WebTextMeasurer::OTHER_ADVANCE));
    lumi_canvas_glyph(static_cast<int>(ch.codePoint), pixelSize, label.bold ? 1 : 0, own ? 1 : 0, a * sx, b * sx, c, d, at.x, at.y,
                      col.r, col.g, col.b, col.a * item.opacity);
    ++drawn;
  }
  return drawn;
}

WebCanvas::Stats WebCanvas::Draw(const ScreenView& view) {
  Stats stats;
  const Color bg = view.camera() != nullptr ? view.camera()->background : Color{0.05f, 0.08f, 0.07f, 1};
  lumi_canvas_begin(view.width(), view.height(), bg.r, bg.g, bg.b);
  // Each frame starts from the unbounded clip, so the first bounded item sends its own even if the
  // last frame used the same one.
  clip_ = ClipRect{};
  for (const DrawItem& item : DrawList::Build(view)) {
    if (item.opacity <= 0.002f || item.kind == DrawItem::Kind::Area) continue;
    applyClip(item.clip);
    if (item.kind == DrawItem::Kind::Sprite) {
      const Sprite& s = *item.sprite;
      Vec2 corners[4];
      item.ScreenCorners(corners);
      const Affine t = onto(corners);
      if (near(t.a * t.d - t.b * t.c, 0)) continue;  // edge on
      const Color& col = s.color;
      const float alpha = col.a * item.opacity;
      if (!s.pictureName.empty()) {
        // A live picture with no pixels yet gives 0 and draws nothing, while a file that gives 0
        // gets the placeholder.
        const int id = LivePictures::IsLive(s.pictureName) ? live(s.pictureName) : image(s.pictureName);
        if (id != 0) {
          lumi_canvas_draw(id, t.a, t.b, t.c, t.d, t.e, t.f, col.r, col.g, col.b, alpha);
        } else if (!LivePictures::IsLive(s.pictureName)) {
          // A missing picture shows as a plain grey placeholder.
          lumi_canvas_fill(t.a, t.b, t.c, t.d, t.e, t.f, 0.5f, 0.5f, 0.5f, alpha);
        }
      } else if (s.drawBlank) {
        lumi_canvas_fill(t.a, t.b, t.c, t.d, t.e, t.f, col.r, col.g, col.b, alpha);
      }
      ++stats.sprites;
    } else if (item.kind == DrawItem::Kind::Label) {
      stats.glyphs += drawLabel(item);
      ++stats.labels;
    }
  }
  // Lifts whatever clip the last item left before the frame is closed.
  applyClip(ClipRect{});
  lumi_canvas_end();
  // Once a second or so is enough: the bound is loose, a decode is not free.
  if (++frame_ % 30 == 0) trim();
  return stats;
}

}  // namespace lumi::web
