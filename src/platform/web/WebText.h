#pragma once
// Text metrics in the browser build: the DejaVu fonts the page also draws
// with (shipped in the data package), measured with stb_truetype, so that
// what the layout measures is what the canvas draws.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Components.h"

namespace lumi::web {

class FontFile {
 public:
  bool Load(const std::string& path, std::string* error);
  bool HasGlyph(uint32_t codePoint) const;
  // Per em of font size.
  float Advance(uint32_t codePoint) const;
  float Ascent() const { return ascent_; }
  float LineSkip() const { return lineSkip_; }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<unsigned char> info_;  // stbtt_fontinfo, kept opaque here
  float emScale_ = 0, ascent_ = 0.9f, lineSkip_ = 1.2f;
};

class WebTextMeasurer : public TextMeasurer {
 public:
  static constexpr const char* REGULAR = "/fonts/DejaVuSans.ttf";
  static constexpr const char* BOLD = "/fonts/DejaVuSans-Bold.ttf";
  // Emoji and what DejaVu lacks are drawn by the browser's own fonts, a
  // square a little wider than the letters, as the desktop build measures them.
  static constexpr float OTHER_ADVANCE = 1.15f;

  bool Load(std::string* error);
  float Advance(uint32_t codePoint, float fontSize, bool bold) const override;
  float LineHeight(float fontSize) const override { return fontSize * regular_.LineSkip(); }
  float Ascent(float fontSize) const override { return fontSize * regular_.Ascent(); }
  // Whether the DejaVu face draws the character (else the browser's fallback).
  bool Covers(uint32_t codePoint, bool bold) const;

 private:
  FontFile regular_, bold_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<uint64_t, float> advances_;
};

}  // namespace lumi::web
