// Card faces (all 52, a table face and a showdown face each), backs and shadows.
#include <cmath>
#include <vector>

#include "Art.h"
#include "Raster.h"

namespace lumi::art {
namespace {

constexpr int W = 256, H = 358;
constexpr float RADIUS = 22;

// The position in this string is the suit number used throughout: 0 clubs, 1 hearts, 2 diamonds, 3
// spades. SUIT_SYMBOLS must keep the same order, and suitColour relies on 1 and 2 being the red
// suits.
const char* const SUIT_LETTERS = "chds";
const char* const SUIT_SYMBOLS[4] = {"\u2663", "\u2665", "\u2666", "\u2660"};
// Rank 0 is the two and rank 12 the ace, so the card's value is rank + 2. These letters go into
// file names, where ten is T; RANK_TEXT is what gets painted.
const char* const RANK_LETTERS = "23456789TJQKA";
const char* const RANK_TEXT[13] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};

RGBA suitColour(int suit) { return suit == 1 || suit == 2 ? hex(0xC8102E) : hex(0x16161D); }

void cardBlank(Raster& r, float w, float h, float radius) {
  const float cx = w / 2, cy = h / 2;
  // A thin grey edge, then the face with a faint warm gradient.
  r.fill([=](float x, float y) { return sdRoundRect(x, y, cx, cy, w / 2 - 0.5f, h / 2 - 0.5f, radius); }, hex(0xB9BCC4));
  // This face lies 2 pixels further in than the grey shape, which leaves the grey showing as an
  // edge. The radius shrinks by the same 2 so that both corners curve around the same centre.
  r.fill([=](float x, float y) { return sdRoundRect(x, y, cx, cy, w / 2 - 2.5f, h / 2 - 2.5f, radius - 2); },
         [=](float, float y) { return mix(hex(0xFFFFFF), hex(0xF1EEE6), y / h); });
}

// Pip places on a 3-column grid: column 0 left, 1 centre, 2 right; row 0 top to 1 bottom.
struct Pip {
  int column;
  float row;
};

// Gives places for 2 to 10 only; any other count yields an empty list and so no pips.
std::vector<Pip> pips(int count) {
  switch (count) {
    case 2: return {{1, 0}, {1, 1}};
    case 3: return {{1, 0}, {1, 0.5f}, {1, 1}};
    case 4: return {{0, 0}, {2, 0}, {0, 1}, {2, 1}};
    case 5: return {{0, 0}, {2, 0}, {1, 0.5f}, {0, 1}, {2, 1}};
    case 6: return {{0, 0}, {2, 0}, {0, 0.5f}, {2, 0.5f}, {0, 1}, {2, 1}};
    case 7: return {{0, 0}, {2, 0}, {1, 0.25f}, {0, 0.5f}, {2, 0.5f}, {0, 1}, {2, 1}};
    case 8: return {{0, 0}, {2, 0}, {1, 0.25f}, {0, 0.5f}, {2, 0.5f}, {1, 0.75f}, {0, 1}, {2, 1}};
    case 9:
      return {{0, 0}, {2, 0}, {0, 1.0f / 3}, {2, 1.0f / 3}, {1, 0.5f}, {0, 2.0f / 3}, {2, 2.0f / 3}, {0, 1}, {2, 1}};
    case 10:
      return {{0, 0},          {2, 0},          {1, 1.0f / 6}, {0, 1.0f / 3}, {2, 1.0f / 3},
              {0, 2.0f / 3},   {2, 2.0f / 3},   {1, 5.0f / 6}, {0, 1},        {2, 1}};
    default: return {};
  }
}

void corners(Raster& r, int rank, int suit, float rankHeight, float suitHeight) {
  const RGBA c = suitColour(suit);
  // x and y are the centre of the rank text, whose top is 16 pixels down. With heights 44 and 32
  // the rank is centred at y = 38 and the suit at 38 + 22 + 10 + 16 = 86.
  const float x = 30, y = 16 + rankHeight / 2;
  drawTextFit(r, RANK_TEXT[rank], x, y, rankHeight, 46, c, true);
  drawText(r, SUIT_SYMBOLS[suit], x, y + rankHeight / 2 + 10 + suitHeight / 2, suitHeight, c, false);
  // The same index turned half a turn in the opposite corner.
  Raster turned(W, H);
  // The marks are painted at the same place on an empty card-sized picture, and drawing that
  // picture half turned moves them: (30, 38) lands at (226, 320).
  drawTextFit(turned, RANK_TEXT[rank], x, y, rankHeight, 46, c, true);
  drawText(turned, SUIT_SYMBOLS[suit], x, y + rankHeight / 2 + 10 + suitHeight / 2, suitHeight, c, false);
  r.draw(turned, 0, 0, W, H, true);
}

void courtCard(Raster& r, int rank, int suit) {
  const RGBA c = suitColour(suit);
  // The margins leave a frame of 132 by 242 between the corner indices.
  const float x0 = 62, y0 = 58, x1 = W - 62, y1 = H - 58;
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const RGBA tint = suit == 1 || suit == 2 ? hex(0xFBE3D8) : hex(0xE2E6F2);
  r.fill([=](float x, float y) { return sdRoundRect(x, y, cx, cy, (x1 - x0) / 2, (y1 - y0) / 2, 10); },
         [=](float, float y) { return mix(tint, shade(tint, 0.93f), (y - y0) / (y1 - y0)); });
  r.fill([=](float x, float y) { return std::fabs(sdRoundRect(x, y, cx, cy, (x1 - x0) / 2 - 5, (y1 - y0) / 2 - 5, 7)) - 1.5f; },
         shade(c, 1.0f));
  // A band of gold across the middle, the letter over it, suits in the frame's corners.
  r.fill([=](float x, float y) { return std::max(std::fabs(y - cy) - 26, std::fabs(x - cx) - ((x1 - x0) / 2 - 7)); },
         hex(0xE7C35A, 0.55f));
  drawText(r, RANK_TEXT[rank], cx, cy, 118, c, true);
  drawText(r, SUIT_SYMBOLS[suit], x0 + 24, y0 + 26, 28, c, false);
  drawText(r, SUIT_SYMBOLS[suit], x1 - 24, y1 - 26, 28, c, false, true);
}

Raster face(int rank, int suit) {
  Raster r(W, H);
  cardBlank(r, W, H, RADIUS);
  corners(r, rank, suit, 44, 32);
  const RGBA c = suitColour(suit);
  const int value = rank + 2;
  // Values up to 10 get pips, 14 is the ace with one large symbol, and 11 to 13 are the court
  // cards.
  if (value <= 10) {
    const float left = 84, right = W - 84, top = 70, bottom = H - 70;
    const float size = value >= 9 ? 44 : 50;
    for (const Pip& p : pips(value)) {
      // For the seven's pip at column 1, row 0.25, this gives x = 84 + 88 / 2 = 128 and y = 70 +
      // 218 * 0.25 = 124.5. Pips below the middle are drawn upside down, while those exactly on it
      // stay upright.
      const float x = left + (right - left) * static_cast<float>(p.column) / 2;
      const float y = top + (bottom - top) * p.row;
      drawText(r, SUIT_SYMBOLS[suit], x, y, size, c, false, p.row > 0.5f);
    }
  } else if (value == 14) {
    drawText(r, SUIT_SYMBOLS[suit], W / 2.0f, H / 2.0f, suit == 3 ? 150 : 120, c, false);
  } else {
    courtCard(r, rank, suit);
  }
  return r;
}

// The showdown face: large index only, readable when small beside a seat.
Raster showdownFace(int rank, int suit) {
  Raster r(W, H);
  cardBlank(r, W, H, RADIUS);
  const RGBA c = suitColour(suit);
  // The rank fills y from 35 to 165 and the suit from 193 to 323, so they don't touch. The width
  // limit can only shrink a wide rank such as "10".
  drawTextFit(r, RANK_TEXT[rank], W / 2.0f, 100, 130, W - 50, c, true);
  drawText(r, SUIT_SYMBOLS[suit], W / 2.0f, 258, 130, c, false);
  return r;
}

Raster back(int w, int h) {
  Raster r(w, h);
  // Measures are given for a card 256 wide and multiplied by k, so the half-size back, with k =
  // 0.5, keeps the same design.
  const float fw = static_cast<float>(w), fh = static_cast<float>(h), k = fw / W;
  const float cx = fw / 2, cy = fh / 2;
  cardBlank(r, fw, fh, RADIUS * k);
  const float m = 12 * k;
  const RGBA blue = hex(0x1B3F8F), light = hex(0x3366C4);
  r.fill([=](float x, float y) { return sdRoundRect(x, y, cx, cy, fw / 2 - m, fh / 2 - m, 12 * k); },
         [=](float x, float y) {
           // A lattice of diamonds.
           const float s = 22 * k;
           // x - y can be negative and fmod keeps the sign, so 1000 is added to stay positive.
           // Without it, -0.25 would give 0.75 where the pattern needs 0.25. u and v then run from
           // 0 to 0.5, and small values lie on a lattice line.
           const float u = std::fabs(std::fmod((x + y) / s + 1000.0f, 1.0f) - 0.5f);
           const float v = std::fabs(std::fmod((x - y) / s + 1000.0f, 1.0f) - 0.5f);
           const float line = std::min(u, v);
           return line < 0.09f ? light : mix(blue, shade(blue, 0.8f), y / fh);
         });
  r.fill([=](float x, float y) { return std::fabs(sdRoundRect(x, y, cx, cy, fw / 2 - m - 7 * k, fh / 2 - m - 7 * k, 8 * k)) - 1.6f * k; },
         hex(0xE9D08A));
  r.fill([=](float x, float y) { return sdCircle(x, y, cx, cy, 46 * k); }, hex(0x14306E));
  r.fill([=](float x, float y) { return sdRing(x, y, cx, cy, 46 * k, 2.5f * k); }, hex(0xE9D08A));
  drawText(r, "\u2660", cx, cy, 50 * k, hex(0xE9D08A), false);
  return r;
}

Raster shadow(int w, int h) {
  Raster r(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h), k = fw / W;
  const float soft = 14 * k;
  // The shape is drawn in by the full softness on each side. softFill fades to nothing at three
  // quarters of that, so the shadow ends before the picture's border.
  r.softFill([=](float x, float y) { return sdRoundRect(x, y, fw / 2, fh / 2, fw / 2 - soft, fh / 2 - soft, RADIUS * k); },
             hex(0x000000, 0.85f), soft);
  return r;
}

}  // namespace

int makeCards(const std::filesystem::path& out) {
  std::filesystem::create_directories(out / "cards");
  int written = 0;
  // Counts only files really written. The first failure makes makeCards return -1, and files saved
  // before it stay on disk.
  auto save = [&](const Raster& r, const std::string& name) {
    if (!r.savePng((out / "cards" / (name + ".png")).string())) return false;
    ++written;
    return true;
  };
  for (int suit = 0; suit < 4; ++suit) {
    for (int rank = 0; rank < 13; ++rank) {
      // Rank 8 of suit 3 becomes "Ts", and its showdown face "Ts2".
      const std::string name = std::string(1, RANK_LETTERS[rank]) + SUIT_LETTERS[suit];
      if (!save(face(rank, suit), name) || !save(showdownFace(rank, suit), name + "2")) return -1;
    }
  }
  if (!save(back(W, H), "back") || !save(back(W / 2, H / 2), "back_small")) return -1;
  if (!save(shadow(W, H), "card_shadow") || !save(shadow(W / 2, H / 2), "card_shadow_small")) return -1;
  return written;
}

}  // namespace lumi::art
