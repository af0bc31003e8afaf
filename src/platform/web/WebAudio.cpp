/*
 * Plays a clip in the browser by handing its bytes to the page's LumiSound object once, then
 * asking for it by name. Names already loaded or found missing are remembered, so neither is
 * fetched again.
 */
#include "platform/web/WebAudio.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include "platform/Resources.h"
#include "util/Log.h"

// slice copies the bytes out of the module's memory, which Play frees when it returns.
EM_JS(void, lumi_sound_load, (const char* name, const uint8_t* bytes, int size), {
  LumiSound.load(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, lumi_sound_play, (const char* name, float gain), { LumiSound.play(UTF8ToString(name), gain); });

namespace lumi::web {

void WebAudio::Play(const std::string& clip, float depth) {
  // The page's audio lives on its own thread.
  if (emscripten_is_main_browser_thread() == 0) return;
  const std::string name = ResourceName(clip);
  if (missing_.count(name) != 0) return;
  if (loaded_.count(name) == 0) {
    const auto bytes = Resources::LoadBytes(name);
    if (!bytes) {
      missing_.insert(name);
      if (FirstReportOfMissing(clip)) logging::warning("no sound \"" + clip + "\"; it stays silent");
      return;
    }
    lumi_sound_load(name.c_str(), bytes->data(), static_cast<int>(bytes->size()));
    // Marked only after the load call, which must come before the first play.
    loaded_.insert(name);
  }
  lumi_sound_play(name.c_str(), GainForDepth(depth));
}

}  // namespace lumi::web
