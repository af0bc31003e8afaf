#include "lobby/LobbyLayout.h"

#include <algorithm>

#include "platform/Device.h"
#include "platform/DrawList.h"
#include "platform/Util.h"

namespace lumi {

LobbyLayout LobbyLayout::For(Vec2 canvas, bool tablet) {
  LobbyLayout l;
  const float s = tablet ? TABLET_SCALE : 1.0f;
  l.scale = s;
  // Laid out in the phone's units on a canvas 1/s as large, then scaled.
  const float width = canvas.x / s, height = canvas.y / s;
  const float across = width - 2 * EDGE;

  l.titleY = TITLE_Y * s;
  l.bankrollY = BANKROLL_Y * s;
  // The league bar scales itself down on a tablet: its band stays the
  // phone's height, from where the smaller title leaves it.
  l.bandTop = BAND_TOP * s;
  l.bandBottom = l.bandTop - BAND_HEIGHT;

  // The buttons share the width, no wider than the phone's.
  l.buttonSize.x = std::min(BUTTON_WIDTH, (across - 2 * BUTTON_GAP) / 3);
  const float buttonStep = (l.buttonSize.x + BUTTON_GAP) * s;
  for (int i = 0; i < 3; ++i) l.buttons[static_cast<size_t>(i)] = {buttonStep * static_cast<float>(i - 1), BUTTON_Y * s};

  // Two tables a row in the width; four rows between the band and the
  // buttons, the spare height shared between the rows and around them.
  l.tableSize.x = std::min(TABLE_WIDTH, (across - TABLE_GAP) / 2);
  const float top = -l.bandBottom / s + ROW_GAP;
  const float bottom = height - (BUTTON_Y + BUTTON_HEIGHT / 2) - ROW_GAP;
  const float room = bottom - top;
  const float rows = 4 * TABLE_HEIGHT + 3 * ROW_GAP;
  // A screen too short for the rows (wider than a tablet) takes them smaller.
  const float fit = std::min(1.0f, room / rows);
  l.tableScale = s * fit;
  const float spare = std::max(0.0f, room - rows);
  const float gap = std::min(MAX_ROW_GAP, ROW_GAP + spare / 5);
  const float block = (4 * TABLE_HEIGHT + 3 * gap) * fit;
  const float first = top + (room - block) / 2 + TABLE_HEIGHT * fit / 2;
  for (int t = 0; t < 8; ++t) {
    const float x = (t % 2 == 0 ? -1.0f : 1.0f) * (l.tableSize.x + TABLE_GAP) / 2 * fit;
    const float y = first + static_cast<float>(t / 2) * (TABLE_HEIGHT + gap) * fit;
    l.tables[static_cast<size_t>(t)] = {x * s, -y * s};
  }
  return l;
}

Vec2 LobbyLayout::ShownCanvasSize() {
  const int w = Device::ScreenWidth(), h = Device::ScreenHeight();
  if (w <= 0 || h <= 0) return {720, 1280};
  const Canvas reference;
  const float scale = ScreenView(w, h, nullptr).CanvasScale(reference);
  return {static_cast<float>(w) / scale, static_cast<float>(h) / scale};
}

LobbyLayout LobbyLayout::ForScreen() { return For(ShownCanvasSize(), Util::UsingWideDeviceLikeTablet()); }

}  // namespace lumi
