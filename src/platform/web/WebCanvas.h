#pragma once
// Draws the scene graph into the page's canvas through its 2D context, in
// the order DrawList gives: every sprite is its picture mapped onto the
// item's screen corners by one affine transform, every label its glyphs
// placed where TextLabel's layout puts them, filled with the page's copy of
// the DejaVu fonts. Pictures are decoded here (stb_image) and handed to the
// page once; their tinted copies are the page's own. The page holds the
// decoded pictures to PICTURE_BYTES: past it, those drawn least recently
// (and not in the last seconds) are let go and decoded again when drawn.
#include <string>
#include <unordered_map>

#include "platform/DrawList.h"
#include "platform/web/WebText.h"

namespace lumi::web {

class WebCanvas {
 public:
  explicit WebCanvas(const WebTextMeasurer& text) : text_(text) {}
  struct Stats {
    int sprites = 0, labels = 0, glyphs = 0;
  };
  Stats Draw(const ScreenView& view);
  // Decodes a picture and hands it to the page, if that was not done yet.
  void Prefetch(const std::string& picture) { image(picture); }

  // A table deals every card face in time: without a bound the page would
  // hold every picture it ever drew (some 55 MB decoded).
  static constexpr size_t PICTURE_BYTES = 24u << 20;
  // Frames a picture is kept after it was last drawn, whatever the bound.
  static constexpr uint64_t KEPT_FRAMES = 180;

 private:
  // The page's number for a picture; 0 for a missing or broken one.
  int image(const std::string& picture);
  int live(const std::string& name);
  int drawLabel(const DrawItem& item);
  void applyClip(const ClipRect& clip);

  const WebTextMeasurer& text_;
  // Lets go of the least recently drawn pictures past PICTURE_BYTES.
  void trim();

  struct Picture {
    int id = 0;
    size_t bytes = 0;
    uint64_t drawn = 0;  // the frame it was last drawn or fetched in
  };
  std::unordered_map<std::string, Picture> images_;
  size_t pictureBytes_ = 0;
  uint64_t frame_ = 0;
  struct Live {
    int id = 0;
    uint64_t version = 0;
  };
  std::unordered_map<std::string, Live> live_;
  int nextId_ = 1;
  ClipRect clip_;
};

}  // namespace lumi::web
