// The opponents' levels: the ids and labels stored preferences and the
// options screens rely on, the tools' names, and the fallback to the first
// level for an id no level has or a level that cannot be played.
#include <gtest/gtest.h>

#include <string>

#include "AiFixture.h"
#include "ai/BotLevels.h"
#include "ai/BotTurn.h"
#include "ai/ExpertBot.h"
#include "ai/ExpertData.h"
#include "platform/Prefs.h"
#include "platform/Session.h"

namespace lumi::test {
namespace {

// Checks the level table through its lookups, then through the opponents it makes, telling their
// kind by dynamic_cast. The stored preference, the loaded expert data and the current session are
// shared state, so a test sets or resets them before it asks for a level.
class BotLevelsTest : public AiTest {};

TEST_F(BotLevelsTest, StoredIdsKeepTheirLabelsAndNames) {
  struct Case {
    int id;
    std::string name, label;
  };
  const Case cases[] = {{0, "classic", "Classic"}, {1, "expert", "Expert"}};
  // Stops here on a different count, since the loop indexes both lists by the size of cases.
  ASSERT_EQ(BotLevels::all().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Must stay a reference: the find checks below compare addresses, which a copy would fail.
    const BotLevel& level = BotLevels::all()[i];
    EXPECT_EQ(level.id, cases[i].id);
    EXPECT_EQ(level.name, cases[i].name);
    EXPECT_EQ(level.label, cases[i].label);
    EXPECT_EQ(BotLevels::find(cases[i].name), &level);
    EXPECT_EQ(BotLevels::find(cases[i].id), &level);
  }
  EXPECT_EQ(BotLevels::find("Expert"), nullptr) << "the tools take names, not labels";
  EXPECT_EQ(BotLevels::find(2), nullptr);
  EXPECT_EQ(BotLevels::names(), "classic|expert");
}

TEST_F(BotLevelsTest, UnknownOrUnplayableLevelsPlayTheFirst) {
  // One below the first id, one past the last (1), and one far off.
  for (const int stored : {-1, 2, 99}) {
    Prefs::Current().SetInt(BotLevels::PREF, stored);
    EXPECT_EQ(BotLevels::preferred(), BotLevels::CLASSIC) << stored;
    EXPECT_NE(dynamic_cast<BotTurn*>(BotLevels::make(stored).get()), nullptr) << stored;
    EXPECT_EQ(BotLevels::played(stored), BotLevels::CLASSIC) << stored;
  }
  EXPECT_EQ(BotLevels::played(BotLevels::EXPERT), BotLevels::EXPERT);
  {
    ScratchResources scratch;
    scratch.write(std::string(ExpertData::RESOURCE) + ".bytes", "broken");
    // Drops the tables loaded so far; otherwise the broken file might never be read.
    ExpertData::reset();
    EXPECT_EQ(BotLevels::played(BotLevels::EXPERT), BotLevels::CLASSIC);
    EXPECT_NE(dynamic_cast<BotTurn*>(BotLevels::make(BotLevels::EXPERT).get()), nullptr);
  }
  // Comes after the block, once the scratch folder's destructor has restored the shipped root, so
  // the next use reads the good file.
  ExpertData::reset();
  EXPECT_NE(dynamic_cast<ExpertBot*>(BotLevels::make(BotLevels::EXPERT).get()), nullptr);
}

TEST_F(BotLevelsTest, ExpertTablesOfOneSessionShareTheirReadsOfTheHero) {
  auto first = BotLevels::make(BotLevels::EXPERT);
  auto second = BotLevels::make(BotLevels::EXPERT);
  auto* a = dynamic_cast<ExpertBot*>(first.get());
  auto* b = dynamic_cast<ExpertBot*>(second.get());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->memory(), b->memory()) << "a new table keeps what the last one read";
  // Holding this reference keeps the old memory alive, so a new one cannot reuse its address and
  // compare equal by chance.
  std::shared_ptr<ExpertMemory> earlier = a->memory();
  {
    ScopedSession another;
    auto fresh = BotLevels::make(BotLevels::EXPERT);
    auto* c = dynamic_cast<ExpertBot*>(fresh.get());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->memory(), earlier) << "another game starts from the typical player";
  }
}

}  // namespace
}  // namespace lumi::test
