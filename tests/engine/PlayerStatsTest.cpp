/*
 * Checks how the texts of past hands become the VPIP and PFR percentages and how they survive on
 * disk. `UpdateStats` adds a hand to a list shared by the whole process and saves it, and `Load`
 * reads the file back. Clearing the list while leaving the file therefore stands in for a restart.
 * The later tests write from a forked process and put damaged data in the file's place.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/PlayerStats.h"
#include "platform/FileUtil0.h"
#include "support/TestSupport.h"
#include "util/Message.h"

namespace lumi::test {
namespace {

// The list outlives a single test, so it is emptied on both sides of each one.
class Stats : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    PlayerStats::state().preflopActions.clear();
  }
  void TearDown() override {
    PlayerStats::state().preflopActions.clear();
    WorldTest::TearDown();
  }
};

TEST_F(Stats, VpipAndPfr) {
  for (const char* hand : {"1", "2", "", "0"}) PlayerStats::UpdateStats(hand);
  EXPECT_EQ(PlayerStats::VPIP(), 0);  // fewer than five hands
  EXPECT_EQ(PlayerStats::PFR(), 0);
  EXPECT_TRUE(PlayerStats::HasPlayedBefore());
  PlayerStats::state().preflopActions.clear();
  // Hands with a 1 or a 2 count for VPIP, 3 of 6, and hands with a 2 for PFR, 2 of 6. "12" counts
  // once in each, and the empty text still counts as a hand.
  for (const char* hand : {"1", "2", "", "0", "12", "0"}) PlayerStats::UpdateStats(hand);
  EXPECT_DOUBLE_EQ(PlayerStats::VPIP(), 50);
  EXPECT_NEAR(PlayerStats::PFR(), 33.33, 0.01);
}

TEST_F(Stats, TheLastThirtyHandsSurviveARestart) {
  // One hand more than the list keeps, so the oldest, "0", has to go.
  for (int i = 0; i < 31; ++i) PlayerStats::UpdateStats(std::to_string(i % 3));
  ASSERT_EQ(PlayerStats::state().preflopActions.size(), 30u);
  EXPECT_EQ(PlayerStats::state().preflopActions.front(), "1");  // hand 0 is gone

  // The file as another process finds it: a count, then the texts.
  auto bytes = FileUtil0::ReadFileBytes(PlayerStats::FilePath());
  ASSERT_TRUE(bytes.has_value());
  Message m(std::move(*bytes));
  ASSERT_EQ(m.read4Bytes(), 30);
  EXPECT_EQ(m.readString(), "1");

  const auto before = PlayerStats::state().preflopActions;
  PlayerStats::state().preflopActions.clear();
  PlayerStats::Load();
  EXPECT_EQ(PlayerStats::state().preflopActions, before);
  PlayerStats::Load();
  EXPECT_EQ(PlayerStats::state().preflopActions.size(), 30u);  // not doubled
}

TEST_F(Stats, AnotherProcessFindsTheHandsOfTheFirst) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (const char* hand : {"1", "02", "", "0", "2"}) PlayerStats::UpdateStats(hand);
    // Leaves without the fixture's TearDown or the exit handlers, which belong to the parent.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child changed its own copy of the memory, so whatever `Load` finds next must come from the
  // file.
  ASSERT_TRUE(PlayerStats::state().preflopActions.empty());
  PlayerStats::Load();
  EXPECT_EQ(PlayerStats::state().preflopActions, (std::vector<std::string>{"1", "02", "", "0", "2"}));
  EXPECT_DOUBLE_EQ(PlayerStats::VPIP(), 60);
  EXPECT_FLOAT_EQ(PlayerStats::PFR(), 40);
}

TEST_F(Stats, ADamagedFileIsKeptAsideAndTheNextStartsAfresh) {
  // A fixed clock makes the name of the set-aside copy predictable.
  clock->SetLocal(2026, 12, 24, 6, 0, 1);
  const std::string aside = PlayerStats::FilePath() + ".damaged-20261224T060001Z";
  // The count is written as given, whether or not it matches the texts, which is how most of the
  // damage is made.
  const auto listOf = [](int32_t count, const std::vector<std::string>& texts, size_t trailing) {
    Message m;
    m.write4Bytes(count);
    for (const auto& t : texts) m.writeString(t);
    for (size_t i = 0; i < trailing; ++i) m.writeByte(0);
    return m.returnBytes();
  };
  // The order matters: the clock stands still, so each further copy gets the next number after the
  // same time.
  const struct {
    std::string copy;
    Bytes bytes;
  } cases[] = {
      {aside, listOf(5, {"12"}, 0)},                // fewer texts than counted
      {aside + "-2", listOf(-1, {"0", "12"}, 0)},   // a negative count
      {aside + "-3", listOf(1, {"0", "12"}, 0)},    // hands after the counted ones
      {aside + "-4", listOf(2, {"0", "12"}, 1)},    // a byte after the last text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy);
    FileUtil0::WriteFileBytes(PlayerStats::FilePath(), c.bytes);
    // A new capture per case, so an earlier case's message cannot satisfy this one.
    LogCapture log;
    PlayerStats::Load();
    EXPECT_TRUE(PlayerStats::state().preflopActions.empty());
    EXPECT_TRUE(log.contains("preflop_actions is damaged"));
    EXPECT_EQ(FileUtil0::ReadFileBytes(c.copy), c.bytes);
    EXPECT_FALSE(FileUtil0::Exists(PlayerStats::FilePath()));
  }
  PlayerStats::UpdateStats("1");
  PlayerStats::state().preflopActions.clear();
  PlayerStats::Load();
  EXPECT_EQ(PlayerStats::state().preflopActions, std::vector<std::string>{"1"});

  // A folder in its place is set aside too, and saving works again.
  FileUtil0::Delete(PlayerStats::FilePath());
  std::filesystem::create_directory(PlayerStats::FilePath());
  PlayerStats::Load();
  EXPECT_TRUE(std::filesystem::is_directory(aside + "-5"));
  PlayerStats::UpdateStats("2");
  PlayerStats::state().preflopActions.clear();
  PlayerStats::Load();
  // The "1" comes from memory, since its file was deleted: loading the folder left the list alone,
  // and the next save wrote it out whole.
  EXPECT_EQ(PlayerStats::state().preflopActions, (std::vector<std::string>{"1", "2"}));
}

}  // namespace
}  // namespace lumi::test
