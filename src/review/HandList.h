#pragma once
// The hero's hands as the hand-history files in the data folder keep them:
// the day files read newest first, each hand with her result, and what
// stopped the reading of a damaged or cut file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/HandHistory.h"

namespace lumi::review {

struct HandList {
  // Newest first.
  std::vector<history::Hand> hands;
  // One line for each file that could not be read to its end: the file and
  // the line that stopped it ("hands-2026-12-24.txt stopped at line 57: ...").
  std::vector<std::string> problems;
};

// The folder the game writes its history to ("hand_history" in the data folder).
std::filesystem::path HistoryFolder();
// Up to `count` hands (0: all of them), newest first, from the day files of
// the folder; a file's hands before the line that stopped it are kept.
HandList ReadHands(const std::filesystem::path& folder, size_t count = 0);

// What the hero won or lost in the hand, in chips: collected and returned
// less all she put in. 0 when she was not dealt in.
int64_t HeroResult(const history::Hand& hand);
// Whether the hero took chips from a pot, and whether cards were shown
// for it (a showdown) rather than the others folding.
bool HeroWon(const history::Hand& hand);
bool WentToShowdown(const history::Hand& hand);
// A signed amount as the hand writes it: "+$45", "-$10", "$0".
std::string SignedMoney(const history::Hand& hand, int64_t chips);
// The hero's cards as a player reads them: "A♠ K♥".
std::string CardsText(const std::array<std::string, 2>& cards);

}  // namespace lumi::review
