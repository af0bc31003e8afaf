#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/Clock.h"
#include "platform/Prefs.h"
#include "support/TestSupport.h"
#include "util/Files.h"

namespace lumi {
namespace {

class PrefsFile : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Initialised from the folder above, so the two members must stay in this order.
  std::filesystem::path file = dir.path() / "prefs";

  // Binary mode keeps the bytes exactly as given, which the comparison with the set-aside copy
  // relies on.
  void writeRaw(const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string savedText() {
    Prefs p(file);
    p.SetInt("bankroll", 1500);
    // Tabs and line ends separate the fields and entries of the file, so a text holding them, or a
    // backslash, comes back intact only if it is escaped.
    p.SetString("USERNAME", "tab\there\nnew\\line");
    p.SetString("empty", "");
    p.SetInt("negative", -7);
    EXPECT_TRUE(p.Save());
    return *files::readWholeText(file);
  }
};

TEST_F(PrefsFile, ValuesSurviveARestart) {
  savedText();
  Prefs again(file);
  EXPECT_EQ(again.GetInt("bankroll"), 1500);
  EXPECT_EQ(again.GetInt("negative"), -7);
  EXPECT_EQ(again.GetString("USERNAME"), "tab\there\nnew\\line");
  EXPECT_TRUE(again.HasKey("empty"));
  EXPECT_EQ(again.GetString("missing", "dflt"), "dflt");
  EXPECT_EQ(again.GetInt("USERNAME", 3), 3);  // a text is not an integer
  EXPECT_FALSE(again.damagedCopy().has_value());
}

TEST_F(PrefsFile, UnsavedChangesAreNotWritten) {
  savedText();
  {
    Prefs p(file);
    // The store goes out of scope without a save, and its destructor must not write the change.
    p.SetInt("bankroll", 1);
  }
  EXPECT_EQ(Prefs(file).GetInt("bankroll"), 1500);
}

TEST_F(PrefsFile, ACrashBeforeTheRenameKeepsTheOldFile) {
  // The unnamed stream closes at the end of this statement, so the leftover is on disk before the
  // store opens. It must neither be read in place of the real file nor block the next save.
  savedText();
  // A save that died while writing its temporary file.
  std::ofstream(std::filesystem::path(file.string() + ".tmp")) << "lumivale-prefs 1\ni\tbankroll\t9";
  Prefs p(file);
  EXPECT_EQ(p.GetInt("bankroll"), 1500);
  p.SetInt("bankroll", 1600);
  EXPECT_TRUE(p.Save());
  EXPECT_EQ(Prefs(file).GetInt("bankroll"), 1600);
}

TEST_F(PrefsFile, DamagedFilesStartFromDefaultsAndAreKept) {
  const std::string good = savedText();
  std::string flipped = good;
  // 1500 becomes 9500, still a well-formed number, so parsing the value alone would not reveal the
  // change.
  flipped[good.find("1500")] = '9';
  const std::string cases[] = {
      good.substr(0, good.size() / 2),   // truncated mid-way
      good.substr(0, good.size() - 1),   // lost its last newline
      flipped,                           // one changed byte
      "\x00\x01garbage",                 // not ours at all
      good.substr(0, good.rfind("end")), // no end line
  };
  for (const auto& damaged : cases) {
    // Each case starts in an empty folder, so a copy set aside by the case before cannot be
    // mistaken for this one's.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
    writeRaw(damaged);
    test::LogCapture log;
    Prefs p(file);
    // Entries ahead of the damage are dropped too: the store takes the whole file or nothing.
    EXPECT_EQ(p.size(), 0u);
    EXPECT_EQ(p.GetInt("bankroll", -1), -1);
    ASSERT_TRUE(p.damagedCopy().has_value());
    EXPECT_EQ(*files::readWholeText(*p.damagedCopy()), damaged);
    // The damaged file is moved, not copied, which leaves its name free for the next save.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(log.contains("damaged"));
    // The store works again and its next save is sound.
    p.SetInt("bankroll", 10);
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(Prefs(file).GetInt("bankroll"), 10);
  }
}

TEST_F(PrefsFile, WhatCannotBeReadIsNeverSavedOverAndWhatIsNoFileGoesAside) {
  // A link that leads round in a circle cannot be opened, as a file without
  // read permission cannot (which root reads regardless).
  std::filesystem::create_symlink(file.filename(), file);
  {
    test::LogCapture log;
    Prefs p(file);
    EXPECT_NE(p.unreadable(), "");
    EXPECT_FALSE(p.damagedCopy().has_value());
    p.SetInt("bankroll", 1000);
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_TRUE(log.contains("cannot be read"));
  }
  std::filesystem::remove(file);

  // A folder or a pipe in its place is no store: set aside, and the game
  // never waits on the pipe.
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "pipe" : "folder");
    std::filesystem::remove(file);
    if (pipe) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
      std::filesystem::create_directory(file);
    }
    test::LogCapture log;
    Prefs p(file);
    EXPECT_EQ(p.unreadable(), "");
    ASSERT_TRUE(p.damagedCopy().has_value());
    EXPECT_FALSE(std::filesystem::exists(file));
    p.SetInt("bankroll", 1000);
    EXPECT_TRUE(p.Save());
  }
}

TEST_F(PrefsFile, OpenedToReadALookLeavesADamagedFileWhereItIs) {
  writeRaw("lumivale-prefs 1\ni\tbankroll\t5");
  Prefs p(file, Prefs::Access::ReadOnly);
  EXPECT_EQ(p.size(), 0u);
  EXPECT_FALSE(p.damagedCopy().has_value());
  EXPECT_FALSE(p.Save());
  EXPECT_EQ(*files::readWholeText(file), "lumivale-prefs 1\ni\tbankroll\t5");
}

TEST_F(PrefsFile, OnlyTheOwnerMayReadTheSavedFile) {
  // A file and a left-over temporary file with a wider mode are narrowed
  // by the next save.
  writeRaw("old");
  std::ofstream(dir.path() / "prefs.tmp") << "cut short";
  for (const auto& f : {file, dir.path() / "prefs.tmp"}) std::filesystem::permissions(f, std::filesystem::perms(0644));
  Prefs p(file);
  p.SetString("USER_SECRET", "s");
  ASSERT_TRUE(p.Save());
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, std::filesystem::perms(0600));
}

TEST(UtcStamp, DatesAndTimesInFileNames) {
  const struct {
    int y, mo, d, h, mi, s;
    // The rows cover padding of one-digit fields, a leap day, the first second of 1970 and the day
    // after February in 2000, a century year that is a leap year.
    const char* text;
  } cases[] = {{2026, 12, 24, 5, 27, 22, "20261224T052722Z"},
               {2024, 2, 29, 23, 59, 59, "20240229T235959Z"},
               {1970, 1, 1, 0, 0, 0, "19700101T000000Z"},
               {2000, 3, 1, 12, 0, 9, "20000301T120009Z"}};
  for (const auto& c : cases) {
    FakeClock clock;
    clock.SetLocal(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(UtcStamp(clock.UtcTicks()), c.text);
  }
}

TEST_F(PrefsFile, DamagedCopiesAreNamedByTheTimeAndNeverReplaceEachOther) {
  auto clock = std::make_shared<FakeClock>();
  clock->SetLocal(2026, 12, 24, 5, 27, 22);
  // The clock is shared by the whole process, so the previous one is put back at the end of the
  // test.
  const auto previous = Clock::Set(clock);
  const std::string stamp = dir.path().string() + "/prefs.damaged-20261224T052722Z";
  writeRaw("first damage");
  EXPECT_EQ(Prefs(file).damagedCopy()->string(), stamp);
  writeRaw("second damage");  // in the same second
  // The clock stands still, so the stamp is the same and a counter starting at 2 keeps the names
  // apart.
  EXPECT_EQ(Prefs(file).damagedCopy()->string(), stamp + "-2");
  EXPECT_EQ(*files::readWholeText(stamp), "first damage");
  EXPECT_EQ(*files::readWholeText(stamp + "-2"), "second damage");

  // A folder where the file should be is set aside the same way.
  std::filesystem::create_directories(file / "inside");
  test::LogCapture log;
  Prefs p(file);
  // The first two copies are still there in the same second, so the folder gets the next number
  // and moves with its contents.
  EXPECT_EQ(p.damagedCopy()->string(), stamp + "-3");
  EXPECT_TRUE(std::filesystem::is_directory(stamp + "-3/inside"));
  EXPECT_TRUE(log.contains("it is a folder"));
  p.SetInt("bankroll", 10);
  EXPECT_TRUE(p.Save());
  EXPECT_EQ(Prefs(file).GetInt("bankroll"), 10);
  Clock::Set(previous);
}

TEST_F(PrefsFile, EmptyStoreRoundTrips) {
  Prefs p(file);
  EXPECT_TRUE(p.Save());
  Prefs again(file);
  EXPECT_EQ(again.size(), 0u);
  // A saved empty store is a sound file, not a damaged one, though both open with no entries.
  EXPECT_FALSE(again.damagedCopy().has_value());
}

TEST_F(PrefsFile, AnUnwritableFolderReportsFailure) {
  Prefs p(dir.path() / "no" / "such" / "folder" / "prefs");
  p.SetInt("a", 1);
  test::LogCapture log;
  EXPECT_FALSE(p.Save());
  EXPECT_TRUE(log.contains("could not save"));
}

TEST(Prefs, DeleteKeyAndDeleteAll) {
  Prefs p;
  p.SetInt("a", 1);
  p.SetString("b", "x");
  p.DeleteKey("a");
  EXPECT_FALSE(p.HasKey("a"));
  EXPECT_TRUE(p.HasKey("b"));
  p.SetInt("b", 2);  // a key holds one value of either kind
  EXPECT_EQ(p.GetString("b", "none"), "none");
  p.DeleteAll();
  EXPECT_EQ(p.size(), 0u);
  EXPECT_TRUE(p.Save());  // in memory: nothing to write
}

}  // namespace
}  // namespace lumi
