#pragma once
// Draws the scene graph in the order DrawList gives: world sprites and
// labels through the camera, then the canvases. With a graphics card SDL's
// renderer scales and turns every picture; without one (the software
// renderer, offscreen runs) the frame is composed in memory from prepared
// copies and handed to SDL whole.
#include <SDL.h>

#include <future>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Compositor.h"
#include "app/SdlText.h"
#include "platform/DrawList.h"

namespace lumi::app {

// Pictures by resource name, loaded once. A missing or broken picture is
// drawn as a plain placeholder and logged once.
class TextureCache {
 public:
  TextureCache(SDL_Renderer* renderer, bool makeTextures) : renderer_(renderer), makeTextures_(makeTextures) {}
  ~TextureCache();
  struct Entry {
    SDL_Texture* texture = nullptr;  // with a graphics card only
    SDL_Surface* source = nullptr;   // RGBA32, straight alpha; only without a graphics card
    int width = 0, height = 0;
    bool placeholder = false;
    int id = 0;
    // Halved copies of the source (index 0 is half size), made on demand.
    mutable std::vector<SDL_Surface*> smaller;
    // The source, or a halved copy still at least `scale` times the target size.
    const SDL_Surface* Level(float scale) const;
    int64_t lastUsed = 0;  // the cache's frame
  };
  // Decoded pictures kept without a graphics card: past it the ones drawn
  // longest ago are let go (their on-screen copies stay) and decoded again
  // when they come back, so a long session that meets every portrait keeps
  // its memory.
  static constexpr size_t SOURCE_BUDGET = 32u << 20;
  const Entry& Get(const std::string& picture);
  // After each frame: lets decoded pictures go while over the budget.
  void EndFrame();
  size_t decodedBytes() const;
  bool decoded(const std::string& picture) const;
  // Starts decoding a picture on a thread of its own; Get takes the result,
  // waiting for what is left of the decode. Main thread only, like Get.
  void Prefetch(const std::string& picture);
  size_t missingCount() const { return missing_.size(); }

 private:
  SDL_Surface* placeholderSurface();
  // The picture's file as RGBA32, or null when it is missing or broken.
  static SDL_Surface* decode(const std::string& picture);
  // The prefetched decode if one was asked for, else a decode now.
  SDL_Surface* takeDecoded(const std::string& picture);
  int64_t frame_ = 0;
  std::unordered_map<std::string, std::future<SDL_Surface*>> pending_;
  SDL_Renderer* renderer_;
  bool makeTextures_;
  std::unordered_map<std::string, Entry> entries_;
  std::set<std::string> missing_;
  SDL_Surface* placeholder_ = nullptr;
  SDL_Texture* placeholderTexture_ = nullptr;
};

// Pictures turned and sized as they appear on the screen, their tint and
// opacity baked in, so that drawing them is one straight blend. Sizes are
// whole pixels and angles steps of ANGLE_STEP degrees; a copy is shared by
// every object showing the same picture the same way, and the least
// recently used go first.
class PreparedPictures {
 public:
  static constexpr float ANGLE_STEP = 3;
  // A table's copies settle near 43 MB over a long session (heaptrack,
  // 60,000 frames): the budget bounds the worst case, with the decoded
  // pictures' own, under 150 MB resident.
  static constexpr size_t BYTE_BUDGET = 48u << 20;
  // Work on new copies per frame (output pixels times filter taps); past it
  // the frame draws the rest directly, so no frame stalls for long.
  static constexpr int64_t SAMPLES_PER_FRAME = 1'500'000;
  // Copies up to this many pixels are made at once; larger ones only once
  // their size has held for a frame (a card in mid-flip changes size every
  // frame and is drawn from a nearby size meanwhile).
  static constexpr int SMALL_PIXELS = 64 * 64;

  // The exact copy, or null when it is not made yet: over this frame's
  // budget, or a large size not seen in the previous frame.
  const Image* Get(const TextureCache::Entry& picture, int w, int h, int angleSteps, bool mirror, SDL_Color tint);
  // An existing copy, never made here.
  const Image* Find(const TextureCache::Entry& picture, int w, int h, int angleSteps, bool mirror, SDL_Color tint);
  // A copy a little larger than w by h (sizes in steps of about 9%), for
  // drawing scaled while the exact one is not there; null over budget.
  const Image* GetNear(const TextureCache::Entry& picture, int w, int h, bool mirror, SDL_Color tint);
  void EndFrame();
  // While set, every copy asked for is made at once, whatever its size or the
  // frame's budget: for the frame that loads a scene.
  void SetUnlimited(bool unlimited) { unlimited_ = unlimited; }
  size_t size() const { return entries_.size(); }
  size_t bytes() const { return bytes_; }

 private:
  struct Key {
    uint64_t shape;  // picture, size, angle, mirror
    uint32_t tint;   // quantised colour and opacity
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<uint64_t>()(k.shape * 31 + k.tint); }
  };
  struct Entry {
    Image image;
    int64_t lastUsed = 0;
  };
  Key key(const TextureCache::Entry& picture, int w, int h, int angleSteps, bool mirror, SDL_Color tint) const;
  const Image* build(const Key& k, const TextureCache::Entry& picture, int w, int h, int angleSteps, bool mirror, SDL_Color tint);
  std::unordered_map<Key, Entry, KeyHash> entries_;
  // Large sizes asked for in this frame and the one before.
  std::unordered_map<Key, int64_t, KeyHash> asked_;
  size_t bytes_ = 0;
  int64_t frame_ = 0;
  int64_t samplesThisFrame_ = 0;
  bool unlimited_ = false;
};

class SdlRenderer {
 public:
  // Auto composes in memory exactly when the renderer is SDL's software one.
  enum class Drawing { Auto, SdlRenderer, Composed };
  SdlRenderer(SDL_Renderer* renderer, std::shared_ptr<FontLibrary> fonts, Drawing drawing = Drawing::Auto);
  ~SdlRenderer();

  struct Stats {
    int sprites = 0, labels = 0, glyphs = 0;
  };
  // Draws the whole frame (not yet presented). The first frame of a scene
  // prepares every picture it shows, so the frames after it need not.
  Stats Draw(const ScreenView& view);
  // Prepares the pictures of the scene as the view shows it, as part of
  // loading it: draws a frame that is not shown.
  void Prepare(const ScreenView& view);
  bool software() const { return software_; }
  TextureCache& textures() { return textures_; }

 private:
  void drawPicture(const TextureCache::Entry& picture, const Vec2 corners[4], SDL_Color colour);
  void drawBlank(const Vec2 corners[4], SDL_Color colour);
  // A picture whose pixels change (LivePictures): copied in when they are new.
  void drawLive(const std::string& name, const Vec2 corners[4], SDL_Color colour);
  struct Live {
    TextureCache::Entry picture;
    uint64_t version = 0;
  };
  std::unordered_map<std::string, Live> live_;
  void gpuQuad(SDL_Texture* texture, const Vec2 corners[4], SDL_Color colour);
  int drawLabel(const DrawItem& item);
  // Both ways of drawing keep to the item's clip; changed only when it changes.
  void applyClip(const ClipRect& clip);

  SDL_Renderer* renderer_;
  bool software_;
  std::shared_ptr<FontLibrary> fonts_;
  TextureCache textures_;
  PreparedPictures prepared_;
  GlyphCache glyphs_;
  Framebuffer frame_;
  SDL_Texture* frameTexture_ = nullptr;
  ClipRect clip_;
  // Plain rectangles are this white picture tinted.
  TextureCache::Entry blank_;
  std::string lastScene_;
};

}  // namespace lumi::app
