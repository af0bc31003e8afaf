#include "app/Compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "util/Cores.h"

// Copies for AVX2 and for the rest, picked by the loader. ThreadSanitizer
// instruments the picking function, which runs before it is set up, so its
// builds take the plain copy.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define LUMI_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LUMI_AVX2_CLONES
#endif

namespace lumi::app {
namespace {

// src over dst, both premultiplied; two channels at a time.
inline uint32_t over(uint32_t s, uint32_t d) {
  const uint32_t ia = 255 - (s >> 24);
  uint32_t rb = (d & 0x00FF00FFu) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((d >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return s + (rb | ag);
}

// Scales a premultiplied pixel by k / 255.
inline uint32_t scale(uint32_t p, uint32_t k) {
  uint32_t rb = (p & 0x00FF00FFu) * k + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((p >> 8) & 0x00FF00FFu) * k + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

struct Premultiplied {
  float r = 0, g = 0, b = 0, a = 0;
};

// Bilinear, premultiplied, 0..255 per channel; outside is transparent, which
// anti-aliases the edges of turned pictures.
Premultiplied sample(const SDL_Surface* s, float u, float v) {
  u -= 0.5f;
  v -= 0.5f;
  const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
  const float fx = u - static_cast<float>(x0), fy = v - static_cast<float>(y0);
  Premultiplied out;
  const auto* bytes = static_cast<const uint8_t*>(s->pixels);
  for (int j = 0; j < 2; ++j) {
    const int y = y0 + j;
    if (y < 0 || y >= s->h) continue;
    for (int i = 0; i < 2; ++i) {
      const int x = x0 + i;
      if (x < 0 || x >= s->w) continue;
      const float w = (i != 0 ? fx : 1 - fx) * (j != 0 ? fy : 1 - fy);
      const uint8_t* p = bytes + y * s->pitch + x * 4;
      const float a = static_cast<float>(p[3]) * w / 255.0f;
      out.r += static_cast<float>(p[0]) * a;
      out.g += static_cast<float>(p[1]) * a;
      out.b += static_cast<float>(p[2]) * a;
      out.a += a * 255.0f;
    }
  }
  return out;
}

uint32_t pack(const Premultiplied& p, const SDL_Color& tint) {
  const float ka = static_cast<float>(tint.a) / 255.0f;
  const auto c = [&](float v, uint8_t t) {
    return static_cast<uint32_t>(std::clamp(v * ka * static_cast<float>(t) / 255.0f, 0.0f, 255.0f) + 0.5f);
  };
  const uint32_t a = static_cast<uint32_t>(std::clamp(p.a * ka, 0.0f, 255.0f) + 0.5f);
  return (a << 24) | (std::min(c(p.r, tint.r), a) << 16) | (std::min(c(p.g, tint.g), a) << 8) | std::min(c(p.b, tint.b), a);
}

}  // namespace

uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a, const SDL_Color& tint) {
  Premultiplied p{static_cast<float>(r) * a / 255.0f, static_cast<float>(g) * a / 255.0f, static_cast<float>(b) * a / 255.0f,
                  static_cast<float>(a)};
  return pack(p, tint);
}

namespace {

// The bilinear taps of one axis of an upright copy, merged per source pixel:
// for output position o, the source pixels and weights that make it up.
struct AxisTaps {
  std::vector<int> start;  // per output position, into index and weight
  std::vector<int> index;
  std::vector<float> weight;
};

AxisTaps axisTaps(int outSize, int srcSize, int taps, bool mirror) {
  AxisTaps t;
  t.start.reserve(static_cast<size_t>(outSize) + 1);
  const float size = static_cast<float>(outSize), src = static_cast<float>(srcSize);
  for (int o = 0; o < outSize; ++o) {
    t.start.push_back(static_cast<int>(t.index.size()));
    for (int i = 0; i < taps; ++i) {
      const float d = static_cast<float>(o) + (static_cast<float>(i) + 0.5f) / static_cast<float>(taps) - size / 2;
      float u = d / size + 0.5f;
      if (mirror) u = 1 - u;
      const float su = std::clamp(u * src, 0.5f, src - 0.5f) - 0.5f;
      const int x0 = static_cast<int>(std::floor(su));
      const float fx = su - static_cast<float>(x0);
      for (int k = 0; k < 2; ++k) {
        const int x = x0 + k;
        const float wgt = k != 0 ? fx : 1 - fx;
        if (x < 0 || x >= srcSize || wgt == 0) continue;
        bool merged = false;
        for (size_t e = static_cast<size_t>(t.start.back()); e < t.index.size(); ++e) {
          if (t.index[e] == x) {
            t.weight[e] += wgt;
            merged = true;
            break;
          }
        }
        if (!merged) {
          t.index.push_back(x);
          t.weight.push_back(wgt);
        }
      }
    }
  }
  t.start.push_back(static_cast<int>(t.index.size()));
  return t;
}

// The cores this process may run on, at most four: a table's largest
// copies (the felt) are made on the frame its scene opens.
int copyThreads() {
  static const int threads = std::clamp(UsableCores(), 1, 4);
  return threads;
}

// Runs part(begin, end) over [0, count) in a few slices at once when the
// work is large enough to pay for the threads. Slices never share an output,
// so the result is the same however it is split.
template <class Part>
void inSlices(int count, int64_t work, const Part& part) {
  const int slices = work >= (int64_t{1} << 18) ? std::min(copyThreads(), count) : 1;
  if (slices <= 1) {
    part(0, count, 0);
    return;
  }
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<size_t>(slices - 1));
  for (int i = 1; i < slices; ++i)
    helpers.emplace_back([&part, i, count, slices] { part(count * i / slices, count * (i + 1) / slices, i); });
  part(0, count / slices, 0);
  for (std::thread& t : helpers) t.join();
}

// A premultiplied pixel with no initialiser, for buffers written whole.
struct Raw {
  float r, g, b, a;
};

// One source row, premultiplied and filtered across into w pixels.
LUMI_AVX2_CLONES
void filterAcross(const SDL_Surface* src, int y, const AxisTaps& xs, int w, Raw* line, Raw* dst) {
  const uint8_t* row = static_cast<const uint8_t*>(src->pixels) + y * src->pitch;
  for (int x = 0; x < src->w; ++x) {
    const uint8_t* p = row + x * 4;
    const float a = static_cast<float>(p[3]) * (1.0f / 255.0f);
    line[x] = {static_cast<float>(p[0]) * a, static_cast<float>(p[1]) * a, static_cast<float>(p[2]) * a,
               static_cast<float>(p[3])};
  }
  for (int px = 0; px < w; ++px) {
    Raw acc{0, 0, 0, 0};
    for (int e = xs.start[static_cast<size_t>(px)]; e < xs.start[static_cast<size_t>(px) + 1]; ++e) {
      const Raw& q = line[xs.index[static_cast<size_t>(e)]];
      const float k = xs.weight[static_cast<size_t>(e)];
      acc.r += q.r * k;
      acc.g += q.g * k;
      acc.b += q.b * k;
      acc.a += q.a * k;
    }
    dst[px] = acc;
  }
}

// The filtered rows summed down into one output row and packed with pack()'s
// arithmetic, the mean and the tint folded into one factor per channel.
// True when some pixel is not fully opaque.
LUMI_AVX2_CLONES
bool filterDown(const Raw* const* rows, const float* weights, int count, int w, int taps, const SDL_Color& tint, Raw* sum,
                uint32_t* dst) {
  std::fill(sum, sum + w, Raw{0, 0, 0, 0});
  for (int e = 0; e < count; ++e) {
    const Raw* __restrict r = rows[e];
    const float k = weights[e];
    for (int px = 0; px < w; ++px) {
      sum[px].r += r[px].r * k;
      sum[px].g += r[px].g * k;
      sum[px].b += r[px].b * k;
      sum[px].a += r[px].a * k;
    }
  }
  const float ka = static_cast<float>(tint.a) / 255.0f / static_cast<float>(taps);
  const float fr = ka * static_cast<float>(tint.r) / 255.0f, fg = ka * static_cast<float>(tint.g) / 255.0f,
              fb = ka * static_cast<float>(tint.b) / 255.0f;
  const auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
  bool translucent = false;
  for (int px = 0; px < w; ++px) {
    const Raw& acc = sum[px];
    const uint32_t a = channel(acc.a * ka);
    translucent |= a != 255;
    dst[px] = (a << 24) | (std::min(channel(acc.r * fr), a) << 16) | (std::min(channel(acc.g * fg), a) << 8) |
              std::min(channel(acc.b * fb), a);
  }
  return translucent;
}

// An upright copy: the same filter as the general path, applied one axis at
// a time (a row of the picture across, then the rows down), which needs a
// few operations per pixel instead of the general path's per-tap geometry.
// Output rows are made in order, each from a few source rows that are
// filtered across once and kept in a small window while later rows use them.
Image resampleUpright(const SDL_Surface* src, int w, int h, bool mirror, int tapsX, int tapsY, const SDL_Color& tint) {
  Image out;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  const AxisTaps xs = axisTaps(w, src->w, tapsX, mirror);
  const AxisTaps ys = axisTaps(h, src->h, tapsY, false);
  // An output row's source rows lie in a span; every row held that is still
  // wanted lies in the current span, so one slot more than the widest span
  // always leaves a free one.
  int mostRows = 0, widest = 0;
  for (int py = 0; py < h; ++py) {
    const int first = ys.start[static_cast<size_t>(py)], last = ys.start[static_cast<size_t>(py) + 1] - 1;
    mostRows = std::max(mostRows, last - first + 1);
    if (last >= first) widest = std::max(widest, ys.index[static_cast<size_t>(last)] - ys.index[static_cast<size_t>(first)] + 1);
  }
  const int slots = widest + 1;
  const int64_t work = static_cast<int64_t>(w) * h * tapsX * tapsY;
  bool translucent[4] = {};
  inSlices(h, work, [&](int begin, int end, int slice) {
    std::unique_ptr<Raw[]> line(new Raw[static_cast<size_t>(src->w)]);
    std::unique_ptr<Raw[]> window(new Raw[static_cast<size_t>(slots + 1) * static_cast<size_t>(w)]);
    Raw* const sum = window.get() + static_cast<size_t>(slots) * static_cast<size_t>(w);
    std::vector<int> held(static_cast<size_t>(slots), -1);  // the source row in each slot
    std::vector<const Raw*> rows(static_cast<size_t>(mostRows));
    for (int py = begin; py < end; ++py) {
      const int first = ys.start[static_cast<size_t>(py)], count = ys.start[static_cast<size_t>(py) + 1] - first;
      // Source rows only grow from one output row to the next: a slot whose
      // row is below this row's first is free.
      const int lowest = count > 0 ? ys.index[static_cast<size_t>(first)] : 0;
      for (int e = 0; e < count; ++e) {
        const int y = ys.index[static_cast<size_t>(first + e)];
        int slot = static_cast<int>(std::find(held.begin(), held.end(), y) - held.begin());
        if (slot == slots) {
          slot = static_cast<int>(std::find_if(held.begin(), held.end(), [&](int r) { return r < lowest; }) - held.begin());
          held[static_cast<size_t>(slot)] = y;
          filterAcross(src, y, xs, w, line.get(), window.get() + static_cast<size_t>(slot) * static_cast<size_t>(w));
        }
        rows[static_cast<size_t>(e)] = window.get() + static_cast<size_t>(slot) * static_cast<size_t>(w);
      }
      translucent[slice] |= filterDown(rows.data(), &ys.weight[static_cast<size_t>(first)], count, w, tapsX * tapsY, tint, sum,
                                       out.pixels.data() + static_cast<size_t>(py) * static_cast<size_t>(w));
    }
  });
  out.opaque = !(translucent[0] || translucent[1] || translucent[2] || translucent[3]);
  return out;
}

}  // namespace

Image Resample(const SDL_Surface* src, int w, int h, float angle, bool mirror, const SDL_Color& tint) {
  Image out;
  const float c = std::cos(angle), s = std::sin(angle);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const bool turned = std::fabs(s) > 1e-4f || c < 0;
  int bw = w, bh = h;
  if (turned) {
    bw = static_cast<int>(std::ceil(std::fabs(fw * c) + std::fabs(fh * s))) + 2;
    bh = static_cast<int>(std::ceil(std::fabs(fw * s) + std::fabs(fh * c))) + 2;
  }
  const float kx = static_cast<float>(src->w) / fw, ky = static_cast<float>(src->h) / fh;
  // Filter taps along each axis of the picture, as many as it shrinks by
  // (a card seen edge on shrinks in height only). Turned copies use the larger.
  int tapsX = std::clamp(static_cast<int>(std::ceil(kx)), 1, 6), tapsY = std::clamp(static_cast<int>(std::ceil(ky)), 1, 6);
  if (turned) tapsX = tapsY = std::max(tapsX, tapsY);
  if (!turned) return resampleUpright(src, w, h, mirror, tapsX, tapsY, tint);
  out.width = bw;
  out.height = bh;
  out.pixels.assign(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
  const float n = static_cast<float>(tapsX * tapsY);
  bool opaque = true;
  for (int py = 0; py < bh; ++py) {
    for (int px = 0; px < bw; ++px) {
      Premultiplied acc;
      for (int j = 0; j < tapsY; ++j) {
        for (int i = 0; i < tapsX; ++i) {
          const float dx = static_cast<float>(px) + (static_cast<float>(i) + 0.5f) / static_cast<float>(tapsX) - static_cast<float>(bw) / 2;
          const float dy = static_cast<float>(py) + (static_cast<float>(j) + 0.5f) / static_cast<float>(tapsY) - static_cast<float>(bh) / 2;
          // Back into the picture's own axes (screen y grows downwards).
          float u = (c * dx + s * dy) / fw + 0.5f;
          const float v = (-s * dx + c * dy) / fh + 0.5f;
          if (mirror) u = 1 - u;
          // Colour from inside the picture; a turned copy's edge fades over
          // one screen pixel, however large the picture's own pixels are.
          const float su = std::clamp(u * static_cast<float>(src->w), 0.5f, static_cast<float>(src->w) - 0.5f);
          const float sv = std::clamp(v * static_cast<float>(src->h), 0.5f, static_cast<float>(src->h) - 0.5f);
          Premultiplied p = sample(src, su, sv);
          if (turned) {
            const float edge = std::clamp(std::min(std::min(u, 1 - u) * fw, std::min(v, 1 - v) * fh) + 0.5f, 0.0f, 1.0f);
            p = {p.r * edge, p.g * edge, p.b * edge, p.a * edge};
          }
          acc.r += p.r;
          acc.g += p.g;
          acc.b += p.b;
          acc.a += p.a;
        }
      }
      acc = {acc.r / n, acc.g / n, acc.b / n, acc.a / n};
      const uint32_t packed = pack(acc, tint);
      if ((packed >> 24) != 255) opaque = false;
      out.pixels[static_cast<size_t>(py) * static_cast<size_t>(bw) + static_cast<size_t>(px)] = packed;
    }
  }
  out.opaque = opaque;
  return out;
}

void Framebuffer::Resize(int width, int height) {
  if (width == w_ && height == h_) return;
  w_ = std::max(width, 1);
  h_ = std::max(height, 1);
  px_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0xFF000000u);
  ResetClip();
}

void Framebuffer::SetClip(int x0, int y0, int x1, int y1) {
  cx0_ = std::clamp(x0, 0, w_);
  cy0_ = std::clamp(y0, 0, h_);
  cx1_ = std::clamp(x1, cx0_, w_);
  cy1_ = std::clamp(y1, cy0_, h_);
}

void Framebuffer::Clear(uint32_t argb) { std::fill(px_.begin(), px_.end(), argb | 0xFF000000u); }

// Wider vectors where the processor has them, chosen when the program loads.
LUMI_AVX2_CLONES
void Framebuffer::Blend(const Image& image, int x, int y) {
  const int x0 = std::max(x, cx0_), x1 = std::min(x + image.width, cx1_);
  const int y0 = std::max(y, cy0_), y1 = std::min(y + image.height, cy1_);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t n = static_cast<size_t>(x1 - x0);
  for (int row = y0; row < y1; ++row) {
    const uint32_t* __restrict s =
        image.pixels.data() + static_cast<size_t>(row - y) * static_cast<size_t>(image.width) + static_cast<size_t>(x0 - x);
    uint32_t* __restrict d = px_.data() + static_cast<size_t>(row) * static_cast<size_t>(w_) + static_cast<size_t>(x0);
    if (image.opaque) {
      std::memcpy(d, s, n * 4);
    } else {
      for (size_t i = 0; i < n; ++i) d[i] = over(s[i], d[i]);
    }
  }
}

void Framebuffer::BlendScaled(const Image& image, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0 || image.width <= 0 || image.height <= 0) return;
  const int x0 = std::max(x, cx0_), x1 = std::min(x + w, cx1_);
  const int y0 = std::max(y, cy0_), y1 = std::min(y + h, cy1_);
  if (x0 >= x1 || y0 >= y1) return;
  std::vector<int> columns(static_cast<size_t>(x1 - x0));
  for (int i = x0; i < x1; ++i) {
    columns[static_cast<size_t>(i - x0)] = std::min(image.width - 1, static_cast<int>((static_cast<int64_t>(i - x) * 2 + 1) * image.width / (2 * w)));
  }
  for (int row = y0; row < y1; ++row) {
    const int sy = std::min(image.height - 1, static_cast<int>((static_cast<int64_t>(row - y) * 2 + 1) * image.height / (2 * h)));
    const uint32_t* s = image.pixels.data() + static_cast<size_t>(sy) * static_cast<size_t>(image.width);
    uint32_t* d = px_.data() + static_cast<size_t>(row) * static_cast<size_t>(w_) + static_cast<size_t>(x0);
    for (int i = 0; i < x1 - x0; ++i) d[i] = over(s[columns[static_cast<size_t>(i)]], d[i]);
  }
}

void Framebuffer::BlendTinted(const Image& mask, int x, int y, const SDL_Color& colour, bool keepColour) {
  const int x0 = std::max(x, cx0_), x1 = std::min(x + mask.width, cx1_);
  const int y0 = std::max(y, cy0_), y1 = std::min(y + mask.height, cy1_);
  if (x0 >= x1 || y0 >= y1) return;
  const uint32_t a = colour.a;
  // The colour at full coverage, premultiplied by its opacity.
  const uint32_t tint = premultiply(colour.r, colour.g, colour.b, colour.a, SDL_Color{255, 255, 255, 255});
  for (int row = y0; row < y1; ++row) {
    const uint32_t* s = mask.pixels.data() + static_cast<size_t>(row - y) * static_cast<size_t>(mask.width) + static_cast<size_t>(x0 - x);
    uint32_t* d = px_.data() + static_cast<size_t>(row) * static_cast<size_t>(w_) + static_cast<size_t>(x0);
    for (int i = 0; i < x1 - x0; ++i) {
      const uint32_t coverage = s[i] >> 24;
      if (coverage == 0) continue;
      const uint32_t src = keepColour ? scale(s[i], a) : scale(tint, coverage);
      d[i] = over(src, d[i]);
    }
  }
}

LUMI_AVX2_CLONES
void Framebuffer::FillBlended(int x0, int y0, int x1, int y1, const SDL_Color& colour) {
  x0 = std::max(x0, cx0_), x1 = std::min(x1, cx1_);
  y0 = std::max(y0, cy0_), y1 = std::min(y1, cy1_);
  if (x0 >= x1 || y0 >= y1 || colour.a == 0) return;
  const uint32_t src = premultiply(colour.r, colour.g, colour.b, colour.a, SDL_Color{255, 255, 255, 255});
  for (int row = y0; row < y1; ++row) {
    uint32_t* d = px_.data() + static_cast<size_t>(row) * static_cast<size_t>(w_) + static_cast<size_t>(x0);
    if (colour.a == 255) {
      std::fill(d, d + (x1 - x0), src);
      continue;
    }
    for (int i = 0; i < x1 - x0; ++i) d[i] = over(src, d[i]);
  }
}

void Framebuffer::DrawAffine(const SDL_Surface* src, const Vec2 c[4], const SDL_Color& tint) {
  // Picture coordinates (u right, v down from the top left) from the screen
  // point: p = c3 + u * (c2 - c3) + v * (c0 - c3).
  const Vec2 eu = c[2] - c[3], ev = c[0] - c[3];
  const float det = eu.x * ev.y - eu.y * ev.x;
  if (std::fabs(det) < 1e-3f) return;
  const float lu = std::hypot(eu.x, eu.y), lv = std::hypot(ev.x, ev.y);
  const float minX = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), maxX = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  const float minY = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), maxY = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  const int x0 = std::max(cx0_, static_cast<int>(std::floor(minX))), x1 = std::min(cx1_, static_cast<int>(std::ceil(maxX)));
  const int y0 = std::max(cy0_, static_cast<int>(std::floor(minY))), y1 = std::min(cy1_, static_cast<int>(std::ceil(maxY)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float px = static_cast<float>(x) + 0.5f - c[3].x, py = static_cast<float>(y) + 0.5f - c[3].y;
      const float u = (px * ev.y - py * ev.x) / det, v = (eu.x * py - eu.y * px) / det;
      const float edge = std::clamp(std::min(std::min(u, 1 - u) * lu, std::min(v, 1 - v) * lv) + 0.5f, 0.0f, 1.0f);
      if (edge <= 0) continue;
      Premultiplied p = sample(src, std::clamp(u * static_cast<float>(src->w), 0.5f, static_cast<float>(src->w) - 0.5f),
                               std::clamp(v * static_cast<float>(src->h), 0.5f, static_cast<float>(src->h) - 0.5f));
      p = {p.r * edge, p.g * edge, p.b * edge, p.a * edge};
      if (p.a <= 0) continue;
      uint32_t& d = px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
      d = over(pack(p, tint), d);
    }
  }
}

}  // namespace lumi::app
