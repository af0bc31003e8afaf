#pragma once
// Our own drawing for when there is no graphics card: pictures prepared at
// their on-screen size and turn, blended into a frame in memory with
// premultiplied alpha, then handed to SDL as one picture. SDL's software
// renderer scales, turns and modulates per pixel on every frame, several
// times slower than a straight blend of a prepared copy.
#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"

namespace lumi::app {

// Premultiplied ARGB pixels, row by row.
struct Image {
  int width = 0, height = 0;
  bool opaque = false;
  std::vector<uint32_t> pixels;
  size_t bytes() const { return pixels.size() * 4; }
};

// Premultiplied ARGB from straight RGBA; the colour multiplies (tint and opacity).
uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a, const SDL_Color& tint);

// The picture (RGBA32, straight alpha) resampled to w by h pixels, turned by
// angle radians clockwise on the screen, optionally mirrored, tinted; the
// result is the turned rectangle's bounding box.
Image Resample(const SDL_Surface* source, int w, int h, float angle, bool mirror, const SDL_Color& tint);

class Framebuffer {
 public:
  void Resize(int width, int height);
  int width() const { return w_; }
  int height() const { return h_; }
  uint32_t* data() { return px_.data(); }
  const uint32_t* data() const { return px_.data(); }
  uint32_t at(int x, int y) const { return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)]; }

  // Fills the whole frame, whatever the clip.
  void Clear(uint32_t argb);
  // Every blend below stays inside [x0, x1) by [y0, y1) (within the frame)
  // until the clip is reset; Resize resets it.
  void SetClip(int x0, int y0, int x1, int y1);
  void ResetClip() { SetClip(0, 0, w_, h_); }
  // Blends an image with its top left corner at (x, y).
  void Blend(const Image& image, int x, int y);
  // Blends an image shrunk (or stretched) to w by h, nearest pixel: for
  // pictures changing size every frame.
  void BlendScaled(const Image& image, int x, int y, int w, int h);
  // Blends a plain colour over [x0, x1) by [y0, y1): the interface's boxes
  // and dimmers, whose opacity may change every frame.
  void FillBlended(int x0, int y0, int x1, int y1, const SDL_Color& colour);
  // Blends a white (or coloured, when keepColour) mask tinted by a colour.
  void BlendTinted(const Image& mask, int x, int y, const SDL_Color& colour, bool keepColour);
  // Maps a picture onto any parallelogram (corners: bottom left, bottom
  // right, top right, top left of the picture), sampling bilinearly.
  void DrawAffine(const SDL_Surface* source, const Vec2 corners[4], const SDL_Color& tint);

 private:
  int w_ = 0, h_ = 0;
  // The clip, always within the frame.
  int cx0_ = 0, cy0_ = 0, cx1_ = 0, cy1_ = 0;
  std::vector<uint32_t> px_;
};

}  // namespace lumi::app
