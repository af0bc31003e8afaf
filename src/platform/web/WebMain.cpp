// lumipoker in a browser: the page's canvas is the screen, its pointer and
// touch events the finger, the page's keys the keyboard. The browser drives
// the frames (requestAnimationFrame); the data folder lives in IndexedDB
// (mounted and loaded by lumi.js before this runs).
#include <emscripten.h>
#include <emscripten/html5.h>
#include <spawn.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <cstdio>
#include <string>

#include "game/GameParts.h"
#include "lobby/GameStartup.h"
#include "platform/AppFocus.h"
#include "platform/Audio.h"
#include "platform/DataFolder.h"
#include "platform/DrawList.h"
#include "platform/Device.h"
#include "platform/EntryScene.h"
#include "platform/FrameLoop.h"
#include "platform/Links.h"
#include "platform/Keys.h"
#include "platform/PictureLoader.h"
#include "platform/PointerInput.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "platform/Settings.h"
#include "platform/Startup.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebCanvas.h"
#include "platform/web/WebLeague.h"
#include "platform/web/WebText.h"
#include "table/Sounds.h"
#include "util/Log.h"

EM_JS(int, lumi_page_ready, (), { return LumiCanvas.ready() ? 1 : 0; });
EM_JS(void, lumi_page_status, (const char* text), { LumiCanvas.status(UTF8ToString(text)); });
EM_JS(void, lumi_page_drawn, (const char* scene, int sprites, int labels, double ms), { LumiCanvas.drawn(UTF8ToString(scene), sprites, labels, ms); });
// The page address's "set" parameters ("?set=table.number=2&set=..."), one a line.
EM_JS(char*, lumi_page_settings, (), {
  var text = new URLSearchParams(location.search).getAll('set').join('\n');
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// The site's league servers (league-servers.txt beside the page), or "".
EM_JS(char*, lumi_league_servers, (), {
  var text = LumiLeague.servers || "";
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// Why the data folder cannot be kept (private mode, no storage), or "".
EM_JS(char*, lumi_storage_problem, (), {
  var text = Module.lumiStorageProblem || "";
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

// With noopener, window.open returns null even when the tab opens, so its result cannot tell
// success from failure and 1 is returned either way.
EM_JS(int, lumi_open_link, (const char* url), {
  var w = window.open(UTF8ToString(url), '_blank', 'noopener');
  return 1;
});

// A page starts no programs: links go to the browser (the opener below), and
// nothing else in the game spawns one.
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*, char* const[],
                            char* const[]) {
  // posix_spawnp reports failure by returning the error number, not through errno.
  return ENOSYS;
}

namespace lumi::web {
namespace {

// In seconds. After a tab has been hidden for 5 seconds the next frame advances the game by 0.1,
// not by 5.
constexpr double LONGEST_FRAME = 0.1;
// The settings a page address may set.
const std::string ADDRESS_SETTINGS[] = {"table.number", "tournament.number", "table.autoplay"};

// One pointer change, in canvas pixels, waiting for the next frame. The mouse has id 0 and fingers
// count from 1.
struct PointerEvent {
  enum Kind { Press, Move, Release } kind;
  Vec2 at;
  int id;
};

// Ties the page to the game: browser callbacks queue pointer events, Tick runs once per animation
// frame, and the input pump hands the queue to the game inside that frame. The callbacks and the
// pump hold its bare address, so the object has to outlive them; main creates it and nothing
// deletes it.
class WebFrontEnd : public PictureLoader {
 public:
  // Runs once, from Tick. Any failure goes through fail, which leaves the message on the page and
  // stops later frames. The canvas exists before the picture loader is set, and the screen size is
  // known before the first scene loads.
  bool Start() {
    std::string error;
    if (!text_->Load(&error)) return fail(error);
    TextMeasurer::Set(text_);
    Resources::SetRoot("/resources");
    // The string was allocated on the page's side with _malloc, so it is copied and then freed
    // here; the other two page strings are handled likewise.
    char* problem = lumi_storage_problem();
    storageProblem_ = problem;
    free(problem);
    if (!storageProblem_.empty()) logging::warning("the game's data is not kept: " + storageProblem_);
    // Storage that will not last only earns the warning above and the game goes on, but a folder
    // that cannot be used at all ends the start.
    if (const std::string why = DataFolder::Problem(DataFolder::DefaultPath()); !why.empty()) {
      return fail("the data folder cannot be used: " + why);
    }
    // The league servers the site names, as the desktop's --servers would.
    char* servers = lumi_league_servers();
    // An empty list leaves the setting as it is.
    if (servers[0] != '\0') Settings::Override("league.servers", servers);
    free(servers);
    SetLeagueExchange(BrowserLeagueExchange);
    if (!Settings::LoadFile(Settings::DefaultFile(), &error)) return fail(error);
    // The address's settings, as --set gives them on the desktop (a table
    // to open, a table that plays itself for the figures).
    char* settings = lumi_page_settings();
    const std::string assignments = settings;
    free(settings);
    size_t from = 0;
    while (from < assignments.size()) {
      // The last line has no newline, so find gives npos and min cuts it to the text's end. In
      // "table.number=2\ntable.autoplay=1" the first end is 14 and the next line starts at 15.
      const size_t end = std::min(assignments.find('\n', from), assignments.size());
      const std::string one = assignments.substr(from, end - from);
      from = end + 1;
      if (one.empty()) continue;
      // Anyone can send a link: only what picks a screen is taken from
      // one, never where the league servers are or what is sent to them.
      const std::string key = one.substr(0, one.find('='));
      // The whole key must match. A line without "=" is its own key, and if listed it goes on to
      // OverrideChecked.
      if (std::find(std::begin(ADDRESS_SETTINGS), std::end(ADDRESS_SETTINGS), key) == std::end(ADDRESS_SETTINGS)) {
        logging::warning("the address's set=" + one + " is refused: only table.number, tournament.number and table.autoplay may be set there");
        continue;
      }
      std::string why;
      if (!Settings::OverrideChecked(one, &why)) logging::warning("the address's set=" + one + " is refused: " + why);
    }
    Prefs::Use(std::make_shared<Prefs>(DataFolder::Path() / "prefs"));
    canvas_ = std::make_unique<WebCanvas>(*text_);
    Audio::Set(std::make_shared<WebAudio>());
    Links::SetOpener([](const std::string& url) { return lumi_open_link(url.c_str()) != 0; });
    listen();
    // Canvases are fitted to the current size before any event is delivered, so taps meet the
    // layout of this frame. Events go out oldest first, and a press and release that both came
    // between two frames are delivered in that order in one pump. Tick follows once the queue is
    // empty.
    FrameLoop::Main().SetInputPump([this] {
      ScreenView(width_, height_).FitCanvases();
      TextFocus::Check();
      while (!events_.empty()) {
        const PointerEvent e = events_.front();
        events_.pop_front();
        PointerInput& p = PointerInput::Main();
        if (e.kind == PointerEvent::Press) p.Press(e.at, e.id);
        if (e.kind == PointerEvent::Move) p.Move(e.at, e.id);
        if (e.kind == PointerEvent::Release) p.Release(e.at, e.id);
      }
      PointerInput::Main().Tick();
    });
    // The empty deleter keeps the loader's shared pointer from deleting this object, which it does
    // not own.
    PictureLoader::Set(std::shared_ptr<PictureLoader>(this, [](PictureLoader*) {}));
    GameStartup::waitForData() = false;
    Startup::Run();
    const std::optional<SceneId> scene = EntryScene::Choose();
    if (!scene || !Scenes::IsRegistered(*scene)) return fail("no scene to open");
    // Width, height and scale are still zero here; the scene must not load against an unknown
    // screen.
    resized();
    Scenes::LoadNow(*scene);
    return true;
  }

  void Prefetch(const std::string& picture) override {
    // The picture is dated with the current frame, so trim keeps it for KEPT_FRAMES frames even if
    // no sprite shows it yet.
    if (canvas_) canvas_->Prefetch(picture);
  }

  // Size first, then the game's step, then the drawing, so that all three agree on one screen
  // size. The size is asked for in every frame, which also catches a changed pixel ratio when the
  // page is zoomed or moved to another display.
  void Frame() {
    if (failed_) return;
    resized();
    const double now = emscripten_get_now() / 1000.0;
    // The first frame has nothing to measure from and counts as a sixtieth of a second. The lower
    // bound keeps time from running backwards.
    const double dt = last_ == 0 ? 1.0 / 60 : std::clamp(now - last_, 0.0, LONGEST_FRAME);
    last_ = now;
    FrameLoop::Main().RunFrame(static_cast<float>(dt));
    const WebCanvas::Stats stats = canvas_->Draw(ScreenView(width_, height_));
    // The time reported covers the game's step and the drawing, in milliseconds; now is in
    // seconds, hence the factor.
    lumi_page_drawn(Scenes::CurrentName().c_str(), stats.sprites, stats.labels, emscripten_get_now() - now * 1000.0);
  }

  bool failed() const { return failed_; }

 private:
  // Returns false so that Start can report and leave in one statement.
  bool fail(const std::string& why) {
    logging::error(why);
    lumi_page_status(("The game cannot start: " + why).c_str());
    failed_ = true;
    return false;
  }

  // The canvas gets one pixel per device pixel: 400 by 300 CSS pixels at ratio 2 make 800 by 600.
  // The ratio is at least 1, and so is each side, even while the element has no size. Device and
  // PointerInput are told the same numbers the canvas gets.
  void resized() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double dpr = std::max(1.0, emscripten_get_device_pixel_ratio());
    const int w = std::max(1, static_cast<int>(std::lround(cssW * dpr)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * dpr)));
    if (w == width_ && h == height_ && dpr == scale_) return;
    width_ = w;
    height_ = h;
    scale_ = static_cast<float>(dpr);
    emscripten_set_canvas_element_size("#canvas", w, h);
    Device::SetScreen(width_, height_, scale_);
    PointerInput::Main().SetScreen(width_, height_, scale_);
  }

  // Events come in CSS pixels while the game works in canvas pixels: at scale 2 the point (100,
  // 40) becomes (200, 80).
  Vec2 pixels(long x, long y) const {
    return {static_cast<float>(x) * scale_, static_cast<float>(y) * scale_};
  }

  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* fe = static_cast<WebFrontEnd*>(self);
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      // The list also holds fingers that rest unmoved while another one acts; only those that
      // changed are queued.
      if (!t.isChanged) continue;
      // Adding 1 keeps the first finger off the mouse's id: identifier 0 becomes 1, and 1 becomes
      // 2. The mask drops the sign bit so that the id is not negative.
      PointerEvent ev{PointerEvent::Move, fe->pixels(t.targetX, t.targetY), static_cast<int>(t.identifier & 0x7FFFFFFF) + 1};
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) ev.kind = PointerEvent::Press;
      // A cancelled touch ends as a release too, otherwise the game would go on holding a finger
      // that is gone.
      if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) ev.kind = PointerEvent::Release;
      fe->events_.push_back(ev);
    }
    // No scrolling, zooming or mouse events made up from the touch.
    return EM_TRUE;
  }

  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* fe = static_cast<WebFrontEnd*>(self);
    // The button field means nothing for a move, so only presses and releases are limited to the
    // main button.
    if (type != EMSCRIPTEN_EVENT_MOUSEMOVE && e->button != 0) return EM_FALSE;
    PointerEvent ev{PointerEvent::Move, fe->pixels(e->targetX, e->targetY), 0};
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      ev.kind = PointerEvent::Press;
      fe->mouseDown_ = true;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
      // Releases are heard on the whole window, so one whose press was not on the canvas is left
      // to the page.
      if (!fe->mouseDown_) return EM_FALSE;
      ev.kind = PointerEvent::Release;
      fe->mouseDown_ = false;
    }
    fe->events_.push_back(ev);
    return EM_TRUE;
  }

  // Goes by the character typed, not the key's place on the keyboard, so other layouts give the
  // letter they show. Both cases give the same Key: "c" and "C" are Key::A + 2. This needs the
  // letters and the digits to be consecutive in Key.
  static Key keyFor(const std::string& key, const std::string& code) {
    if (key.size() == 1) {
      const char c = key[0];
      if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
      if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
      if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Digit0) + (c - '0'));
      if (c == ' ') return Key::Space;
    }
    static const std::pair<const char*, Key> NAMED[] = {
        {"Escape", Key::Escape}, {"Enter", Key::Return}, {"Tab", Key::Tab}, {"Backspace", Key::Backspace},
        {"Delete", Key::Delete}, {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right}, {"ArrowUp", Key::Up},
        {"ArrowDown", Key::Down}, {"Home", Key::Home}, {"End", Key::End}, {"PageUp", Key::PageUp},
        {"PageDown", Key::PageDown}};
    for (const auto& [name, k] : NAMED) {
      if (key == name) return k;
    }
    (void)code;
    return Key::None;
  }

  static EM_BOOL onKey(int /*type*/, const EmscriptenKeyboardEvent* e, void* /*self*/) {
    // Combinations such as Ctrl+R stay with the browser.
    if (e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
    const std::string key = e->key;
    const Key k = keyFor(key, e->code);
    bool handled = KeyInput::Press(k, e->repeat != 0);
    // A printable key is typed text while a text box holds the focus.
    if (TextFocus::Active() && !key.empty() && (key.size() == 1 || static_cast<unsigned char>(key[0]) >= 0x80) &&
        !(key.size() > 1 && key[0] >= 'A' && key[0] <= 'Z')) {
      // Type comes first in the expression so that it runs even if Press already took the key. "a"
      // gets here, and so does "é", whose first byte is 0xC3, but "Enter" does not.
      handled = KeyInput::Type(key) || handled;
    }
    // True keeps the browser from acting on the key as well, such as scrolling on Space; keys the
    // game does not use keep their effect in the page.
    return handled ? EM_TRUE : EM_FALSE;
  }

  static EM_BOOL onVisibility(int /*type*/, const EmscriptenVisibilityChangeEvent* e, void* /*self*/) {
    // A hidden page may be killed without warning: clocks stop and state is saved now.
    AppFocus::Changed(e->hidden == 0);
    return EM_FALSE;
  }

  void listen() {
    emscripten_set_touchstart_callback("#canvas", this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback("#canvas", this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback("#canvas", this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback("#canvas", this, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback("#canvas", this, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback("#canvas", this, EM_TRUE, onMouse);
    // Bound to the window, not the canvas, so a drag that ends outside the canvas still gets its
    // release.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
  }

  // Shared with TextMeasurer. The canvas holds a plain reference to it, so it is declared first
  // and destroyed last.
  std::shared_ptr<WebTextMeasurer> text_ = std::make_shared<WebTextMeasurer>();
  std::unique_ptr<WebCanvas> canvas_;
  std::deque<PointerEvent> events_;
  std::string storageProblem_;
  int width_ = 0, height_ = 0;
  float scale_ = 0;
  // Start of the last frame in seconds; 0 means there was none yet.
  double last_ = 0;
  bool mouseDown_ = false;
  bool failed_ = false;
  bool started_ = false;

 public:
  // The first frames wait for the page's fonts; then the game starts.
  void Tick() {
    if (!started_) {
      if (lumi_page_ready() == 0) return;
      // Set before Start, so a start that fails is not tried again; later ticks then end at
      // Frame's check of failed_.
      started_ = true;
      if (!Start()) return;
    }
    Frame();
  }
};

WebFrontEnd* frontEnd = nullptr;

}  // namespace
}  // namespace lumi::web

int main() {
  // The page's game runs in the process's session: its parts registered once.
  lumi::Session::Current().provide<lumi::TableSoundPlayer>(std::make_unique<lumi::SoundsPlayer>());
  lumi::RegisterGameParts();
  lumi::web::frontEnd = new lumi::web::WebFrontEnd();
  // Rate 0 means the browser's animation frames. The final 0 makes the call return at once, so
  // main ends while the loop goes on, which is why the front end lives on the heap.
  emscripten_set_main_loop([] { lumi::web::frontEnd->Tick(); }, 0, 0);
  return 0;
}

// For the browser tests: what the screen shows as text and which objects
// take taps, where (CSS pixels), with the scene's name, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lumi_test_labels() {
  // Static so that the returned pointer outlives the call; the next call overwrites the text.
  static std::string out;
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const double dpr = std::max(1.0, emscripten_get_device_pixel_ratio());
  // The same sums as in resized, so the positions match what is on the screen.
  const int w = std::max(1, static_cast<int>(std::lround(cssW * dpr)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * dpr)));
  const auto quote = [](const std::string& s) {
    std::string q = "\"";
    for (const char c : s) {
      if (c == '"' || c == '\\') {
        q += '\\';
        q += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        q += buf;
      } else {
        q += c;
      }
    }
    return q + "\"";
  };
  std::string labels, taps;
  for (const lumi::DrawItem& item : lumi::DrawList::Build(lumi::ScreenView(w, h))) {
    const bool label = item.kind == lumi::DrawItem::Kind::Label && !item.label->text.empty() && item.opacity > 0.002f;
    // An item can enter both lists: a visible label that also takes taps is given once as text and
    // once by its object's name.
    if (!label && !item.hittable) continue;
    lumi::Vec2 c[4];
    item.ScreenCorners(c);
    // Corners 0 and 2 are opposite, so their midpoint is the item's centre. At ratio 2, x values
    // of 200 and 600 give 400 canvas pixels, or 200 CSS pixels.
    const float x = (c[0].x + c[2].x) / 2 / static_cast<float>(dpr), y = (c[0].y + c[2].y) / 2 / static_cast<float>(dpr);
    const std::string at = ",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
    if (label) labels += (labels.empty() ? "" : ",") + ("{\"text\":" + quote(item.label->text) + at);
    if (item.hittable && item.object != nullptr) taps += (taps.empty() ? "" : ",") + ("{\"name\":" + quote(item.object->name) + at);
  }
  out = "{\"scene\":" + quote(lumi::Scenes::CurrentName()) + ",\"labels\":[" + labels + "],\"taps\":[" + taps + "]}";
  return out.c_str();
}
