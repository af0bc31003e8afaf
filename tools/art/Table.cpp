// Felts for the eight tables, the dealer button, the table's buttons and backdrops.
#include <cmath>
#include <cstdint>
#include <string>

#include "Art.h"
#include "Raster.h"

namespace lumi::art {
namespace {

// Paints the table's pictures and saves them under felts/, buttons/ and lobby/. Each painter
// starts a fresh Raster and lays shapes over one another from back to front, usually shadow, then
// body, then outline or icon, so the order of the calls decides what stays visible. Shapes are
// signed-distance lambdas in pixels with y growing downwards, and colours can be lambdas over the
// same coordinates. makeTable runs the painters one by one and counts the files that were saved.
constexpr float PI = 3.14159265f;

struct FeltStyle {
  uint32_t cloth;
  uint32_t rail;
  uint32_t room;
};

// One cloth colour per table: grandma's kitchen table, then green, blue, red,
// purple, teal, charcoal and plum for the high-stakes room.
const FeltStyle FELTS[8] = {
    {0xB0602F, 0x6B3F1F, 0x2A1A10}, {0x1F7A3A, 0x23160E, 0x0B1A10}, {0x1D5FA8, 0x1B1B22, 0x0A1222},
    {0x9C1F2E, 0x1E1410, 0x1C0A0C}, {0x5B2A86, 0x1A1420, 0x120A1C}, {0x0E7C7B, 0x14201F, 0x061616},
    {0x3A4350, 0x111111, 0x0B0C0F}, {0x7A1F5C, 0x8C6A2A, 0x180814},
};

// Hashes a pixel position to a value from 0 to 1. It keeps no state, so a pixel gets the same
// grain every time; the unsigned arithmetic wraps by definition.
float grain(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

Raster felt(const FeltStyle& s) {
  constexpr int W = 720, H = 1280;
  Raster r(W, H);
  const float cx = W / 2.0f, cy = H / 2.0f;
  const RGBA room = hex(s.room), cloth = hex(s.cloth), rail = hex(s.rail);
  // A distance of -1 everywhere covers the whole picture, which keeps the felt opaque as saveJpg
  // needs.
  r.fill([](float, float) { return -1.0f; },
         [=](float x, float y) { return mix(shade(room, 1.35f), room, std::hypot(x - cx, (y - cy) * 0.6f) / 600); });
  const float hw = 338, hh = 600, rad = 300;
  // Shadow under the table, then the rail with a highlight along its top.
  r.softFill([=](float x, float y) { return sdRoundRect(x, y, cx, cy + 10, hw, hh, rad); }, hex(0, 0.7f), 24);
  r.fill([=](float x, float y) { return sdRoundRect(x, y, cx, cy, hw, hh, rad); },
         [=](float x, float y) {
           const float d = -sdRoundRect(x, y, cx, cy, hw, hh, rad);  // 0 at the outside, 36 at the cloth
           // The sine peaks halfway across the rail, at d = 18, and is 0 at both edges, which
           // makes it look rounded. The y term below adds 0.15 at the top edge and takes 0.15 off
           // at the bottom, as if lit from above.
           const float bump = std::sin(std::clamp(d / 36, 0.0f, 1.0f) * PI);
           return mix(shade(rail, 0.7f), shade(rail, 1.35f), bump * 0.8f - (y - cy) / 4000);
         });
  // The cloth drawn next is inset 3 pixels further, so this half-black shape shows only as a thin
  // seam inside the rail.
  r.fill([=](float x, float y) { return sdRoundRect(x, y, cx, cy, hw - 36, hh - 36, rad - 36); }, hex(0x000000, 0.5f));
  r.fill([=](float x, float y) { return sdRoundRect(x, y, cx, cy, hw - 39, hh - 39, rad - 39); },
         [=](float x, float y) {
           // The light is centred 60 pixels above the middle; the cloth darkens away from it.
           const float fall = std::hypot((x - cx) / 300, (y - cy + 60) / 560);
           const RGBA c = mix(shade(cloth, 1.18f), shade(cloth, 0.72f), fall);
           return shade(c, 0.97f + 0.06f * grain(static_cast<int>(x), static_cast<int>(y)));
         });
  // The betting line.
  r.fill([=](float x, float y) { return sdRing(0, sdRoundRect(x, y, cx, cy, hw - 110, hh - 110, rad - 110), 0, 0, 0, 1.6f); },
         hex(0xFFFFFF, 0.16f));
  return r;
}

Raster dealerButton() {
  constexpr int S = 128;
  Raster r(S, S);
  const float c = S / 2.0f;
  // The blur just fits: centre 64 + offset 4 + radius 52 + softness 8 = 128, the bottom edge.
  r.softFill([=](float x, float y) { return sdCircle(x, y, c + 2, c + 4, 52); }, hex(0, 0.5f), 8);
  r.fill([=](float x, float y) { return sdCircle(x, y, c, c, 56); },
         [=](float x, float y) { return mix(hex(0xFFFFFF), hex(0xC9CCD2), ((x - c) + (y - c)) / 220 + 0.5f); });
  r.fill([=](float x, float y) { return sdRing(x, y, c, c, 47, 2); }, hex(0x9A9EA6));
  drawText(r, "D", c, c, 50, hex(0x1A1A1A), true);
  return r;
}

// A pill-shaped button face; labels are drawn over it by the scene.
Raster pill(uint32_t colour) {
  constexpr int W = 400, H = 128;
  Raster r(W, H);
  const RGBA c = hex(colour);
  r.softFill([=](float x, float y) { return sdRoundRect(x, y, W / 2.0f, H / 2.0f + 5, W / 2.0f - 10, H / 2.0f - 12, 48); },
             hex(0, 0.55f), 10);
  // The face spans y = 12 to 116, so the gradient runs from exactly 0 to 1 across it.
  r.fill([=](float x, float y) { return sdRoundRect(x, y, W / 2.0f, H / 2.0f, W / 2.0f - 8, H / 2.0f - 12, 50); },
         [=](float, float y) { return mix(shade(c, 1.25f), shade(c, 0.78f), (y - 12) / (H - 24)); });
  r.fill([=](float x, float y) { return std::fabs(sdRoundRect(x, y, W / 2.0f, H / 2.0f, W / 2.0f - 9, H / 2.0f - 13, 49)) - 1.2f; },
         hex(0xFFFFFF, 0.35f));
  return r;
}

// A round button with an icon drawn from shapes.
Raster roundButton(uint32_t colour, int icon) {
  constexpr int S = 128;
  Raster r(S, S);
  const float c = S / 2.0f;
  const RGBA col = hex(colour), white = hex(0xFFFFFF);
  r.softFill([=](float x, float y) { return sdCircle(x, y, c, c + 4, 54); }, hex(0, 0.5f), 8);
  r.fill([=](float x, float y) { return sdCircle(x, y, c, c, 56); },
         [=](float, float y) { return mix(shade(col, 1.25f), shade(col, 0.75f), (y - 8) / 112); });
  r.fill([=](float x, float y) { return sdRing(x, y, c, c, 55, 1.2f); }, hex(0xFFFFFF, 0.35f));
  if (icon == 0) {  // fast-forward: two triangles
    r.fill([=](float x, float y) { return sdTriangle(x, y, 34, 40, 34, 88, 64, 64); }, white);
    // Starts at x = 62, before the first triangle's tip at 64, so the two join.
    r.fill([=](float x, float y) { return sdTriangle(x, y, 62, 40, 62, 88, 92, 64); }, white);
  } else if (icon == 1) {  // leave: an arrow out of a door
    r.fill([=](float x, float y) { return std::fabs(sdRoundRect(x, y, 52, 64, 18, 28, 3)) - 3; }, white);
    r.fill([=](float x, float y) { return sdSegment(x, y, 58, 64, 90, 64, 4.5f); }, white);
    r.fill([=](float x, float y) { return sdTriangle(x, y, 84, 50, 84, 78, 100, 64); }, white);
  } else if (icon == 3) {  // close: a cross
    r.fill([=](float x, float y) { return sdSegment(x, y, 40, 40, 88, 88, 7); }, white);
    r.fill([=](float x, float y) { return sdSegment(x, y, 88, 40, 40, 88, 7); }, white);
  } else {  // replay: an open circle with an arrow head
    r.fill(
        [=](float x, float y) {
          // With y downwards, negative angles are the upper half, so the test picks the upper left
          // quarter, less 0.3 radians at its left end. There max pushes the distance to at least
          // 1, beyond the anti-aliased edge, which opens the gap.
          const float a = std::atan2(y - c, x - c);
          const float ring = sdRing(x, y, c, c, 26, 5);
          return (a < -PI / 2 && a > -PI + 0.3f) ? std::max(ring, 1.0f) : ring;
        },
        white);
    // Centred on x = 38, the ring's left side (64 - 26), pointing down and covering the end of the
    // gap.
    r.fill([=](float x, float y) { return sdTriangle(x, y, 26, 50, 50, 50, 38, 70); }, white);
  }
  return r;
}

// The waiting spinner: twelve dots around a ring, fading towards the tail.
Raster spinner() {
  constexpr int S = 128;
  Raster r(S, S);
  const float c = S / 2.0f;
  for (int i = 0; i < 12; ++i) {
    const float a = 2 * PI * static_cast<float>(i) / 12;
    // Subtracting the sine makes the dots run anticlockwise from the right. Dividing by 11 below
    // lets the last dot reach full opacity, right beside the faintest.
    const float x0 = c + 44 * std::cos(a), y0 = c - 44 * std::sin(a);
    r.fill([=](float x, float y) { return sdCircle(x, y, x0, y0, 9); }, hex(0xFFFFFF, 0.25f + 0.75f * static_cast<float>(i) / 11));
  }
  return r;
}

// A soft white ring, tinted where it is used: the glow of the seat whose turn it is.
Raster turnRing() {
  // White matters here: a multiplied tint then comes out as the tint itself.
  constexpr int S = 128;
  Raster r(S, S);
  const float c = S / 2.0f;
  r.softFill([=](float x, float y) { return sdRing(x, y, c, c, 54, 6); }, hex(0xFFFFFF, 1), 5);
  return r;
}

// The radius equals the half height, so the ends are half circles: 256 x 96 gives a 240 x 80 shape
// with radius 40. This needs w >= h and h above 16. The inset of 8 leaves room for the blur.
Raster backdrop(int w, int h, float alpha) {
  Raster r(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  r.softFill([=](float x, float y) { return sdRoundRect(x, y, fw / 2, fh / 2, fw / 2 - 8, fh / 2 - 8, fh / 2 - 8); },
             hex(0x000000, alpha), 8);
  return r;
}

// Grandma's cookie: a golden disc with darker chocolate chips.
Raster cookie() {
  constexpr int S = 128;
  Raster r(S, S);
  const float c = S / 2.0f;
  r.softFill([=](float x, float y) { return sdCircle(x, y, c + 2, c + 4, 54); }, hex(0, 0.45f), 6);
  r.fill([=](float x, float y) { return sdCircle(x, y, c, c, 56); },
         [=](float x, float y) {
           // The lightest dough lies 14 pixels up and left of the centre.
           const RGBA dough = mix(hex(0xE7B36A), hex(0xB7772F), std::hypot(x - c + 14, y - c + 14) / 80);
           return shade(dough, 0.94f + 0.1f * grain(static_cast<int>(x), static_cast<int>(y)));
         });
  const float chips[][3] = {{40, 44, 8}, {78, 36, 7}, {92, 70, 9}, {56, 80, 8}, {70, 58, 6}, {36, 74, 6}, {82, 96, 7}};
  for (const auto& chip : chips) {
    r.fill([=](float x, float y) { return sdCircle(x, y, chip[0], chip[1], chip[2]); }, hex(0x4A2A14));
  }
  return r;
}

}  // namespace

// Returns the number of pictures saved, or -1 on the first failure, with earlier files left in
// place.
int makeTable(const std::filesystem::path& out) {
  std::filesystem::create_directories(out / "felts");
  std::filesystem::create_directories(out / "buttons");
  std::filesystem::create_directories(out / "lobby");
  int written = 0;
  auto save = [&](const Raster& r, const std::filesystem::path& file) {
    if (!r.savePng((out / file).string())) return false;
    ++written;
    return true;
  };
  // The felts are opaque and the largest pictures a table opens with: as
  // JPEG they decode in about 2 ms instead of 13.
  for (int t = 0; t < 8; ++t) {
    const std::filesystem::path file = out / "felts" / ("felt" + std::to_string(t));
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(file).concat(".png"), ec);  // an older build's, found first
    // concat changes a path in place, so it works on a copy and `file` keeps its bare name for
    // both extensions.
    if (!felt(FELTS[t]).saveJpg(std::filesystem::path(file).concat(".jpg").string(), 92)) return -1;
    ++written;
  }
  // && stops at the first failed save, so the pictures after it are not even painted. With all 15
  // saved, the 8 felts bring the count to 23.
  const bool ok = save(dealerButton(), "buttons/dealer_button.png") && save(pill(0xC62828), "buttons/button_fold.png") &&
                  save(pill(0x2E8B3E), "buttons/button_check_call.png") && save(pill(0xE08E0B), "buttons/button_raise.png") &&
                  save(pill(0x2962B8), "buttons/button_new_hand.png") && save(pill(0x55606E), "buttons/button_plain.png") &&
                  save(roundButton(0x2962B8, 0), "buttons/button_fast_forward.png") &&
                  save(roundButton(0x8E2424, 1), "buttons/button_leave.png") &&
                  save(roundButton(0x2E8B3E, 2), "buttons/button_replay.png") &&
                  save(roundButton(0xC62828, 3), "buttons/button_close.png") && save(spinner(), "buttons/spinner.png") &&
                  save(backdrop(256, 96, 0.85f), "buttons/black_circle.png") && save(turnRing(), "buttons/turn_ring.png") &&
                  save(backdrop(512, 256, 0.7f), "buttons/panel.png") && save(cookie(), "lobby/cookie.png");
  return ok ? written : -1;
}

}  // namespace lumi::art
