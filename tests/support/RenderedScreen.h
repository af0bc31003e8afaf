#pragma once
// A screen drawn offscreen with the game's fonts and its software renderer,
// for the tests that check what a player would see: the pixels where an
// object is drawn, with the same measurer laying out the labels.
#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/SdlRenderer.h"
#include "app/SdlText.h"
#include "platform/DrawList.h"
#include "platform/FrameLoop.h"
#include "platform/PointerInput.h"

namespace lumi::test {

class RenderedScreen {
 public:
  ~RenderedScreen() { close(); }

  // Loads the fonts (they measure every label from now on) and makes a
  // w x h surface; false with the reason when the fonts cannot be loaded.
  bool open(int width, int height, std::string* error,
            app::SdlRenderer::Drawing drawing = app::SdlRenderer::Drawing::Composed,
            Uint32 format = SDL_PIXELFORMAT_ARGB8888) {
    w = width;
    h = height;
    fonts = std::make_shared<app::FontLibrary>();
    if (!fonts->Load(error)) return false;
    TextMeasurer::Set(std::make_shared<app::SdlTextMeasurer>(fonts));
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    sdl = SDL_CreateSoftwareRenderer(surface);
    if (sdl == nullptr) {
      *error = SDL_GetError();
      return false;
    }
    renderer = std::make_unique<app::SdlRenderer>(sdl, fonts, drawing);
    PointerInput::Main().SetScreen(w, h, 1);
    return true;
  }
  // Lets go of the renderer and the fonts; the scenes go first (Scenes::Reset).
  void close() {
    renderer.reset();
    if (sdl != nullptr) SDL_DestroyRenderer(sdl);
    if (surface != nullptr) SDL_FreeSurface(surface);
    sdl = nullptr;
    surface = nullptr;
    if (fonts != nullptr) TextMeasurer::Set(nullptr);
    fonts.reset();
  }
  // Runs frames with the canvases fitted to the screen, then draws one.
  void draw(int framesFirst = 0) {
    for (int i = 0; i < framesFirst; ++i) {
      ScreenView(w, h).FitCanvases();
      FrameLoop::Main().RunFrame(1.0f / 60);
    }
    const ScreenView view(w, h);
    view.FitCanvases();
    renderer->Draw(view);
    SDL_RenderPresent(sdl);
  }
  SDL_Color pixel(Vec2 p) const {
    const auto* row = static_cast<const Uint8*>(surface->pixels) + static_cast<int>(p.y) * surface->pitch;
    Uint32 v;
    std::memcpy(&v, row + static_cast<int>(p.x) * 4, 4);
    SDL_Color c;
    SDL_GetRGBA(v, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }
  // The pixel at an object's centre on the screen (plus an offset).
  SDL_Color at(SceneObject* o, Vec2 offset = {0, 0}) const {
    return pixel(PointerInput::Main().ScreenPositionOf(o) + offset);
  }

  int w = 0, h = 0;
  std::shared_ptr<app::FontLibrary> fonts;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<app::SdlRenderer> renderer;
};

}  // namespace lumi::test
