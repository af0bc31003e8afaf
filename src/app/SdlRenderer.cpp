#include "app/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/Resources.h"
#include "util/Log.h"

namespace lumi::app {
namespace {

Uint8 byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color toColour(const Color& c, float opacity) { return {byte(c.r), byte(c.g), byte(c.b), byte(opacity)}; }

bool near(float a, float b) { return std::fabs(a - b) < 0.01f; }

}  // namespace

TextureCache::~TextureCache() {
  for (auto& [name, e] : entries_) {
    if (e.texture != nullptr && !e.placeholder) SDL_DestroyTexture(e.texture);
  }
  if (placeholder_ != nullptr) SDL_DestroyTexture(placeholder_);
}

SDL_Texture* TextureCache::placeholder() {
  if (placeholder_ != nullptr) return placeholder_;
  // Light grey with a darker frame and a cross: plainly not the real picture.
  constexpr int S = 32;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, S, S, 32, SDL_PIXELFORMAT_RGBA32);
  if (s == nullptr) return nullptr;
  for (int y = 0; y < S; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < S; ++x) {
      const bool frame = x < 2 || y < 2 || x >= S - 2 || y >= S - 2;
      const bool cross = std::abs(x - y) <= 1 || std::abs(x + y - (S - 1)) <= 1;
      const Uint8 v = frame || cross ? 120 : 200;
      row[x] = SDL_MapRGBA(s->format, v, v, v, 255);
    }
  }
  placeholder_ = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (placeholder_ != nullptr) SDL_SetTextureBlendMode(placeholder_, SDL_BLENDMODE_BLEND);
  return placeholder_;
}

const TextureCache::Entry& TextureCache::Get(const std::string& picture) {
  auto it = entries_.find(picture);
  if (it != entries_.end()) return it->second;
  Entry e;
  if (auto path = Resources::Find(picture)) {
    if (SDL_Surface* s = IMG_Load(path->string().c_str())) {
      e.texture = SDL_CreateTextureFromSurface(renderer_, s);
      e.width = s->w;
      e.height = s->h;
      SDL_FreeSurface(s);
    }
  }
  if (e.texture == nullptr) {
    if (missing_.insert(picture).second) logging::warning("no picture \"" + picture + "\"; drawing a placeholder");
    e.texture = placeholder();
    e.width = e.height = 32;
    e.placeholder = true;
  } else {
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
  }
  return entries_.emplace(picture, e).first->second;
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::shared_ptr<FontLibrary> fonts)
    : renderer_(renderer), fonts_(fonts), textures_(renderer), glyphs_(renderer, fonts) {}

// corners: bottom left, bottom right, top right, top left of the picture.
void SdlRenderer::drawQuad(SDL_Texture* texture, const Vec2 c[4], SDL_Color colour, bool whole, const SDL_FRect* uv) {
  if (colour.a == 0) return;
  // An upright rectangle: a plain copy, mirrored if the transform mirrors it.
  if (whole && near(c[0].y, c[1].y) && near(c[2].y, c[3].y) && near(c[0].x, c[3].x) && near(c[1].x, c[2].x)) {
    const float x0 = std::min(c[0].x, c[1].x), x1 = std::max(c[0].x, c[1].x);
    const float y0 = std::min(c[0].y, c[3].y), y1 = std::max(c[0].y, c[3].y);
    if (x1 - x0 < 0.01f || y1 - y0 < 0.01f) return;
    const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    int flip = SDL_FLIP_NONE;
    if (c[1].x < c[0].x) flip |= SDL_FLIP_HORIZONTAL;
    if (c[3].y > c[0].y) flip |= SDL_FLIP_VERTICAL;
    if (texture == nullptr) {
      SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
      SDL_RenderFillRectF(renderer_, &dst);
      return;
    }
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    return;
  }
  // Anything else (rotated, flipping about y, sheared by a parent): two triangles.
  const float u0 = uv != nullptr ? uv->x : 0, v0 = uv != nullptr ? uv->y : 0;
  const float u1 = uv != nullptr ? uv->x + uv->w : 1, v1 = uv != nullptr ? uv->y + uv->h : 1;
  SDL_Vertex v[4] = {{{c[0].x, c[0].y}, colour, {u0, v1}},
                     {{c[1].x, c[1].y}, colour, {u1, v1}},
                     {{c[2].x, c[2].y}, colour, {u1, v0}},
                     {{c[3].x, c[3].y}, colour, {u0, v0}}};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
}

void SdlRenderer::drawSprite(const DrawItem& item) {
  const Sprite& s = *item.sprite;
  Vec2 corners[4];
  item.ScreenCorners(corners);
  const SDL_Color colour = toColour(s.color, item.opacity);
  if (s.pictureName.empty()) {
    if (s.drawBlank) drawQuad(nullptr, corners, colour);
    return;
  }
  drawQuad(textures_.Get(s.pictureName).texture, corners, colour);
}

int SdlRenderer::drawLabel(const DrawItem& item) {
  const TextLabel& label = *item.label;
  if (label.text.empty() || item.opacity <= 0) return 0;
  // Pixels per local unit along the label's vertical axis picks the glyph size.
  const Vec3 o = item.toScreen.transformPoint({0, 0, 0});
  const Vec3 up = item.toScreen.transformPoint({0, 1, 0});
  const float scale = std::hypot(up.x - o.x, up.y - o.y);
  const int pixelSize = static_cast<int>(std::lround(label.fontSize * scale));
  if (pixelSize < 3) return 0;
  const float unitsPerPixel = label.fontSize / static_cast<float>(pixelSize);
  const TextLabel::Layout layout = label.ComputeLayout();
  const Vec2 centre = item.RectCenter();
  const SDL_Color colour = toColour(label.color, item.opacity);
  const SDL_Color white{255, 255, 255, colour.a};
  int drawn = 0;
  for (const auto& ch : layout.chars) {
    if (ch.codePoint == ' ' || ch.codePoint == '\n' || ch.codePoint == '\t') continue;
    const GlyphCache::Glyph* g = glyphs_.Get(ch.codePoint, pixelSize, label.bold);
    if (g == nullptr) continue;
    // The glyph's box in the label's local units (y up), from its origin on the baseline.
    float k = unitsPerPixel;
    if (g->colour) k = ch.advance / static_cast<float>(g->width);
    const float left = centre.x + ch.origin.x, baseline = centre.y + ch.origin.y;
    const float top = baseline + g->ascent * k;
    const float w = static_cast<float>(g->width) * k, h = static_cast<float>(g->height) * k;
    const Vec3 local[4] = {{left, top - h, 0}, {left + w, top - h, 0}, {left + w, top, 0}, {left, top, 0}};
    Vec2 c[4];
    for (int i = 0; i < 4; ++i) c[i] = item.toScreen.transformPoint(local[i]).xy();
    drawQuad(g->texture, c, g->colour ? white : colour);
    ++drawn;
  }
  return drawn;
}

SdlRenderer::Stats SdlRenderer::Draw(const ScreenView& view) {
  Stats stats;
  const Color bg = view.camera() != nullptr ? view.camera()->background : Color{0.05f, 0.08f, 0.07f, 1};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (const DrawItem& item : DrawList::Build(view)) {
    if (item.opacity <= 0.002f) continue;
    if (item.kind == DrawItem::Kind::Sprite) {
      drawSprite(item);
      ++stats.sprites;
    } else if (item.kind == DrawItem::Kind::Label) {
      stats.glyphs += drawLabel(item);
      ++stats.labels;
    }
  }
  glyphs_.EndFrame();
  return stats;
}

}  // namespace lumi::app
