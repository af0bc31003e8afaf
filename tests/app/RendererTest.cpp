#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/SdlRenderer.h"
#include "app/SdlText.h"
#include "platform/Purchases.h"
#include "platform/Resources.h"
#include "platform/RewardedAds.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

using app::SdlRenderer;

// Draws into a plain surface through SDL's software renderer, in both ways
// of drawing: SDL's own scaling and turning, and the frame composed in memory.
class RendererTest : public test::WorldTest, public ::testing::WithParamInterface<SdlRenderer::Drawing> {
 protected:
  static constexpr int W = 360, H = 640;
  void SetUp() override {
    WorldTest::SetUp();
    fonts = std::make_shared<app::FontLibrary>();
    std::string error;
    ASSERT_TRUE(fonts->Load(&error)) << error;
    TextMeasurer::Set(std::make_shared<app::SdlTextMeasurer>(fonts));
    surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    renderer = std::make_unique<SdlRenderer>(sdl, fonts, GetParam());
    SceneObject* cam = Scenes::CreateRoot("Camera");
    auto* camera = cam->Add<Camera>();
    camera->orthographicSize = 6.4f;  // 50 pixels a unit on this screen
    camera->background = {0, 0, 0, 1};
  }
  void TearDown() override {
    Scenes::Reset();
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    TextMeasurer::Set(nullptr);
    fonts.reset();
    WorldTest::TearDown();
  }
  void draw() {
    renderer->Draw(ScreenView(W, H));
    SDL_RenderPresent(sdl);
  }
  SDL_Color pixel(int x, int y) const {
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint32 v;
    std::memcpy(&v, row + x * 4, 4);
    SDL_Color c;
    SDL_GetRGBA(v, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }
  SceneObject* blank(const std::string& name, Vec3 at, Color colour, Vec2 size = {1, 1}) {
    SceneObject* o = Scenes::CreateRoot(name);
    o->localPosition = at;
    auto* s = o->Add<Sprite>("", size);
    s->drawBlank = true;
    s->color = colour;
    return o;
  }
  // Ink columns of a row band: the leftmost and rightmost lit pixel.
  std::pair<int, int> inkSpan(int y0, int y1) const {
    int left = W, right = -1;
    for (int y = y0; y < y1; ++y) {
      for (int x = 0; x < W; ++x) {
        const SDL_Color c = pixel(x, y);
        if (c.r + c.g + c.b > 300) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    return {left, right};
  }

  std::shared_ptr<app::FontLibrary> fonts;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<SdlRenderer> renderer;
};

TEST_P(RendererTest, WorldSpritesLandWhereTheCameraPutsThemInDepthOrder) {
  blank("Red", {0, 0, 1}, {1, 0, 0, 1});
  blank("Blue", {0.5f, 0, -1}, {0, 0, 1, 1});
  draw();
  // Centre of the screen is the camera's centre; one unit is 50 pixels.
  EXPECT_EQ(pixel(170, 320).r, 255);
  EXPECT_EQ(pixel(170, 320).b, 0);
  EXPECT_EQ(pixel(190, 320).b, 255);  // the nearer blue square covers the overlap
  EXPECT_EQ(pixel(230, 320).b, 0);
  EXPECT_EQ(pixel(150, 320).r, 0);
  // A higher sorting order draws on top whatever the depth.
  Scenes::FindRoot("Red")->Get<Sprite>()->sortingOrder = 1;
  draw();
  EXPECT_EQ(pixel(190, 320).r, 255);
}

TEST_P(RendererTest, OpacityMultipliesDownGroupsAndEdgeOnCardsVanish) {
  SceneObject* panel = blank("Panel", {0, 0, 0}, {1, 1, 1, 1}, {2, 2});
  panel->Add<CanvasGroup>()->alpha = 0.5f;
  SceneObject* child = panel->AddChild("Child");
  child->localPosition = {0, 3, 0};
  auto* s = child->Add<Sprite>("", Vec2{1, 1});
  s->drawBlank = true;
  s->color = {1, 1, 1, 0.5f};
  draw();
  EXPECT_NEAR(pixel(180, 320).g, 128, 3);
  EXPECT_NEAR(pixel(180, 320 - 150).g, 64, 3);

  // Turned a quarter about y (mid-flip) a card shows nothing; turned about z it covers the diagonal.
  panel->Get<CanvasGroup>()->alpha = 1;
  panel->localEulerAngles = {0, 90, 0};
  draw();
  EXPECT_EQ(pixel(180, 320).g, 0);
  panel->localEulerAngles = {0, 0, 45};
  draw();
  EXPECT_GT(pixel(180 + 65, 320).g, 200);
  EXPECT_EQ(pixel(180 + 45, 320 - 45).g, 0);
}

TEST_P(RendererTest, MissingPicturesDrawAPlaceholderAndAreLoggedOnce) {
  test::LogCapture log;
  SceneObject* o = Scenes::CreateRoot("Missing");
  o->Add<Sprite>("cards/no_such_card", Vec2{2, 2});
  draw();
  draw();
  const SDL_Color c = pixel(180 + 20, 320 + 5);
  EXPECT_GT(c.r, 150);
  EXPECT_EQ(c.r, c.g);
  int lines = 0;
  for (const auto& l : log.lines()) lines += l.find("no_such_card") != std::string::npos ? 1 : 0;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(renderer->textures().missingCount(), 1u);
}

TEST_P(RendererTest, TextIsDrawnWhereItsLayoutSaysAndInItsColour) {
  SceneObject* canvas = Scenes::CreateRoot("Canvas");
  canvas->Add<Canvas>();
  SceneObject* o = canvas->AddChild("Label");
  auto* rect = o->Add<RectTransform>();
  rect->sizeDelta = {600, 100};
  auto* label = o->Add<TextLabel>("RAISE $20", 60);
  label->align = TextAlign::Right;
  label->color = {1, 1, 0, 1};
  label->bold = true;
  draw();
  // Canvas 720 x 1280 on a half-size screen: the box spans x 30..330.
  const auto [left, right] = inkSpan(300, 340);
  ASSERT_GE(right, 0);
  EXPECT_NEAR(right, 330, 4);
  const auto layout = label->ComputeLayout();
  const float width = layout.chars.back().origin.x + layout.chars.back().advance - layout.chars.front().origin.x;
  // The measured width is the width drawn, less the glyphs' side bearings.
  EXPECT_NEAR(static_cast<float>(right - left), width / 2, 8);
  const SDL_Color ink = pixel(right - 3, 320);
  EXPECT_EQ(ink.b, 0);
}

// A picture asked for ahead is decoded on a thread of its own; what the
// cache gives for it afterwards is the same picture, and a missing one is
// still the placeholder, logged once.
TEST_P(RendererTest, PicturesAskedForAheadAreTheSamePictures) {
  test::LogCapture log;
  app::TextureCache& cache = renderer->textures();
  cache.Prefetch("felts/felt3");
  cache.Prefetch("felts/felt3");  // asked twice: decoded once
  cache.Prefetch("cards/no_such_card");
  app::TextureCache direct(sdl, false);
  const app::TextureCache::Entry& ahead = cache.Get("felts/felt3");
  const app::TextureCache::Entry& now = direct.Get("felts/felt3");
  ASSERT_FALSE(ahead.placeholder);
  EXPECT_EQ(ahead.width, 720);
  EXPECT_EQ(ahead.height, 1280);
  EXPECT_EQ(ahead.width, now.width);
  EXPECT_EQ(ahead.height, now.height);
  if (ahead.source != nullptr && now.source != nullptr) {
    EXPECT_EQ(std::memcmp(ahead.source->pixels, now.source->pixels, static_cast<size_t>(now.source->pitch) * now.height), 0);
  }
  EXPECT_TRUE(cache.Get("cards/no_such_card").placeholder);
  int lines = 0;
  for (const auto& l : log.lines()) lines += l.find("no_such_card") != std::string::npos ? 1 : 0;
  EXPECT_EQ(lines, 1);
}

TEST_P(RendererTest, RealPicturesScaleToTheirWorldSize) {
  SceneObject* card = Scenes::CreateRoot("Card");
  card->Add<Sprite>("cards/Ah", Vec2{1.15f, 1.61f});
  card->localScale = {2, 2, 1};
  draw();
  // A white face 115 pixels wide around the centre, a dark screen beyond it.
  EXPECT_GT(pixel(180 + 40, 320 + 10).r, 220);
  EXPECT_LT(pixel(180 + 62, 320).r, 40);
  EXPECT_GT(pixel(180 + 54, 320).r, 200);

  // Mid-flip, squashed to a third of its height: drawn at once at that height.
  card->localScale = {2, 0.66f, 1};
  draw();
  EXPECT_GT(pixel(180 + 30, 320 + 20).b, 200);
  EXPECT_LT(pixel(180 + 40, 320 + 32).r, 40);
  EXPECT_LT(pixel(180 + 40, 320 - 32).r, 40);
}

TEST_P(RendererTest, MasksClipEverythingBeneathThemAndNestedMasksIntersect) {
  SceneObject* canvas = Scenes::CreateRoot("Canvas");
  canvas->Add<Canvas>();
  auto element = [](SceneObject* parent, const std::string& name, Vec2 at, Vec2 size, Color colour) {
    SceneObject* o = parent->AddChild(name);
    auto* rect = o->Add<RectTransform>();
    rect->sizeDelta = size;
    rect->SetAnchoredPosition(at);
    auto* s = o->Add<Sprite>();
    s->drawBlank = true;
    s->color = colour;
    return o;
  };
  // Half-size screen: the 400 x 400 viewport covers x 80..280, y 220..420.
  SceneObject* viewport = element(canvas, "Viewport", {0, 0}, {400, 400}, {0, 0, 0, 0});
  viewport->Add<RectMask>();
  // Content scrolled down past both edges, wider than the viewport.
  element(viewport, "Content", {0, -300}, {600, 1200}, {1, 0, 0, 1});
  SceneObject* title = viewport->AddChild("Title");
  title->Add<RectTransform>()->sizeDelta = {400, 100};
  title->Get<RectTransform>()->SetAnchoredPosition({0, 200});
  auto* label = title->Add<TextLabel>("MASKED", 80);
  label->bold = true;
  label->color = {1, 1, 1, 1};
  SceneObject* turned = element(viewport, "Turned", {200, 60}, {100, 100}, {1, 1, 1, 1});
  turned->localEulerAngles = {0, 0, 45};
  SceneObject* inner = element(viewport, "Inner", {200, -100}, {200, 200}, {0, 0, 0, 0});
  inner->Add<RectMask>();
  element(inner, "InnerContent", {0, 0}, {400, 400}, {0, 1, 0, 1});
  draw();

  EXPECT_EQ(pixel(180, 300).r, 255);
  for (auto [x, y] : {std::pair{180, 219}, {180, 420}, {79, 300}, {280, 250}}) {
    EXPECT_EQ(pixel(x, y).r + pixel(x, y).g, 0) << x << "," << y;
  }
  EXPECT_EQ(pixel(180, 220).r, 255);
  EXPECT_EQ(pixel(180, 419).r, 255);
  EXPECT_EQ(pixel(80, 300).r, 255);
  // The title straddles the top edge: its glyphs are cut there.
  EXPECT_EQ(inkSpan(190, 220).second, -1);
  EXPECT_GE(inkSpan(220, 246).second, 0);
  // The turned square reaches x 315 unmasked.
  const auto [left, right] = inkSpan(280, 300);
  EXPECT_GT(left, 240);
  EXPECT_EQ(right, 279);
  // The inner mask shows only where it overlaps the outer one.
  EXPECT_EQ(pixel(250, 370).g, 255);
  EXPECT_EQ(pixel(300, 370).g, 0);
  EXPECT_EQ(pixel(220, 370).g, 0);
  EXPECT_EQ(pixel(220, 370).r, 255);

  // Unmasked, the same content spills past the viewport.
  viewport->Get<RectMask>()->enabled = false;
  draw();
  EXPECT_EQ(pixel(180, 219).r, 255);
  EXPECT_GT(inkSpan(280, 300).second, 300);
}

// Every label under an object: its lines, as the real font lays them out, fit its rectangle.
void expectTextFits(const SceneObject* object) {
  if (const auto* label = object->Get<TextLabel>(); label != nullptr && !label->text.empty()) {
    const Vec2 box = label->BoxSize();
    const auto layout = label->ComputeLayout();
    float height = 0;
    for (const auto& line : layout.lines) {
      height += line.height;
      if (line.charCount == 0) continue;
      const auto& first = layout.chars[static_cast<size_t>(line.firstChar)];
      const auto& last = layout.chars[static_cast<size_t>(line.firstChar + line.charCount - 1)];
      EXPECT_LE(last.origin.x + last.advance - first.origin.x, box.x) << object->name << ": " << label->text;
    }
    EXPECT_LE(height, box.y) << object->name << ": " << label->text;
  }
  for (const auto& child : object->children()) expectTextFits(child.get());
}

TEST_P(RendererTest, TheAdAndTheStoreConfirmationCoverTheGameLegibly) {
  blank("Game", {0, 0, 0}, {0, 1, 0, 1}, {20, 20});
  Settings::Override("ads.unit.test", "unit");
  Settings::Override(LocalRewardedAds::LOAD_SECONDS, "0");
  auto ads = std::make_shared<LocalRewardedAds>();
  ads->SetSdkKey("key");
  ads->Initialize();
  frames(40);
  ads->LoadRewardedAd("unit");
  frames(1);
  ads->ShowRewardedAd("unit");
  ASSERT_NE(ads->panel(), nullptr);
  draw();
  expectTextFits(ads->panel());
  // Full screen: the game is hidden everywhere; the close box is lighter than the backdrop.
  EXPECT_EQ(pixel(5, 5).g, pixel(5, 5).r);
  EXPECT_LT(pixel(180, 600).g, 20);
  const SDL_Color close = pixel(W - 30, 30);
  EXPECT_GT(close.r, 50);
  SceneObject::Destroy(ads->panel());
  frames(1);

  struct Store : Purchases::Listener {
    Purchases::Result ProcessPurchase(const Purchases::Purchase&) override { return Purchases::Result::Complete; }
  } listener;
  auto store = std::make_shared<LocalPurchases>();
  Purchases::Product pack;
  pack.id = "15m_chips";
  pack.title = "15,000,000 chips";
  pack.storeIds = {{"GooglePlay", "poker.chips.15m"}};
  store->Initialize({pack}, &listener);
  frames(40);
  store->InitiatePurchase("15m_chips");
  ASSERT_NE(store->panel(), nullptr);
  draw();
  expectTextFits(store->panel());
  // The game shows dimmed around the dialog; the dialog is light, BUY green.
  EXPECT_NEAR(pixel(5, 5).g, 102, 3);
  EXPECT_GT(pixel(180, 240).r, 230);
  const SDL_Color buy = pixel(180 + 70, 320 + 95);
  EXPECT_GT(buy.g, 2 * buy.r);
  Settings::Reset();
}

INSTANTIATE_TEST_SUITE_P(BothWays, RendererTest,
                         ::testing::Values(SdlRenderer::Drawing::SdlRenderer, SdlRenderer::Drawing::Composed),
                         [](const auto& p) { return p.param == SdlRenderer::Drawing::Composed ? "Composed" : "Sdl"; });

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

// An upright copy filters each axis with the taps of the general path: at
// exactly half size every output pixel is the premultiplied mean of its 2x2
// block, mirrored copies read the blocks right to left, and the tint scales
// the result.
TEST(Resample, UprightCopiesAverageTheirBlocks) {
  constexpr int S = 4;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, S, S, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(src, nullptr);
  auto at = [&](int x, int y) { return static_cast<uint8_t*>(src->pixels) + y * src->pitch + x * 4; };
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      uint8_t* p = at(x, y);
      p[0] = static_cast<uint8_t>(40 * x + 10);  // red across
      p[1] = static_cast<uint8_t>(50 * y + 20);  // green down
      p[2] = 200;
      p[3] = (x + y) % 2 == 0 ? 255 : 51;  // a checkerboard of opacity
    }
  }
  // The expected pixel, ARGB premultiplied, from the block at (bx, by).
  auto expected = [&](int bx, int by, const SDL_Color& tint) {
    double r = 0, g = 0, b = 0, a = 0;
    for (int y = 2 * by; y < 2 * by + 2; ++y) {
      for (int x = 2 * bx; x < 2 * bx + 2; ++x) {
        const uint8_t* p = at(x, y);
        const double k = p[3] / 255.0;
        r += p[0] * k, g += p[1] * k, b += p[2] * k, a += p[3];
      }
    }
    const double ka = tint.a / 255.0;
    auto c = [&](double v, uint8_t t) { return static_cast<uint32_t>(std::lround(v / 4 * ka * t / 255.0)); };
    const auto alpha = static_cast<uint32_t>(std::lround(a / 4 * ka));
    return alpha << 24 | c(r, tint.r) << 16 | c(g, tint.g) << 8 | c(b, tint.b);
  };
  auto near = [](uint32_t got, uint32_t want) {
    for (int shift = 0; shift < 32; shift += 8) {
      if (std::abs(static_cast<int>((got >> shift) & 255) - static_cast<int>((want >> shift) & 255)) > 1) return false;
    }
    return true;
  };
  const SDL_Color white{255, 255, 255, 255}, tint{255, 128, 255, 128};
  for (const bool mirror : {false, true}) {
    for (const SDL_Color& t : {white, tint}) {
      const app::Image out = app::Resample(src, 2, 2, 0, mirror, t);
      ASSERT_EQ(out.width, 2);
      ASSERT_EQ(out.height, 2);
      EXPECT_FALSE(out.opaque);
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
          const uint32_t got = out.pixels[static_cast<size_t>(y * 2 + x)];
          const uint32_t want = expected(mirror ? 1 - x : x, y, t);
          EXPECT_TRUE(near(got, want)) << std::hex << "pixel " << x << "," << y << (mirror ? " mirrored" : "") << ": got "
                                       << got << ", want " << want;
        }
      }
    }
  }
  SDL_FreeSurface(src);
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

// Upright copies are made a row at a time from a few source rows kept in a
// window: at every size (shrinking by up to six taps, growing, odd sizes),
// each output row shows the source rows under it. The source's rows are
// numbered in red (row mod 256) and green (row / 256).
TEST(Resample, EveryRowOfACopyComesFromTheRowsUnderIt) {
  constexpr int SW = 37, SH = 1000;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, SW, SH, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(src, nullptr);
  for (int y = 0; y < SH; ++y) {
    for (int x = 0; x < SW; ++x) {
      uint8_t* p = static_cast<uint8_t*>(src->pixels) + y * src->pitch + x * 4;
      p[0] = static_cast<uint8_t>(y % 256);
      p[1] = static_cast<uint8_t>(y / 256);
      p[2] = 90;
      p[3] = 255;
    }
  }
  const SDL_Color white{255, 255, 255, 255};
  for (const int h : {997, 640, 333, 167, 1601, 2048}) {
    const app::Image out = app::Resample(src, 23, h, 0, false, white);
    ASSERT_EQ(out.height, h);
    EXPECT_TRUE(out.opaque) << h;
    const double k = static_cast<double>(SH) / h;
    for (int py = 0; py < h; ++py) {
      const uint32_t px = out.pixels[static_cast<size_t>(py) * 23 + 11];
      // Red rolls over every 256 rows: away from a roll-over the row the
      // copy shows is within a source pixel of its footprint's middle.
      const double middle = (py + 0.5) * k - 0.5;
      if (std::fmod(middle, 256.0) < k + 2 || std::fmod(middle, 256.0) > 254 - k) continue;
      const double shown = static_cast<double>((px >> 8) & 0xFF) * 256 + static_cast<double>((px >> 16) & 0xFF);
      ASSERT_NEAR(shown, middle, 1.0 + k / 2) << "copy height " << h << ", row " << py;
      ASSERT_EQ(px & 0xFF, 90u) << h;
    }
  }
  SDL_FreeSurface(src);
}

// Without a graphics card the decoded pictures stay within their budget: the
// ones drawn longest ago go first and come back, the same picture under the
// same id, when they are drawn again.
TEST(TextureCache, DecodedPicturesPastTheBudgetGoAndComeBack) {
  app::TextureCache cache(nullptr, false);
  std::vector<std::string> names;
  for (int t = 0; t < 8; ++t) names.push_back("felts/felt" + std::to_string(t));
  for (const auto& entry : std::filesystem::directory_iterator(Resources::SearchPath().back() / "portraits"))
    names.push_back("portraits/" + entry.path().stem().string());
  size_t decoded = 0;
  for (const auto& name : names) {
    const auto& e = cache.Get(name);
    ASSERT_FALSE(e.placeholder) << name;
    decoded += static_cast<size_t>(e.source->pitch) * static_cast<size_t>(e.source->h);
    cache.EndFrame();
    EXPECT_LE(cache.decodedBytes(), app::TextureCache::SOURCE_BUDGET) << name;
  }
  ASSERT_GT(decoded, app::TextureCache::SOURCE_BUDGET) << "the shipped pictures no longer fill the budget";
  EXPECT_FALSE(cache.decoded("felts/felt0"));  // drawn longest ago
  EXPECT_TRUE(cache.decoded(names.back()));    // drawn last
  app::TextureCache fresh(nullptr, false);
  const auto& again = cache.Get("felts/felt0");
  const auto& direct = fresh.Get("felts/felt0");
  ASSERT_NE(again.source, nullptr);
  EXPECT_EQ(again.id, 1);
  EXPECT_EQ(again.width, 720);
  EXPECT_EQ(std::memcmp(again.source->pixels, direct.source->pixels, static_cast<size_t>(direct.source->pitch) * direct.height), 0);
}

// A large copy waits for its size to hold a frame, and a frame stops making
// copies past its budget; the frame that loads a scene makes them all.
TEST(PreparedPictures, TheSceneLoadFrameMakesEveryCopyAtOnce) {
  constexpr int S = 2000;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, S, S, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(src, nullptr);
  SDL_FillRect(src, nullptr, 0xFF8040C0u);
  app::TextureCache::Entry picture;
  picture.source = src;
  picture.width = picture.height = S;
  picture.id = 7;
  const SDL_Color white{255, 255, 255, 255};
  {
    app::PreparedPictures prepared;
    EXPECT_EQ(prepared.Get(picture, 1500, 1500, 0, false, white), nullptr);  // a size not seen the frame before
    prepared.EndFrame();
    EXPECT_NE(prepared.Get(picture, 1500, 1500, 0, false, white), nullptr);  // held a frame: made
    EXPECT_EQ(prepared.Get(picture, 60, 60, 0, false, white), nullptr);      // past this frame's budget
  }
  app::PreparedPictures prepared;
  prepared.SetUnlimited(true);
  for (int size : {1500, 60, 500}) EXPECT_NE(prepared.Get(picture, size, size, 0, false, white), nullptr) << size;
  prepared.SetUnlimited(false);
  EXPECT_EQ(prepared.size(), 3u);
  // The halved copies made on the way belong to whoever owns the entry.
  for (SDL_Surface* level : picture.smaller) SDL_FreeSurface(level);
  SDL_FreeSurface(src);
}

}  // namespace
}  // namespace lumi
