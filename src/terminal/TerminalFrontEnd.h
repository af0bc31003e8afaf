#pragma once
// Runs the game in the terminal until the player quits.
#include <string>

namespace lumi::terminal {

// table: a table to sit down at first (0 to 7), or -1 for the lobby's list;
// frames: quit after that many frames (0: only when the player quits or the
// input ends); notice: a line for the lobby (why the game plays here).
// Preferences, settings and the data folder are already in place.
int RunTerminal(int table, int frames = 0, const std::string& notice = "");

}  // namespace lumi::terminal
