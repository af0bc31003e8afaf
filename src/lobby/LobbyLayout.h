#pragma once
// Where the classic lobby's parts go on a canvas of a given shape: the
// title and the bankroll, the league's band, four rows of two tables and
// the three buttons at the foot. The parts are those of the 720 by 1280
// phone; a narrower phone gets narrower tables and buttons, a taller one
// more room between the rows, and a tablet the whole lobby at three
// quarters of a phone's size (the league bar's 0.9 against 1.2). Nothing
// overlaps and nothing leaves the screen's width on any of these shapes.
#include <array>

#include "platform/Components.h"

namespace lumi {

struct LobbyLayout {
  // The phone's parts, in canvas units.
  static constexpr float TABLE_WIDTH = 330, TABLE_HEIGHT = 180;
  static constexpr float TABLE_GAP = 20, ROW_GAP = 15, MAX_ROW_GAP = 30;
  static constexpr float BUTTON_WIDTH = 214, BUTTON_HEIGHT = 84, BUTTON_GAP = 18, BUTTON_Y = 82;
  static constexpr float TITLE_Y = -62, BANKROLL_Y = -128, BAND_TOP = -158, BAND_HEIGHT = 172;
  // Kept clear at the screen's left and right edges.
  static constexpr float EDGE = 16;
  static constexpr float TABLET_SCALE = 0.75f;

  // Every part's scale: 1 on a phone, TABLET_SCALE on a tablet, a little
  // less for the tables on a screen too short for their rows.
  float scale = 1;
  float tableScale = 1;
  // A table's box and a button's, before their scale.
  Vec2 tableSize{TABLE_WIDTH, TABLE_HEIGHT};
  Vec2 buttonSize{BUTTON_WIDTH, BUTTON_HEIGHT};
  // Anchored positions: the tables, title and bankroll from the top centre,
  // the buttons from the bottom centre.
  std::array<Vec2, 8> tables{};
  std::array<Vec2, 3> buttons{};
  float titleY = TITLE_Y, bankrollY = BANKROLL_Y;
  // The league's band, from the top (the league bar scales itself in it).
  float bandTop = BAND_TOP, bandBottom = BAND_TOP - BAND_HEIGHT;

  static LobbyLayout For(Vec2 canvasSize, bool tablet);
  // The screen's shape as the device reports it (the reference 720 by 1280
  // when it reports none).
  static LobbyLayout ForScreen();
  // The size a canvas of the 720 by 1280 reference shows on the device's
  // screen.
  static Vec2 ShownCanvasSize();
};

}  // namespace lumi
