#include "ai/BotLevels.h"

#include "ai/BotTurn.h"
#include "ai/ExpertBot.h"
#include "ai/ExpertData.h"
#include "platform/Prefs.h"
#include "platform/Session.h"

namespace lumi {

namespace {

std::unique_ptr<OpponentBot> classic() { return std::make_unique<BotTurn>(); }

// What the expert level has read of the hero outlives a table: every table
// of the running game shares the session's reads, so sitting down afresh
// neither wipes an image nor earns a new one.
struct ExpertReadsOfTheSession {
  std::shared_ptr<ExpertMemory> memory = std::make_shared<ExpertMemory>();
};

std::unique_ptr<OpponentBot> expert() {
  if (!ExpertData::ensureLoaded()) return nullptr;
  return std::make_unique<ExpertBot>(Session::Current().state<ExpertReadsOfTheSession>().memory);
}

// Stored preferences hold the ids: an id and its label never change.
constexpr BotLevel LEVELS[] = {
    {BotLevels::CLASSIC, "classic", "Classic", &classic},
    {BotLevels::EXPERT, "expert", "Expert", &expert},
};

}  // namespace

namespace BotLevels {

std::span<const BotLevel> all() { return LEVELS; }

const BotLevel* find(int id) {
  for (const BotLevel& level : LEVELS) {
    if (level.id == id) return &level;
  }
  return nullptr;
}

const BotLevel* find(std::string_view name) {
  for (const BotLevel& level : LEVELS) {
    if (name == level.name) return &level;
  }
  return nullptr;
}

std::string names(std::string_view separator) {
  std::string out;
  for (const BotLevel& level : LEVELS) {
    if (!out.empty()) out += separator;
    out += level.name;
  }
  return out;
}

int preferred() {
  const int id = Prefs::Current().GetInt(PREF, LEVELS[0].id);
  return find(id) != nullptr ? id : LEVELS[0].id;
}

std::unique_ptr<OpponentBot> make(int id) {
  if (const BotLevel* level = find(id)) {
    if (auto bot = level->make()) return bot;
  }
  return LEVELS[0].make();
}

int played(int id) {
  const BotLevel* level = find(id);
  return level != nullptr && (level == &LEVELS[0] || level->make() != nullptr) ? id : LEVELS[0].id;
}

}  // namespace BotLevels

}  // namespace lumi
