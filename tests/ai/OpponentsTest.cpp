// The roster: lookups across categories, each table's candidates, seating
// without repeats, the roster file's checks, and the shipped content.
#include <map>
#include <set>

#include "AiFixture.h"
#include "ai/Opponents.h"
#include "platform/Util.h"

namespace lumi::test {
namespace {

// counts per category, in roster order.
std::vector<Opponents::Character> roster(const std::array<int, 8>& counts) {
  std::vector<Opponents::Character> list;
  for (int c = 0; c < 8; ++c) {
    for (int i = 0; i < counts[static_cast<size_t>(c)]; ++i) {
      // Numbering restarts at 0 in each category, so an id tells both the category and the place
      // in it: dogs_0 is the first dog whatever its overall index.
      const std::string id = std::string(Opponents::CATEGORY_NAMES[c]) + "_" + std::to_string(i);
      list.push_back({c, id, "x", "Name " + id});
    }
  }
  return list;
}

// Writes the characters of roster() as file text, one line each with category, picture, emoji and
// name split by tabs. The leading # line must not count as a character.
std::string rosterText(const std::array<int, 8>& counts) {
  std::string text = "# test roster\n";
  for (const auto& c : roster(counts)) {
    text += std::string(Opponents::CATEGORY_NAMES[c.category]) + "\t" + c.picture + "\t\xF0\x9F\x90\xB1\t" + c.name + "\n";
  }
  return text;
}

using Roster = AiTest;

TEST_F(Roster, LookupsWalkTheCategories) {
  Opponents o;
  // The counts add up to 88, and one index runs through the categories in order: cats 0 to 9, dogs
  // 10 to 19, women 20 to 40, men from 41. The last valid index is therefore 87.
  o.setContent(roster({10, 10, 21, 15, 8, 8, 8, 8}));
  EXPECT_EQ(o.ReturnSprite(10), "portraits/dogs_0");
  EXPECT_EQ(o.ReturnSprite(19), "portraits/dogs_9");
  EXPECT_EQ(o.ReturnName(20), "Name women_0");
  EXPECT_EQ(o.ReturnName(41), "Name men_0");
  EXPECT_EQ(o.ReturnName(87), "Name energy_7");
  EXPECT_THROW(o.ReturnSprite(88), std::out_of_range);
  EXPECT_THROW(o.ReturnName(-1), std::out_of_range);
  o.Start();
  EXPECT_EQ(Opponents::singleton(), &o);
  EXPECT_EQ(Opponents::numOpponents(), 88);
}

TEST_F(Roster, CandidatesPerTable) {
  Opponents o;
  o.setContent(roster({10, 8, 21, 15, 8, 8, 8, 8}));
  // Each sum is the index of a category's first character: women 18, men 39, presidents 54,
  // humanoids 62.
  const int men = 10 + 8 + 21, women = 10 + 8, presidents = men + 15, humanoids = presidents + 8;
  const auto one = o.candidateList(1);
  ASSERT_EQ(one.size(), 26u);  // six men three times, eight dogs
  std::map<int, int> count;
  for (int i : one) ++count[i];
  for (int m : {0, 2, 7, 9, 11, 14}) EXPECT_EQ(count[men + m], 3) << m;
  EXPECT_EQ(count[10], 1);
  const auto five = o.candidateList(5);
  std::map<int, int> c5;
  for (int i : five) ++c5[i];
  // 80 entries: 24 single ones, and eight humanoids listed seven times each.
  EXPECT_EQ(five.size(), 13u + 9u + 2u + 7u * 8u);
  EXPECT_EQ(c5[humanoids], 7);
  EXPECT_EQ(c5[presidents + 7], 1);
  EXPECT_EQ(c5[women + 2], 0);  // a table-2 favourite
  EXPECT_EQ(o.candidateList(7).front(), humanoids + 8);  // aliens first
  // Tables run from 0 to 7; a number outside that range gets the fixed index instead of a draw.
  for (int t : {-1, 8, 100}) EXPECT_EQ(o.RandomOpponentIndex(t), Opponents::OTHER_TABLE_INDEX);
  for (int i = 0; i < 200; ++i) EXPECT_LT(o.RandomOpponentIndex(0), 10);
}

TEST_F(Roster, SeatingNeverRepeatsACharacter) {
  Opponents o;
  o.loadContent();
  for (int table = 0; table <= 7; ++table) {
    for (int round = 0; round < 200; ++round) {
      const auto seats = o.seatTable(table);
      // A candidate list can hold the same character several times, so distinct seats don't follow
      // from drawing on it. The set drops repeats, and five must remain.
      EXPECT_EQ(std::set<int>(seats.begin(), seats.end()).size(), 5u) << table;
      const auto candidates = o.candidateList(table);
      for (int s : seats) {
        if (table > 0) {
          EXPECT_NE(std::find(candidates.begin(), candidates.end(), s), candidates.end());
        }
      }
    }
  }
}

TEST_F(Roster, FileChecks) {
  // The smallest roster used here that passes, 63 characters. The last two cases below each take
  // one character away from it and must fail.
  const std::array<int, 8> enough{5, 5, 21, 15, 8, 3, 3, 3};
  EXPECT_EQ(Opponents::parseRoster(rosterText(enough)).size(), 63u);
  struct Case {
    std::string text, fragment;
  };
  // Most of these texts are also far too small a roster, so the expected messages require line
  // errors to be reported before the counts are checked. Blank and # lines count towards the line
  // number.
  const Case cases[] = {
      {"cats\tcat_0\tx\n", "line 1"},
      {"\n# c\nbirds\tb_0\tx\tTweety\n", "line 3: unknown category 'birds'"},
      {"dogs\td_0\tx\tRex\ncats\tc_0\tx\tTom\n", "line 2: categories must come in roster order"},
      {"cats\tCat A\tx\tTom\n", "picture name"},
      {"cats\tc\tx\tTom\ncats\tc\tx\tTim\n", "used twice"},
      {"cats\tc\t\tTom\n", "emoji"},
      {rosterText({5, 5, 20, 15, 8, 3, 3, 3}), "21 women"},
      {rosterText({4, 5, 21, 15, 8, 3, 3, 3}), "table 0"},
  };
  for (const auto& c : cases) {
    try {
      Opponents::parseRoster(c.text);
      // Reached only when parseRoster returns without throwing; the loop still goes on to the
      // remaining cases.
      ADD_FAILURE() << "accepted: " << c.fragment;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
}

TEST_F(Roster, ShippedContent) {
  Opponents o;
  o.loadContent();
  EXPECT_GE(o.cats.size(), 10u);
  EXPECT_GE(o.dogs.size(), 10u);
  EXPECT_GE(o.women.size(), 21u);
  EXPECT_GE(o.men.size(), 15u);
  EXPECT_GE(o.presidents.size(), 8u);
  EXPECT_GE(o.humanoids.size(), 8u);
  EXPECT_GE(o.aliens.size(), 8u);
  EXPECT_GE(o.energyBeings.size(), 8u);
  EXPECT_LT(o.total(), Opponents::MAX_CHARACTERS);
  EXPECT_NO_THROW(o.ReturnName(Opponents::OTHER_TABLE_INDEX));  // other tables' character exists
  const auto characters = Opponents::parseRoster(*Util::LoadResourceString(Opponents::RESOURCE));
  std::set<std::string> names;
  for (const auto& c : characters) names.insert(c.name);
  EXPECT_EQ(names.size(), characters.size()) << "display names are unique";
}

}  // namespace
}  // namespace lumi::test
