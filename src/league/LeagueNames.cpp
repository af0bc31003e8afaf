/*
 * Keeps the player's league as a title string in the preferences and steps it along a fixed
 * ladder. A title's position in TITLES is its standing, so reordering the table changes what the
 * moves and the end-of-ladder tests mean. Reading and moving both go through the stored string,
 * with no copy held in memory.
 */
#include "league/LeagueNames.h"

#include <algorithm>

#include "platform/Prefs.h"

namespace lumi {

const std::array<std::string, 15> LeagueNames::TITLES = {
    "Amateur\nLeague Low",      "Amateur\nLeague Mid",      "Amateur\nLeague High",
    "Intermediate\nLeague Low", "Intermediate\nLeague Mid", "Intermediate\nLeague High",
    "Expert\nLeague Low",       "Expert\nLeague Mid",       "Expert\nLeague High",
    "Pro\nLeague Low",          "Pro\nLeague Mid",          "Pro\nLeague High",
    "Elite\nLeague Low",        "Elite\nLeague Mid",        "Elite\nLeague High",
};

std::string LeagueNames::Current() { return Prefs::Current().GetString(PREF, DEFAULT_TITLE); }

int LeagueNames::IndexOf(const std::string& title) {
  for (size_t i = 0; i < TITLES.size(); ++i) {
    if (TITLES[i] == title) return static_cast<int>(i);
  }
  return -1;
}

std::string LeagueNames::ShortName(const std::string& title) {
  std::string out;
  // The line break becomes a space first, so the word to erase is the same in each title: "Pro
  // League High" then shrinks to "Pro High".
  for (char c : title) out += c == '\n' ? ' ' : c;
  const std::string word = "League ";
  for (size_t at = out.find(word); at != std::string::npos; at = out.find(word)) out.erase(at, word.size());
  return out;
}

void LeagueNames::move(int step) {
  Prefs& prefs = Prefs::Current();
  // Absent reads as the preference's default, so a move from a fresh install
  // lands on a real title rather than storing an empty one.
  std::string title = prefs.GetString(PREF, DEFAULT_TITLE);
  const int i = IndexOf(title);
  if (i >= 0) {
    // Held between 0 and 14: a step up from 14 gives 15 and stays at 14.
    const int next = std::min<int>(std::max(i + step, 0), static_cast<int>(TITLES.size()) - 1);
    title = TITLES[static_cast<size_t>(next)];
  }
  // A title outside the table is written back unchanged.
  prefs.SetString(PREF, title);
  prefs.Save();
}

void LeagueNames::MoveUp() { move(1); }
void LeagueNames::MoveDown() { move(-1); }
bool LeagueNames::CanMoveUp() { return Current() != TITLES.back(); }
bool LeagueNames::CanMoveDown() { return Current() != TITLES.front(); }

}  // namespace lumi
