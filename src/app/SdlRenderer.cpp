/*
 * Draws a ScreenView either as textured quads through SDL's renderer or, in software mode, by
 * composing pixels in frame_ and handing SDL one finished texture. Draw walks the DrawList in
 * order, sets the clip for each item and passes sprites to drawLive, drawPicture or drawBlank and
 * labels to drawLabel. Composed pictures go from TextureCache, which decodes and owns the pixels,
 * to PreparedPictures, which keeps copies already scaled, turned and tinted. The caches' EndFrame
 * calls must follow the drawing, since they move the frame counters on and may free what was just
 * used.
 */
#include "app/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/LivePictures.h"
#include "platform/Resources.h"
#include "platform/Scenes.h"
#include "util/Log.h"

namespace lumi::app {
namespace {

constexpr float PI = 3.14159265f;

// Clamping comes before the cast, so 1.2 gives 255 and -0.1 gives 0 instead of wrapping; 0.5 gives
// 127.5 and rounds to 128.
Uint8 byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Alpha comes from opacity alone. c.a is not read, so the caller has to pass the full opacity it
// wants drawn.
SDL_Color toColour(const Color& c, float opacity) { return {byte(c.r), byte(c.g), byte(c.b), byte(opacity)}; }

// For screen corners the tolerance is a hundredth of a pixel, which absorbs rounding in the
// transforms.
bool near(float a, float b) { return std::fabs(a - b) < 0.01f; }

// Averages each 2 by 2 block into one pixel of a new surface, which the caller owns; null when SDL
// cannot create it. The input must be RGBA32, as the bytes are read in that order. An odd last row
// or column is left out: 5 wide becomes 2.
SDL_Surface* halve(const SDL_Surface* level) {
  SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, level->w / 2, level->h / 2, 32, SDL_PIXELFORMAT_RGBA32);
  if (half == nullptr) return nullptr;
  const auto* in = static_cast<const Uint8*>(level->pixels);
  auto* out = static_cast<Uint8*>(half->pixels);
  for (int y = 0; y < half->h; ++y) {
    for (int x = 0; x < half->w; ++x) {
      // Colour weighted by coverage, so edges keep their colour.
      float r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 2; ++k) {
          const Uint8* p = in + (2 * y + j) * level->pitch + (2 * x + k) * 4;
          // One opaque red pixel among three transparent black ones sums r to 65025 and a to 255,
          // giving red 255 at alpha 64. A plain average would darken the red to 64 as well.
          r += static_cast<float>(p[0] * p[3]);
          g += static_cast<float>(p[1] * p[3]);
          b += static_cast<float>(p[2] * p[3]);
          a += static_cast<float>(p[3]);
        }
      }
      Uint8* q = out + y * half->pitch + x * 4;
      // A fully transparent block leaves a at 0; the division is skipped and the colour stays
      // black.
      q[0] = a > 0 ? static_cast<Uint8>(r / a + 0.5f) : 0;
      q[1] = a > 0 ? static_cast<Uint8>(g / a + 0.5f) : 0;
      q[2] = a > 0 ? static_cast<Uint8>(b / a + 0.5f) : 0;
      q[3] = static_cast<Uint8>(a / 4 + 0.5f);
    }
  }
  return half;
}

}  // namespace

// Walks down the halvings while the next one is still at least as large as the drawn size; scale
// is source pixels per drawn pixel. Scale 5 goes to 2.5 and then 1.25, so the quarter-size level
// is returned. Levels are made on first need, each from the one before, and kept in smaller, which
// the entry owns. Sides under 4 pixels are not halved. A null source gives null.
const SDL_Surface* TextureCache::Entry::Level(float scale) const {
  const SDL_Surface* level = source;
  for (size_t i = 0; level != nullptr && scale >= 2 && level->w >= 4 && level->h >= 4; ++i, scale /= 2) {
    if (i == smaller.size()) {
      SDL_Surface* half = halve(level);
      // When the allocation fails, the larger level already in hand is returned instead.
      if (half == nullptr) break;
      smaller.push_back(half);
    }
    level = smaller[i];
  }
  return level;
}

TextureCache::~TextureCache() {
  // get waits for a decode that is still running. Its surface has no other owner yet, so it is
  // freed here.
  for (auto& [name, decoding] : pending_) {
    if (SDL_Surface* s = decoding.get()) SDL_FreeSurface(s);
  }
  for (auto& [name, e] : entries_) {
    // Placeholder entries share one surface and one texture, which are freed once below; freeing
    // them for each entry would free them repeatedly. Their halved levels are their own.
    if (!e.placeholder) {
      if (e.texture != nullptr) SDL_DestroyTexture(e.texture);
      if (e.source != nullptr) SDL_FreeSurface(e.source);
    }
    for (SDL_Surface* level : e.smaller) SDL_FreeSurface(level);
  }
  if (placeholderTexture_ != nullptr) SDL_DestroyTexture(placeholderTexture_);
  if (placeholder_ != nullptr) SDL_FreeSurface(placeholder_);
}

SDL_Surface* TextureCache::placeholderSurface() {
  if (placeholder_ != nullptr) return placeholder_;
  // Light grey with a darker frame and a cross: plainly not the real picture.
  constexpr int S = 32;
  placeholder_ = SDL_CreateRGBSurfaceWithFormat(0, S, S, 32, SDL_PIXELFORMAT_RGBA32);
  if (placeholder_ == nullptr) return nullptr;
  for (int y = 0; y < S; ++y) {
    auto* row = static_cast<Uint8*>(placeholder_->pixels) + y * placeholder_->pitch;
    for (int x = 0; x < S; ++x) {
      const bool frame = x < 2 || y < 2 || x >= S - 2 || y >= S - 2;
      // The cross is two diagonals 3 pixels wide: x - y near 0 runs down to the right, x + y near
      // 31 runs down to the left.
      const bool cross = std::abs(x - y) <= 1 || std::abs(x + y - (S - 1)) <= 1;
      const Uint8 v = frame || cross ? 120 : 200;
      row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = v;
      row[x * 4 + 3] = 255;
    }
  }
  if (makeTextures_) {
    placeholderTexture_ = SDL_CreateTextureFromSurface(renderer_, placeholder_);
    if (placeholderTexture_ != nullptr) SDL_SetTextureBlendMode(placeholderTexture_, SDL_BLENDMODE_BLEND);
  }
  return placeholder_;
}

// Also runs on other threads through Prefetch, so it must touch neither the cache's members nor
// the SDL renderer; Get makes the texture later. The result is RGBA32, the layout halve reads, and
// belongs to the caller. A missing or unreadable file gives null.
SDL_Surface* TextureCache::decode(const std::string& picture) {
  auto path = Resources::Find(picture);
  if (!path) return nullptr;
  SDL_Surface* loaded = IMG_Load(path->string().c_str());
  if (loaded == nullptr) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  return rgba;
}

// Names already held or already being decoded return at once, so repeated calls start no second
// decode. The result waits in pending_ until Get takes it.
void TextureCache::Prefetch(const std::string& picture) {
  if (picture.empty() || entries_.count(picture) != 0 || pending_.count(picture) != 0) return;
  pending_.emplace(picture, std::async(std::launch::async, &TextureCache::decode, picture));
}

// Without a prefetch the decode happens here and the frame waits for it; with one, only the
// remaining time is waited. The future is erased because it hands over its value once.
SDL_Surface* TextureCache::takeDecoded(const std::string& picture) {
  auto decoding = pending_.find(picture);
  if (decoding == pending_.end()) return decode(picture);
  SDL_Surface* s = decoding->second.get();
  pending_.erase(decoding);
  return s;
}

const TextureCache::Entry& TextureCache::Get(const std::string& picture) {
  auto it = entries_.find(picture);
  if (it != entries_.end()) {
    Entry& e = it->second;
    // The stamp keeps a picture in use from losing its pixels in EndFrame.
    e.lastUsed = frame_;
    // Let go over the budget: decoded again, under the same id.
    if (e.source == nullptr && e.texture == nullptr && !e.placeholder) {
      e.source = takeDecoded(picture);
      if (e.source == nullptr) {
        e.source = placeholderSurface();
        e.placeholder = true;
      }
    }
    return e;
  }
  Entry e;
  e.lastUsed = frame_;
  // Ids start at 1 and rise with the number of entries. An entry stays in the map when its pixels
  // are let go, so its id is not given to another picture and prepared copies keyed by it still
  // match.
  e.id = static_cast<int>(entries_.size()) + 1;
  e.source = takeDecoded(picture);
  if (e.source == nullptr) {
    if (missing_.insert(picture).second) logging::warning("no picture \"" + picture + "\"; drawing a placeholder");
    // This call has to come before placeholderTexture_ is read, because it also creates that
    // texture.
    e.source = placeholderSurface();
    e.texture = placeholderTexture_;
    e.placeholder = true;
  } else if (makeTextures_) {
    e.texture = SDL_CreateTextureFromSurface(renderer_, e.source);
    if (e.texture != nullptr) {
      SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
    }
  }
  // The size is noted while the pixels are still there; it outlives them when the source is freed
  // below or in EndFrame.
  if (e.source != nullptr) {
    e.width = e.source->w;
    e.height = e.source->h;
  }
  // With a graphics card the texture is all that is drawn: the decoded copy
  // would only hold memory.
  if (!e.placeholder && e.texture != nullptr && e.source != nullptr) {
    SDL_FreeSurface(e.source);
    e.source = nullptr;
  }
  return entries_.emplace(picture, std::move(e)).first->second;
}

namespace {

// Placeholder pixels are shared, so counting them for each entry would charge the same memory
// repeatedly. The pitch is used instead of the width, so padding at the end of rows counts too.
size_t bytesOf(const TextureCache::Entry& e) {
  size_t n = 0;
  if (e.source != nullptr && !e.placeholder) n += static_cast<size_t>(e.source->pitch) * static_cast<size_t>(e.source->h);
  for (const SDL_Surface* level : e.smaller) n += static_cast<size_t>(level->pitch) * static_cast<size_t>(level->h);
  return n;
}

}  // namespace

size_t TextureCache::decodedBytes() const {
  size_t total = 0;
  for (const auto& [name, e] : entries_) total += bytesOf(e);
  return total;
}

bool TextureCache::decoded(const std::string& picture) const {
  auto it = entries_.find(picture);
  return it != entries_.end() && it->second.source != nullptr;
}

// Over the budget, frees the decoded pixels of the pictures unused for longest until three
// quarters of the budget or less is held. Stopping below the limit leaves room, so the next decode
// does not start the clearing again at once.
void TextureCache::EndFrame() {
  ++frame_;
  size_t total = decodedBytes();
  if (total <= SOURCE_BUDGET) return;
  std::vector<std::pair<int64_t, Entry*>> byAge;
  for (auto& [name, e] : entries_) {
    // frame_ has just gone up, so pictures drawn in the frame now ending are spared: after frame
    // 10 it is 11, and only a lastUsed of 9 or less qualifies.
    if (!e.placeholder && e.source != nullptr && e.lastUsed < frame_ - 1) byAge.emplace_back(e.lastUsed, &e);
  }
  std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [age, e] : byAge) {
    if (total <= SOURCE_BUDGET / 4 * 3) break;
    total -= bytesOf(*e);
    SDL_FreeSurface(e->source);
    e->source = nullptr;
    for (SDL_Surface* level : e->smaller) SDL_FreeSurface(level);
    e->smaller.clear();
  }
}

PreparedPictures::Key PreparedPictures::key(const TextureCache::Entry& picture, int w, int h, int angleSteps, bool mirror,
                                            SDL_Color tint) const {
  // Opacity in 64 steps, colour in 32 per channel: finer than a fade shows.
  const uint32_t qa = tint.a >> 2, qr = tint.r >> 3, qg = tint.g >> 3, qb = tint.b >> 3;
  // The first number holds the id from bit 40, w and h in 12 bits each from bits 28 and 16, the
  // angle from bit 1 and the mirror flag in bit 0. The fields stay apart only while the sizes are
  // below 4096 and the angle is already brought into one turn. The second number holds 6 bits of
  // alpha above three times 5 bits of colour.
  return {(static_cast<uint64_t>(picture.id) << 40) | (static_cast<uint64_t>(w) << 28) | (static_cast<uint64_t>(h) << 16) |
              (static_cast<uint64_t>(angleSteps) << 1) | (mirror ? 1 : 0),
          (qa << 15) | (qr << 10) | (qg << 5) | qb};
}

// Null means that the picture has no pixels, the size is out of range, a large size is not yet
// settled or the frame's work is used up; the caller then needs another way to draw. The pointer
// must not be kept past EndFrame, which may drop the copy.
const Image* PreparedPictures::Get(const TextureCache::Entry& picture, int w, int h, int angleSteps, bool mirror, SDL_Color tint) {
  if (picture.source == nullptr || w < 1 || h < 1 || w > 2048 || h > 2048) return nullptr;
  constexpr int STEPS = static_cast<int>(360 / ANGLE_STEP);
  // Brings any turn into 0 to STEPS - 1, negative ones included, so equal angles share a copy: -1
  // becomes STEPS - 1.
  angleSteps = ((angleSteps % STEPS) + STEPS) % STEPS;
  const Key k = key(picture, w, h, angleSteps, mirror, tint);
  auto it = entries_.find(k);
  if (it != entries_.end()) {
    it->second.lastUsed = frame_;
    return &it->second.image;
  }
  if (w * h > SMALL_PIXELS && !unlimited_) {
    // A large copy is built only when its size is asked for in a later frame too, so a picture
    // that changes size each frame does not fill the cache with copies used once. First asked in
    // frame 7, it stores 7 and returns null; in frame 8, 7 < 8 lets it go on. A second request
    // within frame 7 still gets null.
    auto [asked, fresh] = asked_.try_emplace(k, frame_);
    const bool heldSize = !fresh && asked->second < frame_;
    asked->second = std::max(asked->second, frame_);
    if (!heldSize) return nullptr;
  }
  return build(k, picture, w, h, angleSteps, mirror, tint);
}

// Looks only among the copies that exist and builds nothing, so it uses none of the frame's
// budget. A hit renews lastUsed, which keeps a stand-by copy from ageing while it is drawn.
const Image* PreparedPictures::Find(const TextureCache::Entry& picture, int w, int h, int angleSteps, bool mirror, SDL_Color tint) {
  constexpr int STEPS = static_cast<int>(360 / ANGLE_STEP);
  angleSteps = ((angleSteps % STEPS) + STEPS) % STEPS;
  auto it = entries_.find(key(picture, w, h, angleSteps, mirror, tint));
  if (it == entries_.end()) return nullptr;
  it->second.lastUsed = frame_;
  return &it->second.image;
}

const Image* PreparedPictures::GetNear(const TextureCache::Entry& picture, int w, int h, bool mirror, SDL_Color tint) {
  if (picture.source == nullptr || w < 1 || h < 1 || w > 2048 || h > 2048) return nullptr;
  // Rounds a size up to the next eighth of a doubling, so a growing picture needs few copies: 100
  // has log2 6.64, which goes up to 6.75, and 2 to that power is 107.6, giving 108. Widths 99 to
  // 107 share that copy. The small subtraction keeps an exact power such as 64 from being rounded
  // up to 65 by float error.
  const auto up = [](int v) { return static_cast<int>(std::ceil(std::exp2(std::ceil(std::log2(static_cast<float>(v)) * 8) / 8) - 1e-3f)); };
  const int nw = std::max(up(w), w), nh = std::max(up(h), h);
  const Key k = key(picture, nw, nh, 0, mirror, tint);
  auto it = entries_.find(k);
  if (it != entries_.end()) {
    it->second.lastUsed = frame_;
    return &it->second.image;
  }
  return build(k, picture, nw, nh, 0, mirror, tint);
}

const Image* PreparedPictures::build(const Key& k, const TextureCache::Entry& picture, int w, int h, int angleSteps, bool mirror,
                                     SDL_Color tint) {
  // The smaller ratio picks the level, so neither axis has to be enlarged from one that is too
  // small: 400 by 400 drawn at 100 by 200 gives 4 and 2, and 2 selects the half-size level.
  const SDL_Surface* level =
      picture.Level(std::min(static_cast<float>(picture.width) / static_cast<float>(w), static_cast<float>(picture.height) / static_cast<float>(h)));
  const float kx = static_cast<float>(level->w) / static_cast<float>(w), ky = static_cast<float>(level->h) / static_cast<float>(h);
  const int64_t tapsX = std::clamp(static_cast<int64_t>(std::ceil(kx)), int64_t{1}, int64_t{6});
  const int64_t tapsY = std::clamp(static_cast<int64_t>(std::ceil(ky)), int64_t{1}, int64_t{6});
  // Estimates the work from output pixels times source samples per pixel, 1 to 6 along each axis.
  // A 100 by 100 copy with 2 taps each way costs 40000. The same copy turned is charged a border,
  // the larger tap count on both axes and a doubling: 102 * 102 * 4 * 2 = 83232.
  const int64_t samples = angleSteps != 0 ? static_cast<int64_t>(w + 2) * (h + 2) * std::max(tapsX, tapsY) * std::max(tapsX, tapsY) * 2
                                          : static_cast<int64_t>(w) * h * tapsX * tapsY;
  // The first copy of a frame always goes ahead, however large.
  if (!unlimited_ && samplesThisFrame_ > 0 && samplesThisFrame_ + samples > SAMPLES_PER_FRAME) return nullptr;
  samplesThisFrame_ += samples;
  // The colour is rebuilt from the key instead of tint, so a copy does not depend on which of the
  // tints sharing that key came first. Alpha 130 is kept as 32 and comes back as 32 * 255 / 63 =
  // 129; 255 is kept as 63 and comes back whole.
  const uint32_t qa = k.tint >> 15, qr = (k.tint >> 10) & 31, qg = (k.tint >> 5) & 31, qb = k.tint & 31;
  const SDL_Color exact{static_cast<Uint8>(qr * 255 / 31), static_cast<Uint8>(qg * 255 / 31), static_cast<Uint8>(qb * 255 / 31),
                        static_cast<Uint8>(qa * 255 / 63)};
  (void)tint;
  Entry& e = entries_[k];
  e.image = Resample(level, w, h, static_cast<float>(angleSteps) * ANGLE_STEP * PI / 180.0f, mirror, exact);
  e.lastUsed = frame_;
  // This adds without subtracting, so build may run only after a lookup has missed; rebuilding an
  // existing key would count its bytes twice.
  bytes_ += e.image.bytes();
  asked_.erase(k);
  return &e.image;
}

void PreparedPictures::EndFrame() {
  ++frame_;
  // A new frame gets the full sampling budget again, so copies refused in this one can be built in
  // the next.
  samplesThisFrame_ = 0;
  // Sizes not asked for again are forgotten.
  std::erase_if(asked_, [this](const auto& a) { return a.second < frame_ - 1; });
  if (bytes_ <= BYTE_BUDGET) return;
  // Drop the oldest until a quarter of the budget is free again.
  std::vector<std::pair<int64_t, Key>> byAge;
  for (const auto& [k, e] : entries_) byAge.emplace_back(e.lastUsed, k);
  std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [age, k] : byAge) {
    if (bytes_ <= BYTE_BUDGET / 4 * 3) break;
    auto found = entries_.find(k);
    // The bytes are taken off before the erase destroys the image that knows its size.
    bytes_ -= found->second.image.bytes();
    entries_.erase(found);
  }
}

namespace {

bool isSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  // A failed query counts as software, so the composed path is taken when the driver cannot say
  // what it is.
  return SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace

// software_ has to be settled before textures_ and glyphs_, which are built from it, so its
// declaration must stay ahead of theirs. Auto goes by the renderer's flags; other values settle
// the path without asking.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::shared_ptr<FontLibrary> fonts, Drawing drawing)
    : renderer_(renderer),
      software_(drawing == Drawing::Auto ? isSoftware(renderer) : drawing == Drawing::Composed),
      fonts_(fonts),
      textures_(renderer, !software_),
      glyphs_(renderer, fonts, software_) {
  // White pixels take on the tint unchanged, so this one small picture can serve blank rectangles
  // of any colour when they are turned.
  blank_.source = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  if (blank_.source != nullptr) SDL_FillRect(blank_.source, nullptr, 0xFFFFFFFFu);
  blank_.width = blank_.height = 4;
  blank_.id = 0;  // no picture from the cache has id 0
}

SdlRenderer::~SdlRenderer() {
  // Live pictures and blank_ are kept outside the caches, so they are freed here. The SDL renderer
  // is not destroyed and must still exist at this point, because the textures belong to it.
  for (auto& [name, live] : live_) {
    if (live.picture.texture != nullptr) SDL_DestroyTexture(live.picture.texture);
    if (live.picture.source != nullptr) SDL_FreeSurface(live.picture.source);
  }
  if (frameTexture_ != nullptr) SDL_DestroyTexture(frameTexture_);
  if (blank_.source != nullptr) SDL_FreeSurface(blank_.source);
  for (SDL_Surface* level : blank_.smaller) SDL_FreeSurface(level);
}

// corners: bottom left, bottom right, top right, top left of the picture.
void SdlRenderer::gpuQuad(SDL_Texture* texture, const Vec2 c[4], SDL_Color colour) {
  if (colour.a == 0) return;
  // An upright rectangle: a plain copy, mirrored if the transform mirrors it.
  if (near(c[0].y, c[1].y) && near(c[2].y, c[3].y) && near(c[0].x, c[3].x) && near(c[1].x, c[2].x)) {
    // A mirrored rectangle has its corners in reverse order; min and max give SDL a positive size,
    // and flip carries the mirroring instead.
    const float x0 = std::min(c[0].x, c[1].x), x1 = std::max(c[0].x, c[1].x);
    const float y0 = std::min(c[0].y, c[3].y), y1 = std::max(c[0].y, c[3].y);
    if (x1 - x0 < 0.01f || y1 - y0 < 0.01f) return;
    const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    int flip = SDL_FLIP_NONE;
    if (c[1].x < c[0].x) flip |= SDL_FLIP_HORIZONTAL;
    // Screen y grows downwards, so the top left corner c[3] normally has the smaller y. The
    // reverse means the picture is upside down.
    if (c[3].y > c[0].y) flip |= SDL_FLIP_VERTICAL;
    if (texture == nullptr) {
      SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
      SDL_RenderFillRectF(renderer_, &dst);
      return;
    }
    // Colour and alpha stay set on a texture between draws, so they are set anew here; otherwise a
    // tint from an earlier sprite would carry over.
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    return;
  }
  // Anything else (turned, flipping about y, sheared by a parent): two triangles.
  SDL_Vertex v[4] = {{{c[0].x, c[0].y}, colour, {0, 1}},
                     {{c[1].x, c[1].y}, colour, {1, 1}},
                     {{c[2].x, c[2].y}, colour, {1, 0}},
                     {{c[3].x, c[3].y}, colour, {0, 0}}};
  // The two triangles meet along the diagonal from bottom left to top right. Texture coordinates
  // run down from the top, which is why the bottom corners have 1 as their second coordinate.
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
}

// In composed mode this tries a prepared copy at the rounded size and angle, then a near
// substitute, and at last samples the picture straight into the frame. The last step needs no
// copy, so a refused budget does not make the picture vanish.
void SdlRenderer::drawPicture(const TextureCache::Entry& picture, const Vec2 c[4], SDL_Color colour) {
  if (colour.a == 0) return;
  if (!software_) {
    gpuQuad(picture.texture, c, colour);
    return;
  }
  if (picture.source == nullptr) return;
  // The picture's axes on the screen; a turned or mirrored rectangle keeps them square.
  const Vec2 ex = c[1] - c[0], ey = c[3] - c[0];
  const float w = std::hypot(ex.x, ex.y), h = std::hypot(ey.x, ey.y);
  if (w < 0.5f || h < 0.5f) return;  // edge on: nothing to see
  // The axes count as square when their dot product is within 2 percent of w * h, about 1.1
  // degrees off a right angle. A sheared picture fails this and goes straight to DrawAffine, since
  // a prepared copy can only be scaled, turned or mirrored.
  if (std::fabs(ex.x * ey.x + ex.y * ey.y) <= 0.02f * w * h) {
    // With y growing downwards an unmirrored picture has axes like (1, 0) and (0, -1), which give
    // -1; a positive result means that one axis is flipped.
    const bool mirror = ex.x * ey.y - ex.y * ey.x > 0;
    const float degrees = std::atan2(ex.y, ex.x) * 180.0f / PI;
    const int steps = static_cast<int>(std::lround(degrees / PreparedPictures::ANGLE_STEP));
    const int iw = static_cast<int>(std::lround(w)), ih = static_cast<int>(std::lround(h));
    const Vec2 centre = (c[0] + c[2]) * 0.5f;
    if (const Image* image = prepared_.Get(picture, iw, ih, steps, mirror, colour)) {
      // The copy is placed by its own width and height, not iw and ih, so one of another size
      // still lies on the same centre.
      frame_.Blend(*image, static_cast<int>(std::lround(centre.x - static_cast<float>(image->width) / 2)),
                   static_cast<int>(std::lround(centre.y - static_cast<float>(image->height) / 2)));
      return;
    }
    const int STEPS = static_cast<int>(360 / PreparedPictures::ANGLE_STEP);
    if (((steps % STEPS) + STEPS) % STEPS != 0) {
      // Over budget while turning: a copy at a nearby angle that exists already.
      for (int coarse : {5, 15, 30}) {
        // Tries fine steps before coarse ones: for steps 37 it looks for 35, then 30. The angle
        // drawn is at most 2, 7 or 15 steps off for the three values of coarse.
        const int near = static_cast<int>(std::lround(static_cast<float>(steps) / static_cast<float>(coarse))) * coarse;
        if (const Image* image = prepared_.Find(picture, iw, ih, near, mirror, colour)) {
          frame_.Blend(*image, static_cast<int>(std::lround(centre.x - static_cast<float>(image->width) / 2)),
                       static_cast<int>(std::lround(centre.y - static_cast<float>(image->height) / 2)));
          return;
        }
      }
    } else {
      // An upright picture reaches this while its size is still changing or the budget is spent.
      // The near copy is at least as large as needed, and BlendScaled fits it to iw by ih.
      if (const Image* image = prepared_.GetNear(picture, iw, ih, mirror, colour)) {
        frame_.BlendScaled(*image, static_cast<int>(std::lround(centre.x - static_cast<float>(iw) / 2)),
                           static_cast<int>(std::lround(centre.y - static_cast<float>(ih) / 2)), iw, ih);
        return;
      }
    }
  }
  frame_.DrawAffine(picture.Level(std::min(static_cast<float>(picture.width) / w, static_cast<float>(picture.height) / h)), c, colour);
}

void SdlRenderer::drawLive(const std::string& name, const Vec2 c[4], SDL_Color colour) {
  const auto picture = LivePictures::Get(name);
  if (!picture || picture->width <= 0 || picture->height <= 0 || colour.a == 0) return;
  Live& live = live_[name];
  TextureCache::Entry& e = live.picture;
  // Surface and texture have a fixed size, so a live picture that changes its dimensions gets new
  // ones.
  if (e.source == nullptr || e.width != picture->width || e.height != picture->height) {
    if (e.texture != nullptr) SDL_DestroyTexture(e.texture);
    if (e.source != nullptr) SDL_FreeSurface(e.source);
    // Clearing the entry first matters: if the next allocation fails, the early return must not
    // leave pointers to what was just freed.
    e = TextureCache::Entry{};
    e.source = SDL_CreateRGBSurfaceWithFormat(0, picture->width, picture->height, 32, SDL_PIXELFORMAT_RGBA32);
    if (e.source == nullptr) return;
    e.width = picture->width;
    e.height = picture->height;
    if (!software_) {
      e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, e.width, e.height);
      if (e.texture != nullptr) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
    live.version = 0;
  }
  // The pixels are copied only when the version has changed, so a still picture costs no upload.
  if (live.version != picture->version) {
    live.version = picture->version;
    const size_t row = static_cast<size_t>(e.width) * 4;
    auto* pixels = static_cast<uint8_t*>(e.source->pixels);
    for (int y = 0; y < e.height; ++y) {
      // Rows are copied one at a time because the surface may pad its rows, while the source has
      // exactly width * 4 bytes in each.
      std::memcpy(pixels + static_cast<size_t>(y) * static_cast<size_t>(e.source->pitch), picture->rgba.data() + row * static_cast<size_t>(y), row);
    }
    if (e.texture != nullptr) SDL_UpdateTexture(e.texture, nullptr, picture->rgba.data(), static_cast<int>(row));
  }
  if (!software_) {
    gpuQuad(e.texture, c, colour);
    return;
  }
  // Never through the prepared copies: they would keep an old picture.
  frame_.DrawAffine(e.source, c, colour);
}

void SdlRenderer::drawBlank(const Vec2 c[4], SDL_Color colour) {
  if (!software_) {
    // A null texture makes gpuQuad fill with the plain colour.
    gpuQuad(nullptr, c, colour);
    return;
  }
  // An upright rectangle is a plain fill: no prepared copy per opacity, so
  // a dimmer fading in costs what a still one does.
  const bool upright = near(c[0].y, c[1].y) && near(c[2].y, c[3].y) && near(c[0].x, c[3].x) && near(c[1].x, c[2].x);
  if (upright) {
    // Each edge is rounded by itself, not the width, so rectangles that share an edge round it
    // alike: edges at 10.4 and 20.6 become 10 and 21.
    const auto edge = [](float v) { return static_cast<int>(std::lround(v)); };
    frame_.FillBlended(edge(std::min(c[0].x, c[1].x)), edge(std::min(c[0].y, c[3].y)), edge(std::max(c[0].x, c[1].x)),
                       edge(std::max(c[0].y, c[3].y)), colour);
    return;
  }
  drawPicture(blank_, c, colour);
}

// Returns how many glyphs were passed on for drawing. An empty or invisible label, or one whose
// glyphs would be under 3 pixels, gives 0.
int SdlRenderer::drawLabel(const DrawItem& item) {
  const TextLabel& label = *item.label;
  if (label.text.empty() || item.opacity <= 0) return 0;
  // Pixels per local unit along the label's vertical axis picks the glyph size.
  const Vec3 o = item.toScreen.transformPoint({0, 0, 0});
  const Vec3 up = item.toScreen.transformPoint({0, 1, 0});
  const Vec3 right = item.toScreen.transformPoint({1, 0, 0});
  const float scale = std::hypot(up.x - o.x, up.y - o.y);
  const TextLabel::Layout layout = label.ComputeLayout();
  const int pixelSize = static_cast<int>(std::lround(layout.fontSize * scale));
  if (pixelSize < 3) return 0;
  // Upright and unstretched text copies its glyphs pixel for pixel.
  const bool upright = near(up.x, o.x) && near(right.y, o.y) && right.x > o.x && up.y < o.y &&
                       std::fabs((right.x - o.x) - scale) < 0.01f * scale;
  // Undoes the rounding of pixelSize so that the text keeps its laid-out size: a font size of 20
  // at scale 1.53 needs 30.6 pixels, takes glyphs of 31, and 20 / 31 turns their pixels back into
  // units.
  const float unitsPerPixel = layout.fontSize / static_cast<float>(pixelSize);
  const Vec2 centre = item.RectCenter();
  const SDL_Color colour = toColour(label.color, item.opacity);
  // Tinting with white leaves a colour glyph's own colours alone, while the alpha still lets it
  // fade with the label.
  const SDL_Color white{255, 255, 255, colour.a};
  int drawn = 0;
  for (const auto& ch : layout.chars) {
    if (ch.codePoint == ' ' || ch.codePoint == '\n' || ch.codePoint == '\t') continue;
    const GlyphCache::Glyph* g = glyphs_.Get(ch.codePoint, pixelSize, label.bold);
    if (g == nullptr) continue;
    // The glyph's box in the label's local units (y up), from its origin on the baseline.
    float k = unitsPerPixel;
    // A colour glyph is fitted to its advance whatever the size of its bitmap: an advance of 40
    // units over 128 pixels gives 0.3125.
    if (g->colour) k = ch.advance / static_cast<float>(g->width);
    const float left = centre.x + ch.origin.x, baseline = centre.y + ch.origin.y;
    const float top = baseline + g->ascent * k;
    const float w = static_cast<float>(g->width) * k, h = static_cast<float>(g->height) * k;
    // The corners go bottom left, bottom right, top right, top left, the order gpuQuad expects, so
    // c[3] is the corner the pixel copy below starts from.
    const Vec3 local[4] = {{left, top - h, 0}, {left + w, top - h, 0}, {left + w, top, 0}, {left, top, 0}};
    Vec2 c[4];
    for (int i = 0; i < 4; ++i) c[i] = item.toScreen.transformPoint(local[i]).xy();
    ++drawn;
    if (!software_) {
      gpuQuad(g->texture, c, g->colour ? white : colour);
    } else if (upright && !g->colour) {
      frame_.BlendTinted(g->image, static_cast<int>(std::lround(c[3].x)), static_cast<int>(std::lround(c[3].y)), colour, false);
    } else if (g->surface != nullptr) {
      frame_.DrawAffine(g->surface, c, g->colour ? white : colour);
    }
  }
  return drawn;
}

void SdlRenderer::applyClip(const ClipRect& clip) {
  // Skipping an unchanged clip works only while clip_ matches what the target really has, so code
  // that resets one has to reset the other.
  if (clip == clip_) return;
  clip_ = clip;
  if (software_) {
    if (clip.bounded()) {
      frame_.SetClip(clip.x0, clip.y0, clip.x1, clip.y1);
    } else {
      frame_.ResetClip();
    }
    return;
  }
  if (clip.bounded()) {
    // SDL wants a width and height where the clip holds edges: 10 to 110 gives 100.
    const SDL_Rect rect{clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
    SDL_RenderSetClipRect(renderer_, &rect);
  } else {
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
}

void SdlRenderer::Prepare(const ScreenView& view) {
  // This has to be set before Draw, which would otherwise see a changed scene and call back here
  // without end.
  lastScene_ = Scenes::CurrentName();
  // Unlimited preparing lifts both the per-frame budget and the wait for a large size to settle,
  // so the copies for the opening view are made here instead of over the next frames.
  prepared_.SetUnlimited(true);
  Draw(view);
  prepared_.SetUnlimited(false);
}

SdlRenderer::Stats SdlRenderer::Draw(const ScreenView& view) {
  if (Scenes::CurrentName() != lastScene_) {
    // On a new scene the view is drawn twice: once inside Prepare, whose figures are dropped, and
    // then again below with the copies ready.
    Prepare(view);
  }
  Stats stats;
  // Reset together with the target's own clip below. If the last frame's value stayed, applyClip
  // could skip a clip that is no longer in force.
  clip_ = ClipRect{};
  const Color bg = view.camera() != nullptr ? view.camera()->background : Color{0.05f, 0.08f, 0.07f, 1};
  if (software_) {
    frame_.Resize(view.width(), view.height());
    frame_.ResetClip();
    // Red, green and blue are packed into the low three bytes, the order the ARGB8888 texture
    // below expects.
    frame_.Clear((static_cast<uint32_t>(byte(bg.r)) << 16) | (static_cast<uint32_t>(byte(bg.g)) << 8) | byte(bg.b));
  } else {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
    SDL_RenderClear(renderer_);
    // Blending has to be on again before the items, because untextured fills use this mode and a
    // translucent blank rectangle would otherwise cover what lies under it.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
  // Items are drawn in list order, so later ones cover earlier ones.
  for (const DrawItem& item : DrawList::Build(view)) {
    if (item.opacity <= 0.002f || item.kind == DrawItem::Kind::Area) continue;
    applyClip(item.clip);
    if (item.kind == DrawItem::Kind::Sprite) {
      const Sprite& s = *item.sprite;
      Vec2 corners[4];
      item.ScreenCorners(corners);
      const SDL_Color colour = toColour(s.color, item.opacity);
      // Live names are tested first; sent to textures_ they would be looked up as files.
      if (LivePictures::IsLive(s.pictureName)) {
        drawLive(s.pictureName, corners, colour);
      } else if (!s.pictureName.empty()) {
        drawPicture(textures_.Get(s.pictureName), corners, colour);
      } else if (s.drawBlank) {
        drawBlank(corners, colour);
      }
      ++stats.sprites;
    } else if (item.kind == DrawItem::Kind::Label) {
      stats.glyphs += drawLabel(item);
      ++stats.labels;
    }
  }
  // Lifts the last item's clip, so it does not cut off what is drawn after this call in the quad
  // path. The caches end their frame only now, when no item still needs their pixels.
  applyClip(ClipRect{});
  glyphs_.EndFrame();
  prepared_.EndFrame();
  textures_.EndFrame();
  if (software_) {
    if (frameTexture_ != nullptr) {
      int w = 0, h = 0;
      SDL_QueryTexture(frameTexture_, nullptr, nullptr, &w, &h);
      // A texture cannot change size, so a resized frame needs a new one.
      if (w != frame_.width() || h != frame_.height()) {
        SDL_DestroyTexture(frameTexture_);
        frameTexture_ = nullptr;
      }
    }
    if (frameTexture_ == nullptr) {
      frameTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame_.width(), frame_.height());
      // The frame is a complete picture and must replace the target. With blending, its top byte,
      // which the packed clear colour leaves at 0, would be taken as alpha.
      if (frameTexture_ != nullptr) SDL_SetTextureBlendMode(frameTexture_, SDL_BLENDMODE_NONE);
    }
    if (frameTexture_ != nullptr) {
      SDL_UpdateTexture(frameTexture_, nullptr, frame_.data(), frame_.width() * 4);
      // Without rectangles the frame covers the whole target. Showing it on the window is left to
      // the caller.
      SDL_RenderCopy(renderer_, frameTexture_, nullptr, nullptr);
    }
  }
  return stats;
}

}  // namespace lumi::app
