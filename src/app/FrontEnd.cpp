#include "app/FrontEnd.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <memory>
#include <optional>
#include <vector>

#include "ai/AIData.h"
#include "app/InputRouter.h"
#include "app/SdlAudio.h"
#include "app/SdlRenderer.h"
#include "app/SdlText.h"
#include "lobby/GameStartup.h"
#include "platform/AppFocus.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Device.h"
#include "platform/DurableWriter.h"
#include "platform/EntryScene.h"
#include "platform/FrameLoop.h"
#include "platform/Keys.h"
#include "platform/PictureLoader.h"
#include "platform/PointerInput.h"
#include "platform/Prefs.h"
#include "platform/Startup.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "util/Log.h"
#include "table/GameBoardScene.h"
#include "terminal/TerminalFrontEnd.h"
#include "util/StringUtils.h"

namespace lumi::app {
namespace {

constexpr double FRAME_SECONDS = 1.0 / 60.0;
// Longer gaps (a suspended laptop, a debugger stop) count as this much.
constexpr double LONGEST_FRAME = 0.1;

int fail(const std::string& why) {
  std::fprintf(stderr, "lumipoker: %s\n", why.c_str());
  return 1;
}

// 0, or the exit code after an error: 2 for what the command line asked
// that cannot be done, 1 for anything else.
int applySettingsAndPrefs(const Options& o, std::string* error) {
  // A game that could save nothing would lose every chip won: it does not start.
  const std::filesystem::path folder = o.dataDir.empty() ? DataFolder::DefaultPath() : std::filesystem::path(o.dataDir);
  if (const std::string why = DataFolder::Problem(folder); !why.empty()) {
    *error = "the data folder " + folder.string() + " cannot be used: " + why;
    return 2;
  }
  if (!o.dataDir.empty()) DataFolder::Set(o.dataDir);
  if (!o.appId.empty()) Device::SetApplicationIdentifier(o.appId);
  if (!Settings::LoadFile(Settings::DefaultFile(), error)) return 1;
  if (!o.servers.empty()) Settings::Override("league.servers", o.servers);
  if (o.table >= 0) Settings::Override("table.number", std::to_string(o.table));
  if (o.tournament >= 0) Settings::Override("tournament.number", std::to_string(o.tournament));
  // The benchmark times a table: the lobby opens the first cash table.
  if (o.table < 0 && o.benchmark > 0) Settings::Override("table.number", "1");
  // Screenshots and the benchmark watch a table that plays by itself.
  if (!o.screenshot.empty() || o.benchmark > 0) Settings::Override("table.autoplay", "1");
  for (const auto& assignment : o.settings) {
    std::string why;
    if (!Settings::OverrideChecked(assignment, &why)) {
      *error = "--set " + why;
      return 2;
    }
  }
  Prefs::Use(std::make_shared<Prefs>(DataFolder::Path() / "prefs"));
  if (const std::string& why = Prefs::Current().unreadable(); !why.empty()) {
    // It may hold the bankroll intact: starting from defaults would replace it.
    *error = "the preferences " + Prefs::Current().file().string() + " cannot be read (" + why +
             "); the game does not start, so that they are not replaced. Make the file readable or move it away.";
    return 1;
  }
  if (!o.prefs.empty()) {
    Prefs& prefs = Prefs::Current();
    for (const auto& [key, value] : o.prefs) {
      // The command line let only whole numbers that fit through.
      if (!value.empty() && StringUtils::isNumber(value)) {
        prefs.SetInt(key, StringUtils::toInt(value, 0));
      } else {
        prefs.SetString(key, value);
      }
    }
    if (!prefs.Save()) {
      *error = "could not store the preferences in " + DataFolder::PathString();
      return 1;
    }
  }
  return 0;
}

// Scenes name the pictures they are about to show; the renderer's cache
// decodes them meanwhile.
class Prefetcher : public PictureLoader {
 public:
  explicit Prefetcher(TextureCache& cache) : cache_(cache) {}
  void Prefetch(const std::string& picture) override { cache_.Prefetch(picture); }

 private:
  TextureCache& cache_;
};

// A machine without a render node has no graphics card: OpenGL there is a
// software rasteriser whose code alone is some 60 MB resident; the software
// renderer composes the same frames without it. SDL_RENDER_DRIVER, when set,
// decides instead.
bool graphicsCard() {
  if (std::getenv("SDL_RENDER_DRIVER") != nullptr) return true;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

struct Timing {
  std::vector<double> update, draw, present;
  std::vector<bool> loadedScene;  // a scene was loaded in that frame
  static void report(const char* what, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    const auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))]; };
    std::printf("  %-16s mean %6.3f ms  p50 %6.3f  p95 %6.3f  p99 %6.3f  max %6.3f\n", what,
                sum / static_cast<double>(v.size()) * 1e3, at(0.5) * 1e3, at(0.95) * 1e3, at(0.99) * 1e3, v.back() * 1e3);
  }
};

class FrontEnd {
 public:
  explicit FrontEnd(const Options& o) : options_(o), headless_(!o.screenshot.empty() || o.benchmark > 0) {}
  ~FrontEnd() { shutdown(); }

  int Run() {
    if (int rc = start(); rc != 0) return rc;
    // A screenshot is the same picture every run; elsewhere the start-up
    // screen keeps drawing while the opponents' data loads.
    GameStartup::waitForData() = !options_.screenshot.empty();
    Startup::Run();
    const std::optional<SceneId> scene = options_.scene.empty() ? EntryScene::Choose() : Scenes::Named(options_.scene);
    if (!scene || !Scenes::IsRegistered(*scene)) {
      const std::string name = options_.scene.empty() && scene ? scene->str() : options_.scene;
      return fail(name.empty() ? "no scene to open" : "no scene is registered as \"" + name + "\"");
    }
    Scenes::LoadNow(*scene);
    ScreenView(width_, height_).FitCanvases();
    // Part of loading: the pictures of the scene's first look are prepared
    // before its first frame.
    renderer2d_->Prepare(ScreenView(width_, height_));
    const int frames = options_.benchmark > 0 ? options_.benchmark : options_.frames;
    const int rc = loop(frames);
    if (options_.benchmark > 0) printBenchmark();
    return rc;
  }

 private:
  int start() {
    if (headless_) {
      // No display needed: the offscreen driver (or the dummy one) and software drawing.
      const char* driver = std::getenv("SDL_VIDEODRIVER");
      if (driver == nullptr || std::string(driver) != "dummy") setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("cannot start SDL: ") + SDL_GetError());
    sdlStarted_ = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    std::string error;
    fonts_ = std::make_shared<FontLibrary>();
    if (!fonts_->Load(&error)) return fail(error);
    TextMeasurer::Set(std::make_shared<SdlTextMeasurer>(fonts_));

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (headless_ ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window_ = SDL_CreateWindow("Lumivale Poker", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.windowWidth,
                               options_.windowHeight, flags);
    if (window_ == nullptr) return fail(std::string("cannot open a window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_, 240, 400);
    if (!headless_ && graphicsCard()) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) {
      // The frame is composed in memory and copied to the window as it is:
      // a GL context behind the window's surface would only add a software
      // rasteriser's code (some 90 MB resident) and a copy.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) return fail(std::string("cannot draw: ") + SDL_GetError());
    renderer2d_ = std::make_unique<SdlRenderer>(renderer_, fonts_);
    PictureLoader::Set(std::make_shared<Prefetcher>(renderer2d_->textures()));
    resized();

    if (!headless_) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        auto audio = std::make_shared<SdlAudio>();
        if (audio->Open(&error)) {
          Audio::Set(audio);
        } else {
          logging::warning("no sound: " + error);
        }
      } else {
        logging::warning(std::string("no sound: ") + SDL_GetError());
      }
    }
    InputRouter::FollowTextFocus();
    FrameLoop::Main().SetInputPump([this] {
      // Canvases take the window's shape before input and updates see them.
      ScreenView(width_, height_).FitCanvases();
      // A text box destroyed last frame stops the text events before they come.
      TextFocus::Check();
      pumpEvents();
      PointerInput::Main().Tick();
    });
    return 0;
  }

  void resized() {
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_GetWindowSize(window_, &ww, &wh);
    width_ = std::max(w, 1);
    height_ = std::max(h, 1);
    scale_ = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.0f;
    Device::SetScreen(width_, height_, scale_);
    PointerInput::Main().SetScreen(width_, height_, scale_);
    input_.SetScreen(width_, height_, scale_);
  }

  void pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
      switch (input_.Handle(e)) {
        case InputRouter::Result::Quit:
          // The window closed, or a signal asked the process to stop.
          logging::info("asked to quit");
          // Quitting loses the focus for good: clocks stop and state is saved.
          AppFocus::Changed(false);
          quit_ = true;
          break;
        case InputRouter::Result::Resized: resized(); break;
        default: break;
      }
    }
  }

  int loop(int frames) {
    Clock& clock = Clock::Current();
    double last = clock.MonotonicSeconds();
    nextFrame_ = last;
    for (int n = 0; !quit_ && (frames == 0 || n < frames); ++n) {
      const double frameStart = clock.MonotonicSeconds();
      const std::string sceneBefore = options_.benchmark > 0 ? Scenes::CurrentName() : std::string();
      const double dt = headless_ ? FRAME_SECONDS : std::clamp(frameStart - last, 0.0, LONGEST_FRAME);
      last = frameStart;
      FrameLoop::Main().RunFrame(static_cast<float>(dt));
      tableOpened_ = tableOpened_ || Scenes::CurrentName() == GameBoardScene::SCENE || Scenes::PendingName() == GameBoardScene::SCENE;
      const double updated = clock.MonotonicSeconds();
      lastStats_ = renderer2d_->Draw(ScreenView(width_, height_));
      // Batched drawing happens here, so the draw time is the real one.
      SDL_RenderFlush(renderer_);
      const double drawn = clock.MonotonicSeconds();
      const bool lastFrame = frames != 0 && n + 1 == frames;
      if (lastFrame && !options_.screenshot.empty() && !saveScreenshot()) return 1;
      SDL_RenderPresent(renderer_);
      const double presented = clock.MonotonicSeconds();
      if (options_.benchmark > 0) {
        timing_.update.push_back(updated - frameStart);
        timing_.draw.push_back(drawn - updated);
        timing_.present.push_back(presented - drawn);
        timing_.loadedScene.push_back(Scenes::CurrentName() != sceneBefore);
      }
      // 60 frames a second: vsync paces a 60 Hz display; faster displays and
      // drivers that claim vsync without waiting are held back here.
      if (!headless_) {
        // Deadlines a frame apart keep the average at 60 however the sleeps round.
        const double now = clock.MonotonicSeconds();
        nextFrame_ = std::max(nextFrame_ + FRAME_SECONDS, now - FRAME_SECONDS);
        if (nextFrame_ - now > 0.001) SDL_Delay(static_cast<Uint32>((nextFrame_ - now) * 1000));
      }
    }
    // A table asked for on the command line that never opened (the screen
    // shown instead says why) fails the run.
    if (options_.table >= 0 && !tableOpened_) {
      std::fprintf(stderr, "lumipoker: table %d did not open\n", options_.table);
      return 1;
    }
    return 0;
  }

  bool saveScreenshot() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) return fail(std::string("screenshot: ") + SDL_GetError()) == 0;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (ok) ok = IMG_SavePNG(s, options_.screenshot.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "lumipoker: cannot write %s: %s\n", options_.screenshot.c_str(), SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
  }

  void printBenchmark() {
    std::printf("lumipoker benchmark: %zu frames of \"%s\" at %dx%d, software renderer\n", timing_.update.size(),
                Scenes::CurrentName().c_str(), width_, height_);
    std::printf("  drawn per frame: %d sprites, %d labels, %d glyphs\n", lastStats_.sprites, lastStats_.labels,
                lastStats_.glyphs);
    std::vector<double> total;
    for (size_t i = 0; i < timing_.update.size(); ++i) total.push_back(timing_.update[i] + timing_.draw[i]);
    Timing::report("update", timing_.update);
    Timing::report("draw", timing_.draw);
    Timing::report("update+draw", total);
    Timing::report("present", timing_.present);
    // The frames that load a scene (decoding its pictures and preparing
    // their first copies), then the first seconds after the last of them,
    // while the table brings in the pictures of its first hand.
    std::vector<double> loads;
    size_t afterLoad = 0;
    for (size_t i = 0; i < total.size(); ++i) {
      if (timing_.loadedScene[i]) {
        loads.push_back(total[i]);
        afterLoad = i + 1;
      }
    }
    Timing::report("scene loads", loads);
    if (total.size() > afterLoad + 360) {
      Timing::report("first 3 seconds", std::vector<double>(total.begin() + static_cast<long>(afterLoad),
                                                             total.begin() + static_cast<long>(afterLoad) + 180));
      Timing::report("after that", std::vector<double>(total.begin() + static_cast<long>(afterLoad) + 180, total.end()));
    }
  }

  void shutdown() {
    FrameLoop::Main().SetInputPump(nullptr);
    TextFocus::SetSwitch(nullptr);
    Scenes::Reset();
    Audio::Set(nullptr);
    TextMeasurer::Set(nullptr);
    PictureLoader::Set(nullptr);
    AIData::waitForBackground();
    renderer2d_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    fonts_.reset();
    if (sdlStarted_) {
      if (TTF_WasInit() != 0) TTF_Quit();
      IMG_Quit();
      SDL_Quit();
      sdlStarted_ = false;
    }
  }

  Options options_;
  bool headless_;
  bool sdlStarted_ = false;
  bool quit_ = false;
  bool tableOpened_ = false;
  double nextFrame_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::shared_ptr<FontLibrary> fonts_;
  std::unique_ptr<SdlRenderer> renderer2d_;
  int width_ = 1, height_ = 1;
  float scale_ = 1;
  InputRouter input_;
  Timing timing_;
  SdlRenderer::Stats lastStats_;
};

}  // namespace

// Whether SDL's video driver can open its display: "" when it can, else why not.
std::string displayProblem(const char* driver) {
  const bool sdlWasUp = SDL_WasInit(0) != 0;
  std::string why;
  if (SDL_VideoInit(driver) != 0) {
    why = SDL_GetError();
  } else {
    SDL_VideoQuit();
  }
  // The probe leaves SDL as it found it.
  if (!sdlWasUp) SDL_Quit();
  return why;
}

FrontEndChoice ChooseFrontEnd(const Options& options) {
  const auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr ? std::string() : std::string(v);
  };
  if (options.terminal) return {true, true, "--terminal asks for it"};
  if (!options.screenshot.empty() || options.benchmark > 0) return {false, true, "pictures are drawn offscreen"};
  if (!env("SDL_VIDEODRIVER").empty()) return {false, true, "SDL_VIDEODRIVER is " + env("SDL_VIDEODRIVER")};
  // A display that is named but does not answer (a stale DISPLAY over ssh,
  // an X server gone) would run the game in a window nobody sees.
  std::string unanswered;
  const auto tryDisplay = [&](const char* driver, const std::string& name) {
    const std::string why = displayProblem(driver);
    if (!why.empty()) unanswered += (unanswered.empty() ? "" : "; ") + name + " does not answer (" + why + ")";
    return why.empty();
  };
  if (!env("WAYLAND_DISPLAY").empty() && tryDisplay("wayland", "Wayland display " + env("WAYLAND_DISPLAY"))) {
    return {false, true, "Wayland display " + env("WAYLAND_DISPLAY")};
  }
  if (!env("DISPLAY").empty() && tryDisplay("x11", "display " + env("DISPLAY"))) {
    return {false, true, "display " + env("DISPLAY")};
  }
  const bool onTerminal = isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
  if (!unanswered.empty()) {
    if (onTerminal) return {true, true, unanswered + ": playing in the terminal", true};
    return {false, false, unanswered + ", and no terminal on stdin and stdout"};
  }
  if (onTerminal) return {true, true, "no display: DISPLAY and WAYLAND_DISPLAY are unset"};
  return {false, false, "no display (DISPLAY and WAYLAND_DISPLAY are unset) and no terminal on stdin and stdout"};
}

int RunFrontEnd(const Options& options) {
  const FrontEndChoice choice = ChooseFrontEnd(options);
  if (options.whichFrontEnd) {
    std::printf("Front end: %s (%s)\n", !choice.possible ? "none" : choice.terminal ? "terminal" : "window",
                choice.reason.c_str());
    return choice.possible ? 0 : 1;
  }
  if (!choice.possible) return fail("cannot play: " + choice.reason + "; run it in a terminal or with a display");
  std::string error;
  if (const int rc = applySettingsAndPrefs(options, &error); rc != 0) {
    fail(error);
    return rc;
  }
  // From here the saves leave the frame to the durable writer's thread;
  // whatever is still queued is written before the game exits.
  struct Writer {
    Writer() { DurableWriter::Main().Start(); }
    ~Writer() { DurableWriter::Main().Stop(); }
  } writer;
  if (choice.terminal) {
    // Said before the terminal is taken over (it shows again after the
    // game), and in the lobby.
    if (choice.fallback) std::fprintf(stderr, "lumipoker: %s\n", choice.reason.c_str());
    return terminal::RunTerminal(options.table, options.frames, choice.fallback ? choice.reason : std::string());
  }
  FrontEnd frontEnd(options);
  return frontEnd.Run();
}

}  // namespace lumi::app
