/*
 * Turns the command line's words into an Options value, or into an exit code with a text to show.
 * ParseOptions walks the words once from left to right and stops at the first one it cannot
 * accept, while small helpers check numbers, sizes, servers and preferences. A repeated option
 * replaces its earlier value, except that settings and preferences pile up in order. Rules that
 * compare options wait until the walk is over, so their order on the command line does not matter.
 */
#include "app/Options.h"

#include <algorithm>
#include <charconv>

#include "util/StringUtils.h"

namespace lumi::app {
namespace {

bool parseInt(const std::string& text, int low, int high, int* out) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // The whole text must be one number in range: "12x" stops before the end, an empty text or one
  // too large for an int sets ec. On failure *out keeps its old value.
  if (ec != std::errc() || p != end || v < low || v > high) return false;
  *out = v;
  return true;
}

bool parseWindow(const std::string& text, int* w, int* h) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  // "450x800" splits into 450 and 800; "450x800x2" fails because the second half is "800x2". A
  // good width is stored even when the height fails, but ParseOptions then drops the options
  // altogether.
  return parseInt(text.substr(0, x), 160, 8192, w) && parseInt(text.substr(x + 1), 160, 8192, h);
}

// Host names or addresses with an optional port, separated by commas.
bool validServers(const std::string& text) {
  if (text.empty() || text.front() == ',' || text.back() == ',' || text.find(",,") != std::string::npos) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                    c == ':' || c == ',' || c == '[' || c == ']';
    if (!ok) return false;
  }
  return true;
}

// The first entry whose port is not one from 1 to 65535 (or that names no
// host before its colon); empty when every entry is sound.
std::string badServerPort(const std::string& text) {
  size_t start = 0;
  // The last entry ends at text.size(), which puts start one past it and ends the loop: in
  // "a:80,b:90" start goes 0, 5, 10 against a size of 9.
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string entry = text.substr(start, comma - start);
    const size_t colon = entry.rfind(':');
    if (colon != std::string::npos) {
      const std::string digits = entry.substr(colon + 1);
      int port = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
      // Refuses ":80" (no host), "a:" (no digits), "a:80x" (text left over) and "a:70000" (over
      // 65535). An entry without a colon never gets here and passes.
      if (colon == 0 || digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || port < 1 || port > 65535) {
        return entry;
      }
    }
    start = comma + 1;
  }
  return {};
}

// A preference is a 32-bit whole number or a text; what looks like a number
// but is not one of those (too large, a fraction) would be stored as 0.
bool prefValue(const std::string& text) {
  if (text.empty() || !StringUtils::isNumber(text)) return true;
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // 2147483647 passes; 2147483648 no longer fits an int, so ec is set and the value is refused.
  return ec == std::errc() && p == end;
}

ParseResult fail(const std::string& why) { return {std::nullopt, 2, "lumipoker: " + why + "\n" + Usage()}; }

}  // namespace

std::string Usage() {
  return "usage: lumipoker [options]\n"
         "\n"
         "  --help                 show this text\n"
         "  --data-dir DIR         keep preferences and saved games in DIR\n"
         "  --app-id ID            run as this application identifier (picks the edition)\n"
         "  --servers A,B          league servers (host or host:port, comma separated)\n"
         "  --set KEY=VALUE        override a setting for this run\n"
         "  --pref KEY=VALUE       store a preference (for example prefs_animation=2, prefs_sound=1)\n"
         "  --window WxH           window size in points (default 450x800)\n"
         "  --scene NAME           open this scene instead of the first one\n"
         "  --table N              sit down at cash table N (0 grandma's, 1 to 7)\n"
         "  --tournament N         the tournament edition: enter or resume tournament N (0 the freeroll, 1 to 4)\n"
         "  --frames N             run N frames, then quit\n"
         "  --screenshot FILE      with --frames: draw offscreen and write the last frame as PNG\n"
         "  --benchmark N          time N frames of a table playing by itself offscreen and print the figures\n"
         "  --terminal             play in the terminal (the default where no display can be opened)\n"
         "  --which-front-end      say which front end would start, and why, then quit\n"
         "\n"
         "Keys: F fold, C check or call, R raise (again for more), 1 to 4 raise the minimum, half the pot, the pot or all in,\n"
         "N next hand, P replay the hand, H the last hands, Esc leave.\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return {std::nullopt, 0, Usage()};
    if (a == "--terminal") {
      o.terminal = true;
      continue;
    }
    if (a == "--which-front-end") {
      o.whichFrontEnd = true;
      continue;
    }
    // An option with a value must be listed here and have a branch below: missing here it is
    // reported as unknown, missing below its value is dropped silently.
    const bool takesValue = a == "--data-dir" || a == "--app-id" || a == "--servers" || a == "--set" || a == "--pref" ||
                            a == "--window" || a == "--screenshot" || a == "--frames" || a == "--benchmark" || a == "--scene" ||
                            a == "--table" || a == "--tournament";
    if (!takesValue) return fail("unknown option " + a);
    if (i + 1 >= args.size()) return fail(a + " needs a value");
    // The next word is taken as it is, even if it starts with dashes: "--data-dir --terminal"
    // names a folder.
    const std::string& v = args[++i];
    if (a == "--data-dir") {
      if (v.empty()) return fail("--data-dir needs a folder");
      o.dataDir = v;
    } else if (a == "--app-id") {
      if (v.empty()) return fail("--app-id needs an identifier");
      o.appId = v;
    } else if (a == "--servers") {
      if (!validServers(v)) return fail("--servers wants host[:port] entries separated by commas, not \"" + v + "\"");
      const std::string port = badServerPort(v);
      if (!port.empty()) return fail("--servers: \"" + port + "\" wants a host and a port from 1 to 65535");
      o.servers = v;
    } else if (a == "--set" || a == "--pref") {
      // Only the first equals sign splits, so "a=b=c" is key "a" with value "b=c". An empty key is
      // refused, an empty value is not.
      const size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0) return fail(a + " wants KEY=VALUE, not \"" + v + "\"");
      if (a == "--set") {
        o.settings.push_back(v);
      } else {
        const std::string value = v.substr(eq + 1);
        if (!prefValue(value)) return fail("--pref " + v.substr(0, eq) + " wants a whole number from -2147483648 to 2147483647 or a word, not \"" + value + "\"");
        o.prefs.emplace_back(v.substr(0, eq), value);
      }
    } else if (a == "--window") {
      if (!parseWindow(v, &o.windowWidth, &o.windowHeight)) return fail("--window wants WIDTHxHEIGHT (160 to 8192), not \"" + v + "\"");
    } else if (a == "--screenshot") {
      if (v.empty()) return fail("--screenshot needs a file");
      o.screenshot = v;
    } else if (a == "--frames") {
      // 0 is refused because it stands for no limit in the frame loop and for no count given in
      // the screenshot default below.
      if (!parseInt(v, 1, 1000000, &o.frames)) return fail("--frames wants a count from 1 to 1000000");
    } else if (a == "--benchmark") {
      if (!parseInt(v, 1, 1000000, &o.benchmark)) return fail("--benchmark wants a count from 1 to 1000000");
    } else if (a == "--table") {
      if (!parseInt(v, 0, 7, &o.table)) return fail("--table wants a table number from 0 to 7");
    } else if (a == "--tournament") {
      if (!parseInt(v, 0, 4, &o.tournament)) return fail("--tournament wants a tournament number from 0 to 4");
    } else if (a == "--scene") {
      if (v.empty()) return fail("--scene needs a name");
      o.scene = v;
    }
  }
  // ChooseFrontEnd looks at the terminal option first, so without this check the picture or the
  // timing would be left out without a word.
  if (o.terminal && (!o.screenshot.empty() || o.benchmark > 0)) return fail("--terminal draws no pictures: leave out --screenshot and --benchmark");
  // The screenshot is taken on the last frame, and a run without a frame limit has none. Offscreen
  // frames advance 1/60 second each, so 60 of them show the scene after one second of play.
  if (!o.screenshot.empty() && o.frames == 0) o.frames = 60;
  return {o, 0, ""};
}

}  // namespace lumi::app
