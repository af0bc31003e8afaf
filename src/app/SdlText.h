#pragma once
// Text through SDL2_ttf: the DejaVu fonts for letters and suit symbols, the
// colour emoji font for what DejaVu lacks. The measurer gives the layout of
// TextLabel the real font's advances, and the glyph cache draws each
// character where that layout puts it, so what is measured is what is drawn.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Compositor.h"
#include "platform/Components.h"

namespace lumi::app {

// A file mapped read-only: the font engine's reads bring in only the pages
// they touch, and the system may drop them again, where a copy in memory
// would hold the whole file (eleven megabytes for the emoji font).
class MappedFile {
 public:
  MappedFile() = default;
  explicit MappedFile(const char* path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

class FontLibrary {
 public:
  static constexpr const char* REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static constexpr const char* EMOJI = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  // The colour emoji font only has bitmaps of this size.
  static constexpr int EMOJI_SIZE = 109;
  // Advances are measured at this size and scaled.
  static constexpr int REFERENCE_SIZE = 64;

  // Loads the font files once; false (with the reason) when DejaVu is missing.
  bool Load(std::string* error);
  ~FontLibrary();

  // A face at a pixel size, opened on first use.
  TTF_Font* Face(int pixelSize, bool bold);
  TTF_Font* Emoji() { return emoji_; }
  bool HasGlyph(uint32_t codePoint, bool bold);

 private:
  TTF_Font* open(const MappedFile& file, int size);
  std::unique_ptr<MappedFile> regular_, bold_, emojiFile_;
  std::map<std::pair<int, bool>, TTF_Font*> faces_;
  TTF_Font* emoji_ = nullptr;
  std::mutex mutex_;
};

class SdlTextMeasurer : public TextMeasurer {
 public:
  explicit SdlTextMeasurer(std::shared_ptr<FontLibrary> fonts);
  float Advance(uint32_t codePoint, float fontSize, bool bold) const override;
  float LineHeight(float fontSize) const override { return fontSize * lineSkip_; }
  float Ascent(float fontSize) const override { return fontSize * ascent_; }

 private:
  std::shared_ptr<FontLibrary> fonts_;
  float lineSkip_ = 1.2f, ascent_ = 0.9f;
  mutable std::mutex mutex_;
  mutable std::unordered_map<uint64_t, float> advances_;  // per em, by code point and weight
};

// Textures of single glyphs, white, by code point, pixel size and weight.
class GlyphCache {
 public:
  struct Glyph {
    SDL_Texture* texture = nullptr;  // with a graphics card
    Image image;                     // premultiplied, for drawing in memory
    SDL_Surface* surface = nullptr;  // RGBA32, for turned or scaled text in memory
    int width = 0, height = 0;       // pixels
    float ascent = 0;                // pixels from the top to the baseline
    bool colour = false;             // emoji keep their colours
  };
  GlyphCache(SDL_Renderer* renderer, std::shared_ptr<FontLibrary> fonts, bool software)
      : renderer_(renderer), fonts_(std::move(fonts)), software_(software) {}
  ~GlyphCache();
  const Glyph* Get(uint32_t codePoint, int pixelSize, bool bold);
  // Drops glyphs not used for a while (sizes change while labels animate).
  void EndFrame();
  size_t size() const { return glyphs_.size(); }

 private:
  struct Entry {
    Glyph glyph;
    int64_t lastUsed = 0;
  };
  void release(Glyph& g);
  SDL_Renderer* renderer_;
  std::shared_ptr<FontLibrary> fonts_;
  bool software_;
  std::unordered_map<uint64_t, Entry> glyphs_;
  int64_t frame_ = 0;
};

}  // namespace lumi::app
