/*
 * Maps font files into memory, opens SDL_ttf faces on them, measures character advances and
 * renders single glyphs into a cache. The measurer takes its numbers from one reference size and
 * scales them, while the glyph cache renders at the pixel size asked for, except for characters
 * drawn from the emoji font. Both go through the same FontLibrary, whose Load has to succeed
 * before either is built. Faces read straight from the mapped files, so the mappings must outlive
 * them.
 */
#include "app/SdlText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "ui/Emojify.h"
#include "util/StringUtils.h"

namespace lumi::app {
namespace {

// Packs weight into bit 0, size into bits 1 to 23 and the code point above them, so no two
// combinations collide: 'A' (65) at size 20 in bold gives 65 * 2^24 + 40 + 1.
uint64_t key(uint32_t cp, int size, bool bold) {
  return (static_cast<uint64_t>(cp) << 24) | (static_cast<uint64_t>(size & 0x7FFFFF) << 1) | (bold ? 1 : 0);
}

std::string utf8(uint32_t cp) {
  std::string s;
  StringUtils::appendUtf8(s, cp);
  return s;
}

}  // namespace

// On any failure, or for a file of zero length, the object stays empty, and callers test empty()
// instead of catching an error.
MappedFile::MappedFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    void* at = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (at != MAP_FAILED) {
      data_ = static_cast<const uint8_t*>(at);
      size_ = static_cast<size_t>(st.st_size);
    }
  }
  ::close(fd);
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) munmap(const_cast<uint8_t*>(data_), size_);
}

bool FontLibrary::Load(std::string* error) {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    *error = TTF_GetError();
    return false;
  }
  regular_ = std::make_unique<MappedFile>(REGULAR);
  bold_ = std::make_unique<MappedFile>(BOLD);
  if (regular_->empty() || bold_->empty()) {
    *error = std::string("the DejaVu fonts are missing (") + REGULAR + ")";
    return false;
  }
  emojiFile_ = std::make_unique<MappedFile>(EMOJI);
  // The emoji font is optional: without it emoji_ stays null and Load can still succeed.
  if (!emojiFile_->empty()) emoji_ = open(*emojiFile_, EMOJI_SIZE);
  return Face(REFERENCE_SIZE, false) != nullptr;
}

// Faces are closed in the body because the mapped files, being members, are unmapped only after it
// ends.
FontLibrary::~FontLibrary() {
  for (auto& [k, f] : faces_) {
    if (f != nullptr) TTF_CloseFont(f);
  }
  if (emoji_ != nullptr) TTF_CloseFont(emoji_);
}

TTF_Font* FontLibrary::open(const MappedFile& file, int size) {
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  // The 1 hands the stream to SDL_ttf, which frees it along with the font, or at once if opening
  // fails. The bytes underneath still belong to the MappedFile.
  TTF_Font* f = TTF_OpenFontRW(rw, 1, size);
  if (f != nullptr) {
    // Layout places every character itself, so kerning stays off on both sides.
    TTF_SetFontKerning(f, 0);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  }
  return f;
}

TTF_Font* FontLibrary::Face(int pixelSize, bool bold) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Clamping comes before the lookup, so a request for 600 shares the face stored under 512.
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto it = faces_.find({pixelSize, bold});
  if (it != faces_.end()) return it->second;
  TTF_Font* f = open(bold ? *bold_ : *regular_, pixelSize);
  // A failed open is stored too, as null, so later calls return null without trying again.
  faces_[{pixelSize, bold}] = f;
  return f;
}

bool FontLibrary::HasGlyph(uint32_t cp, bool bold) {
  TTF_Font* f = Face(REFERENCE_SIZE, bold);
  return f != nullptr && TTF_GlyphIsProvided32(f, cp) != 0;
}

// Line skip and ascent are kept per em: a skip of 75 at the reference size of 64 becomes about
// 1.17, or 37.5 for text of size 32. If the face is null the defaults in the header stay.
SdlTextMeasurer::SdlTextMeasurer(std::shared_ptr<FontLibrary> fonts) : fonts_(std::move(fonts)) {
  if (TTF_Font* f = fonts_->Face(FontLibrary::REFERENCE_SIZE, false)) {
    lineSkip_ = static_cast<float>(TTF_FontLineSkip(f)) / FontLibrary::REFERENCE_SIZE;
    ascent_ = static_cast<float>(TTF_FontAscent(f)) / FontLibrary::REFERENCE_SIZE;
  }
}

float SdlTextMeasurer::Advance(uint32_t cp, float fontSize, bool bold) const {
  // Size is 0 in the key because the stored advance is per em and serves every font size: 38
  // pixels at 64 is 0.594 em, so 11.875 at size 20.
  const uint64_t k = key(cp, 0, bold);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = advances_.find(k);
    if (it != advances_.end()) return it->second * fontSize;
  }
  float em = 0;
  if (fonts_->HasGlyph(cp, bold)) {
    int minx, maxx, miny, maxy, advance = 0;
    if (TTF_GlyphMetrics32(fonts_->Face(FontLibrary::REFERENCE_SIZE, bold), cp, &minx, &maxx, &miny, &maxy, &advance) == 0) {
      em = static_cast<float>(advance) / FontLibrary::REFERENCE_SIZE;
    }
  } else {
    // Emoji and what no font has: a square a little wider than the letters.
    em = 1.15f;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  advances_[k] = em;
  return em * fontSize;
}

// Glyph has no destructor of its own for these handles, so this must run before an entry is
// erased. Nulling them makes a second call harmless.
void GlyphCache::release(Glyph& g) {
  if (g.texture != nullptr) SDL_DestroyTexture(g.texture);
  if (g.surface != nullptr) SDL_FreeSurface(g.surface);
  g.texture = nullptr;
  g.surface = nullptr;
}

GlyphCache::~GlyphCache() {
  for (auto& [k, e] : glyphs_) release(e.glyph);
}

// The pointer stays good while other glyphs are added, since unordered_map does not move its
// elements, but EndFrame may drop the entry, so don't keep it across frames.
const GlyphCache::Glyph* GlyphCache::Get(uint32_t cp, int pixelSize, bool bold) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  const uint64_t k = key(cp, pixelSize, bold);
  auto it = glyphs_.find(k);
  if (it != glyphs_.end()) {
    it->second.lastUsed = frame_;
    // Zero width marks a character that could not be rendered; keeping that entry avoids a new
    // attempt on each request.
    return it->second.glyph.width > 0 ? &it->second.glyph : nullptr;
  }
  Entry entry;
  entry.lastUsed = frame_;
  SDL_Surface* surface = nullptr;
  // The game keeps emoji as private-use characters: drawn as the emoji's
  // own characters in the colour font (sequences shaped into one picture).
  const std::string& emoji = Emojify::IsEmojiCode(cp) ? Emojify::SequenceFor(cp) : std::string();
  if (!emoji.empty() && fonts_->Emoji() != nullptr) {
    surface = TTF_RenderUTF8_Blended(fonts_->Emoji(), emoji.c_str(), SDL_Color{255, 255, 255, 255});
    entry.glyph.colour = true;
    // Emoji are rendered at EMOJI_SIZE whatever pixelSize says, so width, height and ascent are in
    // that scale and the caller has to scale them down.
    entry.glyph.ascent = static_cast<float>(TTF_FontAscent(fonts_->Emoji()));
  } else if (fonts_->HasGlyph(cp, bold)) {
    TTF_Font* f = fonts_->Face(pixelSize, bold);
    if (f != nullptr) {
      surface = TTF_RenderUTF8_Blended(f, utf8(cp).c_str(), SDL_Color{255, 255, 255, 255});
      entry.glyph.ascent = static_cast<float>(TTF_FontAscent(f));
    }
  } else if (fonts_->Emoji() != nullptr && TTF_GlyphIsProvided32(fonts_->Emoji(), cp) != 0) {
    surface = TTF_RenderUTF8_Blended(fonts_->Emoji(), utf8(cp).c_str(), SDL_Color{255, 255, 255, 255});
    entry.glyph.colour = true;
    entry.glyph.ascent = static_cast<float>(TTF_FontAscent(fonts_->Emoji()));
  }
  if (surface != nullptr) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (rgba != nullptr && rgba->w > 0 && rgba->h > 0) {
      entry.glyph.width = rgba->w;
      entry.glyph.height = rgba->h;
      if (software_) {
        Image& image = entry.glyph.image;
        image.width = rgba->w;
        image.height = rgba->h;
        image.pixels.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h));
        const auto* bytes = static_cast<const Uint8*>(rgba->pixels);
        for (int y = 0; y < rgba->h; ++y) {
          for (int x = 0; x < rgba->w; ++x) {
            // Rows are stepped by pitch, not width * 4, because SDL may pad them.
            const Uint8* p = bytes + y * rgba->pitch + x * 4;
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(rgba->w) + static_cast<size_t>(x)] =
                premultiply(p[0], p[1], p[2], p[3], SDL_Color{255, 255, 255, 255});
          }
        }
        // The surface now belongs to the entry and is freed by release.
        entry.glyph.surface = rgba;
      } else {
        entry.glyph.texture = SDL_CreateTextureFromSurface(renderer_, rgba);
        SDL_FreeSurface(rgba);
        if (entry.glyph.texture != nullptr) {
          SDL_SetTextureBlendMode(entry.glyph.texture, SDL_BLENDMODE_BLEND);
          SDL_SetTextureScaleMode(entry.glyph.texture, SDL_ScaleModeLinear);
        }
      }
    } else if (rgba != nullptr) {
      SDL_FreeSurface(rgba);
    }
  }
  auto& stored = glyphs_[k] = std::move(entry);
  return stored.glyph.width > 0 ? &stored.glyph : nullptr;
}

void GlyphCache::EndFrame() {
  ++frame_;
  // Nothing is dropped while fewer than 4096 glyphs are held, however old they are.
  if (glyphs_.size() < 4096) return;
  for (auto it = glyphs_.begin(); it != glyphs_.end();) {
    // A glyph last used in frame 10 survives through frame 130 and can go at 131.
    if (frame_ - it->second.lastUsed > 120) {
      release(it->second.glyph);
      it = glyphs_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace lumi::app
