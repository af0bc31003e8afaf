// lumiart: makes the game's pictures and sounds.
//   lumiart --out DIR [--portraits FILE] [--only cards|chips|table|portraits|sounds]
//   lumiart --sheet FOLDER OUT.png   (a contact sheet of a folder's pictures)
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <string>

#include "Art.h"
#include "Raster.h"

namespace {

// A contact sheet of every picture in a folder, for looking at the art.
int sheet(const std::string& folder, const std::string& file) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() == ".png") files.push_back(e.path());
  }
  // Directory iteration has no set order, so sorting by path keeps each picture's cell the same
  // from run to run.
  std::sort(files.begin(), files.end());
  constexpr int CELL = 132, COLUMNS = 12;
  // Rounds up, so 25 pictures take 3 rows. An empty folder gives 0, which the next line raises to
  // 1 so the sheet still has a height.
  const int rows = static_cast<int>((files.size() + COLUMNS - 1) / COLUMNS);
  lumi::art::Raster out(CELL * COLUMNS, CELL * std::max(rows, 1));
  out.fill([](float, float) { return -1.0f; }, lumi::art::hex(0x335544));
  for (size_t i = 0; i < files.size(); ++i) {
    SDL_Surface* loaded = IMG_Load(files[i].string().c_str());
    // A picture that can't be loaded leaves its cell blank, since i still moves on.
    if (loaded == nullptr) continue;
    // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, which the p[0] to p[3]
    // reads below depend on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    lumi::art::Raster r(s->w, s->h);
    const auto* bytes = static_cast<const uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
      for (int x = 0; x < s->w; ++x) {
        // Rows are stepped by pitch, in bytes, because SDL may pad a row beyond w * 4.
        const uint8_t* p = bytes + y * s->pitch + x * 4;
        r.at(x, y) = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
      }
    }
    // The longer side becomes 124 pixels, leaving at least 4 free on each side of the 132 cell. A
    // 248x124 picture gets k = 0.5, is drawn 124x62, and sits 4 in and 35 down from its cell's
    // corner.
    const float k = 124.0f / static_cast<float>(std::max(s->w, s->h));
    const float w = static_cast<float>(s->w) * k, h = static_cast<float>(s->h) * k;
    const float x0 = static_cast<float>((i % COLUMNS) * CELL) + (CELL - w) / 2;
    const float y0 = static_cast<float>((i / COLUMNS) * CELL) + (CELL - h) / 2;
    out.draw(r, x0, y0, w, h);
    SDL_FreeSurface(s);
  }
  return out.savePng(file) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Taken only with exactly two values after --sheet; otherwise the option loop below rejects it
  // as unknown.
  if (argc == 4 && std::string(argv[1]) == "--sheet") {
    SDL_Init(0);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return sheet(argv[2], argv[3]);
  }
  std::string out, portraits, only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last, without its value, fails this test and is reported as unknown. A
    // repeated option keeps its last value.
    if ((a == "--out" || a == "--portraits" || a == "--only") && i + 1 < argc) {
      (a == "--out" ? out : a == "--portraits" ? portraits : only) = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::printf("usage: lumiart --out DIR [--portraits FILE] [--only cards|chips|table|portraits|sounds]\n");
      return 0;
    } else {
      std::fprintf(stderr, "lumiart: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: lumiart --out DIR [--portraits FILE] [--only KIND]\n");
    return 2;
  }
  std::string error;
  if (SDL_Init(0) != 0 || !lumi::art::Fonts::Init(&error)) {
    // An empty error means the font setup left no message, as when SDL_Init failed first and
    // Fonts::Init was skipped, so SDL's own text is shown.
    std::fprintf(stderr, "lumiart: %s\n", error.empty() ? SDL_GetError() : error.c_str());
    return 1;
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  struct Kind {
    const char* name;
    // Returns the number of files made, or a negative number on failure. The lambdas capture
    // nothing, so they convert to this plain pointer; portraits without a list count as 0 files.
    int (*make)(const std::filesystem::path&, const std::string&);
  };
  const Kind kinds[] = {
      {"cards", [](const std::filesystem::path& o, const std::string&) { return lumi::art::makeCards(o); }},
      {"chips", [](const std::filesystem::path& o, const std::string&) { return lumi::art::makeChips(o); }},
      {"table", [](const std::filesystem::path& o, const std::string&) { return lumi::art::makeTable(o); }},
      {"portraits",
       [](const std::filesystem::path& o, const std::string& list) { return list.empty() ? 0 : lumi::art::makePortraits(o, list); }},
      {"sounds", [](const std::filesystem::path& o, const std::string&) { return lumi::art::makeSounds(o); }},
  };
  int status = 0, total = 0;
  for (const Kind& k : kinds) {
    if (!only.empty() && only != k.name) continue;
    const int n = k.make(out, portraits);
    if (n < 0) {
      std::fprintf(stderr, "lumiart: making %s failed\n", k.name);
      status = 1;
      // Later kinds are skipped, but the cleanup below still runs.
      break;
    }
    total += n;
  }
  if (status == 0) std::printf("lumiart: %d files in %s\n", total, out.c_str());
  lumi::art::Fonts::Quit();
  IMG_Quit();
  SDL_Quit();
  return status;
}
