#pragma once
// Draws the scene graph into the page's canvas through its 2D context, in
// the order DrawList gives: every sprite is its picture mapped onto the
// item's screen corners by one affine transform, every label its glyphs
// placed where TextLabel's layout puts them, filled with the page's copy of
// the DejaVu fonts. Pictures are decoded here (stb_image) and handed to the
// page once; their tinted copies are the page's own.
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

 private:
  // The page's number for a picture; 0 for a missing or broken one.
  int image(const std::string& picture);
  int live(const std::string& name);
  int drawLabel(const DrawItem& item);
  void applyClip(const ClipRect& clip);

  const WebTextMeasurer& text_;
  std::unordered_map<std::string, int> images_;
  struct Live {
    int id = 0;
    uint64_t version = 0;
  };
  std::unordered_map<std::string, Live> live_;
  int nextId_ = 1;
  ClipRect clip_;
};

}  // namespace lumi::web
