#pragma once
// The levels the computer opponents play at, as one table: the options
// screens offer its labels, the tables, self-play and the tools make their
// bots from it. A new level is one entry in BotLevels.cpp.
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lumi {

class OpponentBot;

struct BotLevel {
  int id;             // the value stored under "prefs_bot_level"
  const char* name;   // the tools' name ("--bots NAME")
  const char* label;  // the options' label
  // The level's bot; null when it cannot be played here (its data is
  // missing or broken), and the first level plays instead.
  std::unique_ptr<OpponentBot> (*make)();
};

namespace BotLevels {

inline constexpr const char* PREF = "prefs_bot_level";
inline constexpr int CLASSIC = 0;
inline constexpr int EXPERT = 1;

// Every level, the fallback (classic) first.
std::span<const BotLevel> all();
// Null for an id or name no level has.
const BotLevel* find(int id);
const BotLevel* find(std::string_view name);
// The names joined by '|' (for usage texts), and by " or " (for errors).
std::string names(std::string_view separator = "|");

// The level the preferences ask for; a stored value no level has is the first.
int preferred();
// The level's bot, else the first level's (an unknown id or a level that
// cannot be played).
std::unique_ptr<OpponentBot> make(int id);
// The level the bot make(id) plays.
int played(int id);

}  // namespace BotLevels

}  // namespace lumi
