// Clay chips of every denomination, the coins of grandma's table, and their shadow.
#include <cmath>
#include <string>

#include "Art.h"
#include "Raster.h"

namespace lumi::art {
namespace {

constexpr int S = 128;
constexpr float PI = 3.14159265f;

// Colours are 0xRRGGBB. label shows the value as a plain number, coinLabel shows the same value
// counted in cents, so 1000 reads "1K" on the chip and "$10" on the coin.
struct ChipStyle {
  int value;
  uint32_t base, stripe, text;
  const char* label;
  const char* coinLabel;
};

// The denominations in order; chip pictures are named from the value.
const ChipStyle STYLES[14] = {
    {1, 0xF2F2EE, 0x2B5FB8, 0x2B2B2B, "1", "1\u00A2"},
    {5, 0xC8202E, 0xF7F7F7, 0xFFFFFF, "5", "5\u00A2"},
    {10, 0x1F56B5, 0xF7F7F7, 0xFFFFFF, "10", "10\u00A2"},
    {25, 0x1E8A3C, 0xF7F7F7, 0xFFFFFF, "25", "25\u00A2"},
    {100, 0x222226, 0xF7F7F7, 0xFFFFFF, "100", "$1"},
    {500, 0x6A2C91, 0xF2D024, 0xFFFFFF, "500", "$5"},
    {1000, 0xE8B400, 0x222226, 0x222226, "1K", "$10"},
    {5000, 0xE0681A, 0xF7F7F7, 0xFFFFFF, "5K", "$50"},
    {10000, 0x3FB7E8, 0xFFFFFF, 0x10324A, "10K", "$100"},
    {50000, 0xE8609A, 0xFFFFFF, 0xFFFFFF, "50K", "$500"},
    {100000, 0x9AA3AD, 0x222226, 0x1A1A1A, "100K", "$1K"},
    {500000, 0x008B8B, 0xFFD700, 0xFFFFFF, "500K", "$5K"},
    {1000000, 0xC9A227, 0x1A1A1A, 0x1A1A1A, "1M", "$10K"},
    {5000000, 0x5A0A18, 0xE9C46A, 0xE9C46A, "5M", "$50K"},
};

// Values not named here end as "chip5M". A new denomination above 5000 needs its own branch, or
// its picture would overwrite that file.
std::string chipName(int value) {
  if (value <= 5000) return "chip" + std::to_string(value) + "b";
  if (value == 10000) return "chip10k";
  if (value == 50000) return "chip50k";
  if (value == 100000) return "chip100k";
  if (value == 500000) return "chip500k";
  if (value == 1000000) return "chip1M";
  return "chip5M";
}

// The result lies between -PI and PI. Callers that split the circle into sectors add 2 * PI first,
// because fmod of a negative angle would be negative.
float angleOf(float x, float y) { return std::atan2(y - S / 2.0f, x - S / 2.0f); }

Raster chip(const ChipStyle& s) {
  Raster r(S, S);
  // A radius of 61 in a half width of 64 leaves 3 pixels free around the edge.
  const float c = S / 2.0f, R = 61;
  const RGBA base = hex(s.base), stripe = hex(s.stripe);
  // Body with a light from the top left.
  r.fill([=](float x, float y) { return sdCircle(x, y, c, c, R); },
         [=](float x, float y) { return mix(shade(base, 1.12f), shade(base, 0.78f), ((x - c) + (y - c)) / (4 * R) + 0.5f); });
  // Six edge inserts.
  r.fill(
      [=](float x, float y) {
        const float d = std::hypot(x - c, y - c);
        // The circle is cut into six sectors of 60 degrees. The shift by PI / 12 puts an insert's
        // middle at sector = PI / 12, so the insert at angle 0 isn't split at a sector border.
        const float sector = std::fmod(angleOf(x, y) + 2 * PI + PI / 12, PI / 3);
        // Angle times distance is a length along the arc, so an insert stays about 17 pixels wide
        // from its inner end to the rim instead of widening like a wedge.
        const float across = std::fabs(sector - PI / 12) * d - 8.5f;
        // The largest of several distances is their overlap: a point counts as inside only if it
        // lies within the rim, beyond 45 pixels and within the insert's width.
        return std::max({d - (R - 1), 45 - d, across});
      },
      [=](float x, float y) { return mix(shade(stripe, 1.05f), shade(stripe, 0.85f), ((x - c) + (y - c)) / (4 * R) + 0.5f); });
  // The rim's edge and the inlay.
  r.fill([=](float x, float y) { return sdRing(x, y, c, c, R - 0.5f, 1.0f); }, shade(base, 0.6f));
  r.fill([=](float x, float y) { return sdCircle(x, y, c, c, 42); }, shade(base, 0.7f));
  // Smaller by 2.5 pixels than the dark disc under it, which stays visible as a thin outline.
  r.fill([=](float x, float y) { return sdCircle(x, y, c, c, 39.5f); },
         [=](float x, float y) { return mix(shade(base, 1.22f), shade(base, 0.98f), (y - c + 40) / 80 + (x - c) / 400); });
  // A dashed ring inside the inlay.
  r.fill(
      [=](float x, float y) {
        // Sixteen sectors of 22.5 degrees, each drawn in its first half. The 1 below is enough to
        // push the coverage to zero, and the -1 leaves the ring's own distance in charge.
        const float sector = std::fmod(angleOf(x, y) + 2 * PI, PI / 8);
        return std::max(sdRing(x, y, c, c, 34.5f, 1.3f), sector < PI / 16 ? -1.0f : 1.0f);
      },
      hex(s.stripe, 0.75f));
  drawTextFit(r, s.label, c, c, 24, 54, hex(s.text), true);
  return r;
}

// index is the place in STYLES and picks the metal: 0 is the one-cent coin, 1 to 3 are the 5, 10
// and 25 cent coins, and the dollars start at 4. Inserting a row would shift these limits.
Raster coin(const ChipStyle& s, int index) {
  Raster r(S, S);
  const float c = S / 2.0f, R = 61;
  // Copper, then silver, then gold for the dollar coins.
  const RGBA metal = index == 0 ? hex(0xC07A45) : index <= 3 ? hex(0xC9CDD3) : hex(0xD9B44A);
  r.fill([=](float x, float y) { return sdCircle(x, y, c, c, R); },
         [=](float x, float y) {
           // Reeded edge: fine radial ridges on the rim.
           const float d = std::hypot(x - c, y - c);
           // The cosine gives 90 ridges with a brightness from 0.76 to 1. A whole number of them
           // is needed for the pattern to join up where the angle jumps from PI to -PI.
           const float ridge = d > R - 7 ? 0.88f + 0.12f * std::cos(angleOf(x, y) * 90) : 1.0f;
           return shade(mix(shade(metal, 1.25f), shade(metal, 0.72f), ((x - c) + (y - c)) / (4 * R) + 0.5f), ridge);
         });
  r.fill([=](float x, float y) { return sdRing(x, y, c, c, R - 9, 1.6f); }, shade(metal, 0.7f));
  r.fill([=](float x, float y) { return sdCircle(x, y, c, c, R - 11); },
         [=](float x, float y) { return mix(shade(metal, 1.15f), shade(metal, 0.85f), ((x - c) - (y - c)) / (4 * R) + 0.5f); });
  // The dark copy, moved 1.5 pixels down and right, has to come first so that the bright one
  // covers it and looks raised.
  drawTextFit(r, s.coinLabel, c + 1.5f, c + 1.5f, 30, 80, shade(metal, 0.45f), true);
  drawTextFit(r, s.coinLabel, c, c, 30, 80, shade(metal, 1.3f), true);
  return r;
}

Raster chipShadow() {
  Raster r(S, S);
  // The fade reaches 7.5 pixels past the radius, to 61.5, and so ends inside the half width of 64.
  r.softFill([](float x, float y) { return sdCircle(x, y, S / 2.0f, S / 2.0f, 54); }, hex(0x000000, 0.9f), 10);
  return r;
}

}  // namespace

int makeChips(const std::filesystem::path& out) {
  std::filesystem::create_directories(out / "chips");
  int written = 0;
  auto save = [&](const Raster& r, const std::string& name) {
    if (!r.savePng((out / "chips" / (name + ".png")).string())) return false;
    ++written;
    return true;
  };
  // Two pictures for each of the 14 styles plus the shadow make 29 files on a full run.
  for (int i = 0; i < 14; ++i) {
    const ChipStyle& s = STYLES[i];
    if (!save(chip(s), chipName(s.value)) || !save(coin(s, i), std::to_string(s.value) + "c")) return -1;
  }
  if (!save(chipShadow(), "chip_shadow")) return -1;
  return written;
}

}  // namespace lumi::art
