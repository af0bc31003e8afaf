/*
 * Draws shapes and text into pictures of float RGBA pixels and saves them through SDL_image.
 * Shapes come as distance functions, negative inside, which fill and softFill turn into coverage.
 * Text is rendered white and large by SDL_ttf, cropped to its ink, cached, then scaled and tinted
 * by draw. These paths meet in blend, which clips to the picture and mixes with straight, not
 * premultiplied, alpha. Fonts::Init has to succeed before any text is drawn, because a font that
 * can't be opened gives an empty picture and not an error.
 */
#include "Raster.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace lumi::art {

RGBA hex(uint32_t rgb, float alpha) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

RGBA mix(RGBA a, RGBA b, float t) {
  // Gradients may run past their ends; the clamp then holds the end colour.
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Below 1 the colour is scaled towards black, from 1 on it moves towards white by f - 1. With f =
// 1.25 a channel of 0.6 becomes 0.6 + 0.4 * 0.25 = 0.7. Alpha is left alone.
RGBA shade(RGBA c, float f) {
  if (f < 1) return {c.r * f, c.g * f, c.b * f, c.a};
  const float t = f - 1;
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

// A size of at least 1 by 1 keeps the divisions by width and height elsewhere from dividing by
// zero.
Raster::Raster(int width, int height) : w_(std::max(width, 1)), h_(std::max(height, 1)) {
  px_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), RGBA{0, 0, 0, 0});
}

void Raster::blend(int x, int y, RGBA c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0) return;
  RGBA& d = at(x, y);
  // Colours are weighted by alpha and divided by the new alpha. Half-opaque paint over a
  // half-opaque pixel gives 0.75, with the new colour counting two thirds and the old one third.
  const float outA = a + d.a * (1 - a);
  if (outA <= 0) return;
  d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
  d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
  d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
  d.a = outA;
}

void Raster::fill(const std::function<float(float, float)>& distance, const std::function<RGBA(float, float)>& colour) {
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      const float d = distance(fx, fy);
      // The distance is taken at the pixel's centre, so coverage falls from 1 at half a pixel
      // inside to 0 at half a pixel outside. This smooths the edge over one pixel.
      const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (coverage > 0) blend(x, y, colour(fx, fy), coverage);
    }
  }
}

void Raster::fill(const std::function<float(float, float)>& distance, RGBA colour) {
  fill(distance, [colour](float, float) { return colour; });
}

void Raster::softFill(const std::function<float(float, float)>& distance, RGBA colour, float soft) {
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      const float d = distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      // Coverage is full up to a quarter of soft inside the edge, half at a quarter outside and
      // zero at three quarters outside. For soft = 14 these are -3.5, 3.5 and 10.5 pixels. The
      // next step rounds off both ends of the ramp.
      const float t = std::clamp(1 - (d + soft * 0.25f) / soft, 0.0f, 1.0f);
      const float coverage = t * t * (3 - 2 * t);
      if (coverage > 0) blend(x, y, colour, coverage);
    }
  }
}

namespace {

// Premultiplied bilinear sample at source pixel coordinates.
RGBA samplePremultiplied(const Raster& s, float u, float v) {
  // Pixel centres lie at halves, so u = 2 becomes 1.5 and mixes pixels 1 and 2 equally. Beyond the
  // border the outermost pixel is repeated.
  u -= 0.5f;
  v -= 0.5f;
  const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
  const float fx = u - static_cast<float>(x0), fy = v - static_cast<float>(y0);
  RGBA out{0, 0, 0, 0};
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      const int x = std::clamp(x0 + i, 0, s.width() - 1), y = std::clamp(y0 + j, 0, s.height() - 1);
      const float w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
      const RGBA& p = s.at(x, y);
      // Weighting by alpha keeps the colour stored in transparent pixels from bleeding into the
      // edges.
      out.r += p.r * p.a * w;
      out.g += p.g * p.a * w;
      out.b += p.b * p.a * w;
      out.a += p.a * w;
    }
  }
  return out;
}

}  // namespace

void Raster::draw(const Raster& src, float x, float y, float w, float h, bool halfTurn, RGBA tint) {
  if (w <= 0 || h <= 0) return;
  const float sx = static_cast<float>(src.width()) / w, sy = static_cast<float>(src.height()) / h;
  // Shrinking needs several samples per target pixel, or source pixels would be skipped. A picture
  // drawn at a third of its size takes 3 by 3; the limit of 8 bounds the cost.
  const int taps = std::clamp(static_cast<int>(std::ceil(std::max(sx, sy))), 1, 8);
  const int xa = std::max(0, static_cast<int>(std::floor(x))), xb = std::min(w_, static_cast<int>(std::ceil(x + w)));
  const int ya = std::max(0, static_cast<int>(std::floor(y))), yb = std::min(h_, static_cast<int>(std::ceil(y + h)));
  for (int py = ya; py < yb; ++py) {
    for (int px = xa; px < xb; ++px) {
      RGBA acc{0, 0, 0, 0};
      for (int j = 0; j < taps; ++j) {
        for (int i = 0; i < taps; ++i) {
          const float dx = static_cast<float>(px) + (static_cast<float>(i) + 0.5f) / static_cast<float>(taps) - x;
          const float dy = static_cast<float>(py) + (static_cast<float>(j) + 0.5f) / static_cast<float>(taps) - y;
          // Samples outside the target rectangle add nothing but still count in n below, so a
          // border pixel that is only partly covered comes out fainter.
          if (dx < 0 || dy < 0 || dx > w || dy > h) continue;
          float u = dx * sx, v = dy * sy;
          if (halfTurn) {
            // Mirroring both axes is the same as turning by 180 degrees.
            u = static_cast<float>(src.width()) - u;
            v = static_cast<float>(src.height()) - v;
          }
          const RGBA s = samplePremultiplied(src, u, v);
          acc.r += s.r;
          acc.g += s.g;
          acc.b += s.b;
          acc.a += s.a;
        }
      }
      const float n = static_cast<float>(taps * taps);
      if (acc.a <= 0) continue;
      // Dividing by the summed alpha gives back the plain colour. White glyphs take on exactly the
      // tint's colour, and the averaged alpha is passed on as coverage.
      const RGBA c{acc.r / acc.a * tint.r, acc.g / acc.a * tint.g, acc.b / acc.a * tint.b, 1};
      blend(px, py, c, acc.a / n * tint.a);
    }
  }
}

namespace {

// Declared ahead because the save methods come before its body. The unnamed namespaces of one
// source file are the same namespace, so both declarations mean one function.
SDL_Surface* toSurface(const Raster& r);

}  // namespace

bool Raster::savePng(const std::string& path) const {
  // toSurface hands over ownership, so each caller frees the surface.
  SDL_Surface* surface = toSurface(*this);
  if (surface == nullptr) return false;
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

bool Raster::saveJpg(const std::string& path, int quality) const {
  SDL_Surface* surface = toSurface(*this);
  if (surface == nullptr) return false;
  // JPEG has no alpha channel, so the pixels are converted to three bytes each first.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(surface);
  if (rgb == nullptr) return false;
  const bool ok = IMG_SaveJPG(rgb, path.c_str(), quality) == 0;
  SDL_FreeSurface(rgb);
  return ok;
}

namespace {

SDL_Surface* toSurface(const Raster& r) {
  const int w_ = r.width(), h_ = r.height();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return nullptr;
  auto* bytes = static_cast<uint8_t*>(surface->pixels);
  // Clamping keeps the rounded value within 0 to 255, which the narrowing cast relies on.
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (int y = 0; y < h_; ++y) {
    // Rows are stepped by pitch, since SDL may pad a row beyond four bytes per pixel.
    uint8_t* row = bytes + static_cast<ptrdiff_t>(y) * surface->pitch;
    for (int x = 0; x < w_; ++x) {
      const RGBA& p = r.at(x, y);
      row[x * 4 + 0] = byte(p.r);
      row[x * 4 + 1] = byte(p.g);
      row[x * 4 + 2] = byte(p.b);
      row[x * 4 + 3] = byte(p.a);
    }
  }
  return surface;
}

}  // namespace

float sdRoundRect(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
  // Measures from the smaller rectangle through the corner centres, then takes off the radius. For
  // half sizes 127.5 and 178.5, radius 22 and centre (128, 179), the point (255.5, 179) gives qx =
  // 22, and 22 - 22 = 0 puts it on the edge.
  const float qx = std::fabs(x - cx) - (halfW - radius), qy = std::fabs(y - cy) - (halfH - radius);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float sdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float sdRing(float x, float y, float cx, float cy, float r, float halfThickness) {
  // The line reaches halfThickness to both sides of r, so 2.5 gives a band 5 pixels wide.
  return std::fabs(std::hypot(x - cx, y - cy) - r) - halfThickness;
}

float sdSegment(float x, float y, float ax, float ay, float bx, float by, float halfThickness) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  // t is the nearest place along the segment; holding it to 0..1 gives round ends. The two end
  // points must differ, as the squared length is the divisor.
  const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - dx * t, py - dy * t) - halfThickness;
}

float sdTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  // Distance to the edges, negative inside (either winding).
  const float e[3][4] = {{ax, ay, bx, by}, {bx, by, cx, cy}, {cx, cy, ax, ay}};
  float d = 1e9f;
  int positive = 0;
  for (const auto& s : e) {
    d = std::min(d, sdSegment(x, y, s[0], s[1], s[2], s[3], 0));
    // The sign tells on which side of the edge the point lies. Inside, the signs agree for all
    // three edges, which one way round gives 3 positives and the other way none.
    const float cross = (s[2] - s[0]) * (y - s[1]) - (s[3] - s[1]) * (x - s[0]);
    if (cross > 0) ++positive;
  }
  const bool inside = positive == 0 || positive == 3;
  return inside ? -d : d;
}

namespace {

const char* const FONT_DIR = "/usr/share/fonts/truetype/dejavu/";
const char* const EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
constexpr int EMOJI_SIZE = 109;

std::map<std::pair<int, bool>, TTF_Font*>& fontCache() {
  static std::map<std::pair<int, bool>, TTF_Font*> cache;
  return cache;
}

// Returns a reference to the pointer, so that Init and Quit can assign through the call.
TTF_Font*& emojiFont() {
  static TTF_Font* font = nullptr;
  return font;
}

TTF_Font* font(int size, bool bold) {
  auto& cache = fontCache();
  auto it = cache.find({size, bold});
  if (it != cache.end()) return it->second;
  const std::string path = std::string(FONT_DIR) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  TTF_Font* f = TTF_OpenFont(path.c_str(), size);
  // A failed open is stored as null too, so the same size and weight isn't tried again until Quit
  // clears the cache.
  cache[{size, bold}] = f;
  return f;
}

// Takes over the rendered surface and frees it. On failure the result is a single transparent
// pixel, which callers can scale and draw like any other picture.
Raster fromSurface(SDL_Surface* rendered) {
  if (rendered == nullptr) return Raster(1, 1);
  SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(rendered);
  if (s == nullptr) return Raster(1, 1);
  Raster r(s->w, s->h);
  const auto* bytes = static_cast<const uint8_t*>(s->pixels);
  for (int y = 0; y < s->h; ++y) {
    const uint8_t* row = bytes + static_cast<ptrdiff_t>(y) * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      r.at(x, y) = {row[x * 4] / 255.0f, row[x * 4 + 1] / 255.0f, row[x * 4 + 2] / 255.0f, row[x * 4 + 3] / 255.0f};
    }
  }
  SDL_FreeSurface(s);
  return r;
}

}  // namespace

bool Fonts::Init(std::string* error) {
  if (TTF_Init() != 0) {
    *error = TTF_GetError();
    return false;
  }
  // Opening both weights now reports a missing font at the start; other sizes are opened when
  // first needed.
  if (font(48, false) == nullptr || font(48, true) == nullptr) {
    *error = std::string("cannot open the DejaVu fonts in ") + FONT_DIR + ": " + TTF_GetError();
    return false;
  }
  emojiFont() = TTF_OpenFont(EMOJI_FONT, EMOJI_SIZE);
  if (emojiFont() == nullptr) {
    *error = std::string("cannot open ") + EMOJI_FONT + ": " + TTF_GetError();
    return false;
  }
  return true;
}

void Fonts::Quit() {
  // Fonts must be closed before TTF_Quit. Clearing the caches as well keeps closed pointers from
  // being handed out again.
  for (auto& [key, f] : fontCache()) {
    if (f != nullptr) TTF_CloseFont(f);
  }
  fontCache().clear();
  if (emojiFont() != nullptr) TTF_CloseFont(emojiFont());
  emojiFont() = nullptr;
  TTF_Quit();
}

Raster Fonts::Text(const std::string& utf8, int pointSize, bool bold) {
  TTF_Font* f = font(pointSize, bold);
  if (f == nullptr) return Raster(1, 1);
  return fromSurface(TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255}));
}

Raster Fonts::Emoji(const std::string& utf8) {
  if (emojiFont() == nullptr) return Raster(1, 1);
  return fromSurface(TTF_RenderUTF8_Blended(emojiFont(), utf8.c_str(), SDL_Color{255, 255, 255, 255}));
}

Box inkBox(const Raster& r) {
  // Starts inside out, so the first inked pixel sets all four sides. x1 and y1 lie one past the
  // last inked pixel.
  Box b{r.width(), r.height(), 0, 0};
  for (int y = 0; y < r.height(); ++y) {
    for (int x = 0; x < r.width(); ++x) {
      // Alpha of 5 out of 255 or less does not count as ink.
      if (r.at(x, y).a > 0.02f) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1);
        b.y1 = std::max(b.y1, y + 1);
      }
    }
  }
  // Nothing was inked, so the whole picture is returned instead of an inverted box.
  if (b.x1 <= b.x0) return {0, 0, r.width(), r.height()};
  return b;
}

Raster crop(const Raster& r, Box b) {
  Raster out(b.width(), b.height());
  for (int y = 0; y < b.height(); ++y) {
    // The box has to lie within r, as those from inkBox do.
    for (int x = 0; x < b.width(); ++x) out.at(x, y) = r.at(b.x0 + x, b.y0 + y);
  }
  return out;
}

namespace {

// Glyph pictures are reused many times (every pip of every card).
const Raster& inkOf(const std::string& utf8, int size, bool bold) {
  static std::map<std::tuple<std::string, int, bool>, Raster> cache;
  auto key = std::make_tuple(utf8, size, bold);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Raster full = Fonts::Text(utf8, size, bold);
  // References to std::map elements stay valid when others are added, so the returned picture can
  // be kept while more glyphs are cached.
  return cache.emplace(key, crop(full, inkBox(full))).first->second;
}

}  // namespace

void drawText(Raster& dst, const std::string& utf8, float cx, float cy, float height, RGBA colour, bool bold, bool halfTurn) {
  // Render large, then filter down: crisp edges at any size.
  const int size = std::clamp(static_cast<int>(height * 2.2f), 24, 300);
  const Raster& glyphs = inkOf(utf8, size, bold);
  // height is that of the visible ink, not the font size, so a flat glyph is enlarged until its
  // ink is that tall.
  const float scale = height / static_cast<float>(glyphs.height());
  const float w = static_cast<float>(glyphs.width()) * scale;
  dst.draw(glyphs, cx - w / 2, cy - height / 2, w, height, halfTurn, colour);
}

void drawTextFit(Raster& dst, const std::string& utf8, float cx, float cy, float height, float maxWidth, RGBA colour,
                 bool bold) {
  const int size = std::clamp(static_cast<int>(height * 2.2f), 24, 300);
  const Raster& glyphs = inkOf(utf8, size, bold);
  float scale = height / static_cast<float>(glyphs.height());
  // Too wide a text is shrunk in both directions. Ink of 120 by 80 at height 44 would be 66 wide;
  // a limit of 46 makes it 46 by about 30.7, still centred on cx and cy.
  if (static_cast<float>(glyphs.width()) * scale > maxWidth) scale = maxWidth / static_cast<float>(glyphs.width());
  const float w = static_cast<float>(glyphs.width()) * scale, h = static_cast<float>(glyphs.height()) * scale;
  dst.draw(glyphs, cx - w / 2, cy - h / 2, w, h, false, colour);
}

}  // namespace lumi::art
