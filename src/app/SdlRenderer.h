#pragma once
// Draws the scene graph with an SDL renderer, in the order DrawList gives:
// world sprites and labels through the camera, then the canvases.
#include <SDL.h>

#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "app/SdlText.h"
#include "platform/DrawList.h"

namespace lumi::app {

// Pictures by resource name, loaded once. A missing or broken picture is
// drawn as a plain placeholder and logged once.
class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextureCache();
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool placeholder = false;
  };
  const Entry& Get(const std::string& picture);
  size_t missingCount() const { return missing_.size(); }

 private:
  SDL_Texture* placeholder();
  SDL_Renderer* renderer_;
  std::unordered_map<std::string, Entry> entries_;
  std::set<std::string> missing_;
  SDL_Texture* placeholder_ = nullptr;
};

class SdlRenderer {
 public:
  SdlRenderer(SDL_Renderer* renderer, std::shared_ptr<FontLibrary> fonts);

  struct Stats {
    int sprites = 0, labels = 0, glyphs = 0;
  };
  // Clears to the camera's background and draws every item.
  Stats Draw(const ScreenView& view);
  TextureCache& textures() { return textures_; }

 private:
  void drawQuad(SDL_Texture* texture, const Vec2 corners[4], SDL_Color colour, bool whole = true, const SDL_FRect* uv = nullptr);
  void drawSprite(const DrawItem& item);
  int drawLabel(const DrawItem& item);

  SDL_Renderer* renderer_;
  std::shared_ptr<FontLibrary> fonts_;
  TextureCache textures_;
  GlyphCache glyphs_;
};

}  // namespace lumi::app
