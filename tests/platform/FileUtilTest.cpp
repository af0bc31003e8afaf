/*
 * Checks whole-file writes and the string lists stored on top of them, using real files in the
 * test's data folder. A write replaces its target and keeps the earlier content at one backup
 * path, leaving no temporary file behind even when threads compete. Lists go through the same
 * files, and damaged bytes must read as an empty list. The last test switches the data folder
 * itself and looks at permissions.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/DataFolder.h"
#include "platform/FileUtil0.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

class FileUtilTest : public test::WorldTest {
 protected:
  // Plain joining, so the name must bring its own leading slash.
  std::string path(const std::string& name) { return DataFolder::PathString() + name; }
};

TEST_F(FileUtilTest, SecondWriteKeepsTheFirstAsBackup) {
  const std::string p = path("/mtt_stacks");
  EXPECT_FALSE(FileUtil0::Exists(p));
  EXPECT_FALSE(FileUtil0::ReadFileBytes(p).has_value());
  FileUtil0::WriteFileBytes(p, Bytes{1, 2, 3});
  EXPECT_FALSE(FileUtil0::Exists(FileUtil0::BackupPath()));  // nothing was replaced
  FileUtil0::WriteFileBytes(p, Bytes{4, 5});
  EXPECT_EQ(*FileUtil0::ReadFileBytes(p), (Bytes{4, 5}));
  EXPECT_EQ(*FileUtil0::ReadFileBytes(FileUtil0::BackupPath()), (Bytes{1, 2, 3}));
  FileUtil0::Delete(p);
  EXPECT_FALSE(FileUtil0::Exists(p));
}

TEST_F(FileUtilTest, NoTemporaryFilesRemainAndIndicesAdvance) {
  // The counter is static and earlier writes in the process may have moved it, so only the
  // difference is compared.
  const int32_t before = FileUtil0::nextTempIndex;
  const std::string p = path("/preflop_actions");
  for (int i = 0; i < 3; ++i) FileUtil0::WriteFileBytes(p, Bytes(100, static_cast<uint8_t>(i)));
  EXPECT_EQ(FileUtil0::nextTempIndex, before + 3);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(DataFolder::Path())) {
    ++files;
    EXPECT_TRUE(e.path().filename() == "preflop_actions" || e.path().filename() == "foo") << e.path();
  }
  // The target and its backup, foo: three writes leave two files because each backup takes the
  // place of the one before.
  EXPECT_EQ(files, 2);
}

TEST_F(FileUtilTest, ConcurrentWritersNeverLeaveAHalfFile) {
  const std::string p = path("/shared");
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    // The number t is copied because the loop changes it while the threads run. Each thread fills
    // its 4096 bytes with its own number, so a mixture of two writes would show as unequal bytes.
    writers.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) FileUtil0::WriteFileBytes(p, Bytes(4096, static_cast<uint8_t>(t)));
    });
  }
  for (auto& w : writers) w.join();
  const Bytes content = *FileUtil0::ReadFileBytes(p);
  ASSERT_EQ(content.size(), 4096u);
  // Any of the four threads may have written last, so the bytes are compared with the first one
  // and not with a fixed value.
  for (uint8_t b : content) ASSERT_EQ(b, content[0]);
}

TEST_F(FileUtilTest, WriteIntoAMissingFolderThrows) {
  EXPECT_THROW(FileUtil0::WriteFileBytes(path("/no/such/folder/file"), Bytes{1}), std::exception);
}

TEST_F(FileUtilTest, PersistentListsRoundTrip) {
  EXPECT_TRUE(PersistentList::ReturnList("recent_emoji5").empty());
  // The empty text in the middle must come back as an entry of its own.
  PersistentList::SaveList("recent_emoji5", {"e001", "", "e0a5"});
  EXPECT_EQ(PersistentList::ReturnList("recent_emoji5"), (std::vector<std::string>{"e001", "", "e0a5"}));
  PersistentList::SaveList("recent_emoji5", {});
  EXPECT_TRUE(PersistentList::ReturnList("recent_emoji5").empty());
  // Saving an empty list leaves its file in place.
  EXPECT_TRUE(FileUtil0::Exists(DataFolder::PathString() + "/list_recent_emoji5"));
}

TEST_F(FileUtilTest, DamagedListsReadAsEmpty) {
  const std::string p = PersistentList::PathFor("k");
  // A list starts with a four-byte count, high byte first. In the first case the count is 2 and
  // 'a' reads whole, but the next text claims 9 bytes where only 'b' is left, so not even 'a' is
  // returned.
  const Bytes damaged[] = {
      {0, 0, 0, 2, 0, 0, 1, 'a', 0, 0, 9, 'b'},  // second text cut short
      {0x7F, 0xFF, 0xFF, 0xFF},                   // a count far beyond the data
      {0xFF, 0xFF, 0xFF, 0xFE},                   // negative
      {0, 0, 0, 1, 0, 0, 1, 'a', 'x'},            // a byte after the last text
      {0, 0, 0, 2, 0, 0, 1, 'a'},                 // the second text missing, not read as empty
      {0, 0},                                     // the count cut short
  };
  for (const Bytes& bytes : damaged) {
    FileUtil0::WriteFileBytes(p, bytes);
    EXPECT_TRUE(PersistentList::ReturnList("k").empty()) << bytes.size() << " bytes";
  }
  // An intact list in the same layout does parse, so the empty results above come from the damage.
  EXPECT_EQ(PersistentList::ParseList({0, 0, 0, 1, 0, 0, 1, 'a'}), std::vector<std::string>{"a"});
}

TEST_F(FileUtilTest, TheDataFolderAndItsFilesAreTheOwnersAlone) {
  // Neither folder level exists yet; Set has to create them.
  const auto made = DataFolder::Path() / "made" / "data";
  DataFolder::Set(made);
  const auto modeOf = [](const std::filesystem::path& p) {
    return std::filesystem::status(p).permissions() & std::filesystem::perms::all;
  };
  EXPECT_EQ(modeOf(made), std::filesystem::perms::owner_all);
  FileUtil0::WriteFileBytes(path("/list_k"), Bytes{0, 0, 0, 0});
  EXPECT_EQ(modeOf(path("/list_k")), std::filesystem::perms(0600));
  // A folder the player named and we did not make keeps its mode.
  const auto named = made.parent_path();
  // The mode is set outright so that the process's umask has no say in it.
  std::filesystem::permissions(named, std::filesystem::perms(0755));
  DataFolder::Set(named);
  EXPECT_EQ(modeOf(named), std::filesystem::perms(0755));
}

}  // namespace
}  // namespace lumi
