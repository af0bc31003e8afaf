#pragma once
// A small RGBA painter for the generated pictures: anti-aliased shapes from
// signed distances, gradients, soft shadows, and text or emoji rendered by
// SDL2_ttf and composited with filtering.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _TTF_Font;

namespace lumi::art {

struct RGBA {
  float r = 0, g = 0, b = 0, a = 1;
};
RGBA hex(uint32_t rgb, float alpha = 1);
RGBA mix(RGBA a, RGBA b, float t);
RGBA shade(RGBA c, float factor);  // < 1 darker, > 1 lighter

class Raster {
 public:
  Raster(int width, int height);
  int width() const { return w_; }
  int height() const { return h_; }
  RGBA& at(int x, int y) { return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)]; }
  const RGBA& at(int x, int y) const { return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)]; }

  // Source-over blend of one colour at a coverage.
  void blend(int x, int y, RGBA c, float coverage);
  // Fills where distance(x, y) < 0 (pixel units, pixel centres), anti-aliased
  // over one pixel; the colour may vary over the picture.
  void fill(const std::function<float(float, float)>& distance, const std::function<RGBA(float, float)>& colour);
  void fill(const std::function<float(float, float)>& distance, RGBA colour);
  // A blurred dark copy of a shape (for shadows): coverage falls off over
  // `soft` pixels outside the shape.
  void softFill(const std::function<float(float, float)>& distance, RGBA colour, float soft);
  // Draws another raster scaled into the box (x, y, w, h), filtered,
  // optionally turned half a turn, tinted by multiplying.
  void draw(const Raster& src, float x, float y, float w, float h, bool halfTurn = false, RGBA tint = {1, 1, 1, 1});

  bool savePng(const std::string& path) const;
  // Opaque pictures only (alpha is dropped): decodes several times faster
  // than the same picture as PNG.
  bool saveJpg(const std::string& path, int quality) const;

 private:
  int w_, h_;
  std::vector<RGBA> px_;
};

// Signed distances (negative inside), in pixels.
float sdRoundRect(float x, float y, float cx, float cy, float halfW, float halfH, float radius);
float sdCircle(float x, float y, float cx, float cy, float r);
float sdRing(float x, float y, float cx, float cy, float r, float halfThickness);
float sdSegment(float x, float y, float ax, float ay, float bx, float by, float halfThickness);
float sdTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy);

// Text through SDL2_ttf. Fonts are opened once per size.
class Fonts {
 public:
  static bool Init(std::string* error);
  static void Quit();
  // Renders UTF-8 text white on transparent, tight to its ink; bold picks
  // DejaVu Sans Bold, emoji the colour emoji font (drawn at its one size).
  static Raster Text(const std::string& utf8, int pointSize, bool bold);
  static Raster Emoji(const std::string& utf8);
};

// Tight box of the visible pixels (alpha above a little).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};
Box inkBox(const Raster& r);
Raster crop(const Raster& r, Box b);

// Draws text centred at (cx, cy) with its ink `height` pixels tall.
void drawText(Raster& dst, const std::string& utf8, float cx, float cy, float height, RGBA colour, bool bold,
              bool halfTurn = false);
// Same, fitted to at most maxWidth.
void drawTextFit(Raster& dst, const std::string& utf8, float cx, float cy, float height, float maxWidth, RGBA colour,
                 bool bold);

}  // namespace lumi::art
