/*
 * Picks and describes characters from the generated portrait list. A table number selects
 * categories, RandomIndex draws a portrait index from them, and Picture, Name and Category turn
 * that index into text. Nothing is stored about who has been drawn, so the same index can come up
 * twice.
 */
#include "table/TableRoster.h"

#include <map>
#include <vector>

#include "engine/Game.h"

namespace lumi {
namespace {

struct Portrait {
  const char* category;
  const char* picture;
};

// Generated from the portraits' list at configure time.
const Portrait PORTRAITS[] = {
#include "DefaultPortraits.inc"
};
constexpr int COUNT = static_cast<int>(sizeof(PORTRAITS) / sizeof(PORTRAITS[0]));

// The keys have to match the category strings of the portrait list exactly; a category missing
// here makes Name fall back to the picture's name.
const std::map<std::string, std::vector<const char*>>& names() {
  static const std::map<std::string, std::vector<const char*>> n = {
      {"cats", {"Whiskers", "Mittens", "Tigger", "Smokey", "Luna", "Oliver", "Cleo", "Pumpkin", "Shadow", "Ginger", "Simba",
                "Nala"}},
      {"dogs", {"Buddy", "Max", "Daisy", "Rocky", "Bella", "Duke", "Rosie", "Bear", "Scout", "Pepper"}},
      {"women", {"Margot", "Ingrid", "Priya", "Sofia", "Hana", "Chloe", "Amara", "Elena", "Grace", "Yuki", "Freya", "Nadia",
                 "Ruth", "Lena", "Maya", "Iris", "Clara", "Zoe", "Vera", "Tess", "June", "Olive", "Mira", "Dora"}},
      {"men", {"Frank", "Arturo", "Kenji", "Omar", "Felix", "Hugo", "Ravi", "Leon", "Marco", "Tobias", "Sam", "Theo", "Niko",
               "Jonas", "Pablo", "Ivan", "Dev", "Luca", "Otto", "Rex"}},
      {"presidents", {"The Chief", "The Senator", "The Governor", "The Mayor", "The Ambassador", "The Chancellor",
                      "The Premier", "The Consul", "The Speaker", "The Minister"}},
      {"humanoids", {"Robo", "Chrome", "Bolt", "Gizmo", "Servo", "Cog", "Widget", "Sprocket", "Pixel", "Byte", "Droid",
                     "Unit 7"}},
      {"aliens", {"Zorblax", "Qwib", "Nebulon", "Xyla", "Gloop", "Vrex", "Ooma", "Krill", "Zeta", "Blip"}},
      {"energy", {"Sparks", "Flare", "Volt", "Glow", "Surge", "Ember", "Zap", "Plasma", "Nova", "Flux"}},
  };
  return n;
}

// The categories each lobby table seats.
const std::vector<std::string>& categoriesOf(int tableNum) {
  // The position in this list is the table number, starting at 0, so inserting a row shifts the
  // theme of each table after it.
  static const std::vector<std::vector<std::string>> tables = {
      {"cats"},
      {"dogs", "men"},
      {"women", "men"},
      {"women", "men"},
      {"women", "men", "presidents"},
      {"women", "men", "presidents", "humanoids"},
      {"humanoids", "aliens"},
      {"aliens", "energy"},
  };
  static const std::vector<std::string> none;
  if (tableNum < 0 || tableNum >= static_cast<int>(tables.size())) return none;
  return tables[static_cast<size_t>(tableNum)];
}

}  // namespace

int DefaultCharacters::Count() { return COUNT; }

// Gathers the index of each portrait in a wanted category, then draws one with equal chances, so a
// category with more portraits turns up more often.
int DefaultCharacters::RandomIndex(int tableNum) {
  std::vector<int> candidates;
  const auto& wanted = categoriesOf(tableNum);
  for (int i = 0; i < COUNT; ++i) {
    for (const auto& c : wanted) {
      if (c == PORTRAITS[i].category) candidates.push_back(i);
    }
  }
  // A table without a theme, or a list without its categories, seats anyone.
  if (candidates.empty()) {
    for (int i = 0; i < COUNT; ++i) candidates.push_back(i);
  }
  if (candidates.empty()) return 0;
  const auto pick = static_cast<size_t>(Game::random().random0() * static_cast<double>(candidates.size()));
  // The cap keeps the index inside the list even if the draw rounds up to the full size.
  return candidates[std::min(pick, candidates.size() - 1)];
}

std::string DefaultCharacters::Picture(int index) {
  if (index < 0 || index >= COUNT) return {};
  return PORTRAITS[index].picture;
}

std::string DefaultCharacters::Category(int index) {
  if (index < 0 || index >= COUNT) return {};
  return PORTRAITS[index].category;
}

// A portrait's name depends on its place among the portraits of its own category, so the same
// index gives the same name until the list changes. Past the end of the names they start over with
// a number: the 13th cat has position 12, 12 % 12 is 0 and 12 / 12 + 1 is 2, which gives "Whiskers
// 2".
std::string DefaultCharacters::Name(int index) {
  if (index < 0 || index >= COUNT) return {};
  int position = 0;
  for (int i = 0; i < index; ++i) {
    if (std::string(PORTRAITS[i].category) == PORTRAITS[index].category) ++position;
  }
  auto it = names().find(PORTRAITS[index].category);
  if (it == names().end() || it->second.empty()) return PORTRAITS[index].picture;
  const auto& list = it->second;
  const auto n = static_cast<int>(list.size());
  std::string name = list[static_cast<size_t>(position % n)];
  if (position >= n) name += " " + std::to_string(position / n + 1);
  return name;
}

}  // namespace lumi
