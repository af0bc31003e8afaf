// Opponent portraits: an emoji from the colour emoji font on a round
// backdrop coloured by the character's category.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Art.h"
#include "Raster.h"

namespace lumi::art {
namespace {

constexpr int S = 160;

// Each pair is the light colour near the middle and the dark one towards the rim. The map is built
// once, on the first call.
const std::map<std::string, std::pair<uint32_t, uint32_t>>& categoryColours() {
  static const std::map<std::string, std::pair<uint32_t, uint32_t>> colours = {
      {"cats", {0xF6C28B, 0xC9773A}},      {"dogs", {0xB9E3A8, 0x5C9E4A}},       {"women", {0xF5B8CF, 0xB5497A}},
      {"men", {0xA9CBF0, 0x3F6FAE}},       {"presidents", {0xE8E2D0, 0x9C2B2B}}, {"humanoids", {0xC9B6F2, 0x6A4BB0}},
      {"aliens", {0xA8F0DC, 0x1F8F74}},    {"energy", {0xFFF1A6, 0xE08E0B}},
  };
  return colours;
}

Raster portrait(const std::string& category, const std::string& emoji, int index) {
  Raster r(S, S);
  const float c = S / 2.0f;
  auto it = categoryColours().find(category);
  // A category that is not in the map is no error: the portrait gets a grey backdrop.
  const auto [lightHex, darkHex] = it != categoryColours().end() ? it->second : std::pair<uint32_t, uint32_t>{0xDDDDDD, 0x777777};
  // Neighbours in a category get slightly different light, so repeated emoji still differ.
  const RGBA light = shade(hex(lightHex), 0.92f + 0.04f * static_cast<float>(index % 4));
  const RGBA dark = hex(darkHex);
  // The gradient starts at (64, 56), up and left of the centre at 80, so the disc looks lit from
  // there.
  r.fill([=](float x, float y) { return sdCircle(x, y, c, c, 76); },
         [=](float x, float y) { return mix(light, dark, std::hypot(x - c * 0.8f, y - c * 0.7f) / 120); });
  r.fill([=](float x, float y) { return sdRing(x, y, c, c, 75, 2.5f); }, hex(0xFFFFFF, 0.85f));
  Raster glyph = Fonts::Emoji(emoji);
  // Cropping away the empty margins makes the size and the centring below go by what is visible.
  // The longer side becomes 112 pixels and the proportions are kept.
  Raster ink = crop(glyph, inkBox(glyph));
  const float scale = 112.0f / static_cast<float>(std::max(ink.width(), ink.height()));
  const float w = static_cast<float>(ink.width()) * scale, h = static_cast<float>(ink.height()) * scale;
  r.draw(ink, c - w / 2, c - h / 2 + 4, w, h);
  return r;
}

}  // namespace

int makePortraits(const std::filesystem::path& out, const std::filesystem::path& list) {
  std::ifstream in(list);
  // The list is opened before the folder is made, so a missing list leaves nothing behind.
  if (!in) return -1;
  std::filesystem::create_directories(out / "portraits");
  std::map<std::string, int> perCategory;
  int written = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string category, name, emoji;
    // A line with fewer than three fields ends the whole run; anything after the third is ignored.
    if (!(fields >> category >> name >> emoji)) return -1;
    // Picture names become file names: keep them plain.
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) return -1;
    // A category seen for the first time starts at 0, and the index then counts its portraits in
    // list order. Reordering the list therefore changes their light.
    if (!portrait(category, emoji, perCategory[category]++).savePng((out / "portraits" / (name + ".png")).string())) return -1;
    ++written;
  }
  return written;
}

}  // namespace lumi::art
