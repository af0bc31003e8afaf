/*
 * Measures text from font files. FontFile keeps a font's bytes and the parsed stb_truetype state
 * and gives widths as a fraction of the font size; WebTextMeasurer picks the regular or bold face,
 * caches those widths and multiplies them by the size asked for. Load has to succeed before widths
 * are asked for.
 */
#include "platform/web/WebText.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "util/Files.h"

namespace lumi::web {

namespace {
const stbtt_fontinfo* fontInfo(const std::vector<unsigned char>& info) {
  return reinterpret_cast<const stbtt_fontinfo*>(info.data());
}
}  // namespace

bool FontFile::Load(const std::string& path, std::string* error) {
  auto bytes = files::readWhole(path);
  if (!bytes) {
    *error = "the font " + path + " is missing from the game's data";
    return false;
  }
  // stbtt_fontinfo keeps a pointer into these bytes, so they go into the member before the parse
  // and must stay unchanged while info_ is in use.
  bytes_ = std::move(*bytes);
  info_.assign(sizeof(stbtt_fontinfo), 0);
  auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.data());
  if (stbtt_InitFont(info, bytes_.data(), stbtt_GetFontOffsetForIndex(bytes_.data(), 0)) == 0) {
    *error = "the font " + path + " cannot be read";
    return false;
  }
  emScale_ = stbtt_ScaleForMappingEmToPixels(info, 1);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * emScale_;
  // The descent is normally negative, so subtracting it adds: 1900, -500 and 0 at 1/2000 per unit
  // make 1.2.
  lineSkip_ = static_cast<float>(ascent - descent + gap) * emScale_;
  return true;
}

bool FontFile::HasGlyph(uint32_t codePoint) const {
  return !info_.empty() && stbtt_FindGlyphIndex(fontInfo(info_), static_cast<int>(codePoint)) != 0;
}

float FontFile::Advance(uint32_t codePoint) const {
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(fontInfo(info_), static_cast<int>(codePoint), &advance, &bearing);
  return static_cast<float>(advance) * emScale_;
}

bool WebTextMeasurer::Load(std::string* error) { return regular_.Load(REGULAR, error) && bold_.Load(BOLD, error); }

bool WebTextMeasurer::Covers(uint32_t codePoint, bool bold) const {
  return (bold ? bold_ : regular_).HasGlyph(codePoint);
}

float WebTextMeasurer::Advance(uint32_t codePoint, float fontSize, bool bold) const {
  // The low bit holds the weight: 'A' (65) gives 130 regular and 131 bold.
  const uint64_t key = (static_cast<uint64_t>(codePoint) << 1) | (bold ? 1 : 0);
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = advances_.find(key);
  if (it == advances_.end()) {
    const FontFile& face = bold ? bold_ : regular_;
    // Stored per em, so one entry serves every font size.
    it = advances_.emplace(key, face.HasGlyph(codePoint) ? face.Advance(codePoint) : OTHER_ADVANCE).first;
  }
  return it->second * fontSize;
}

}  // namespace lumi::web
