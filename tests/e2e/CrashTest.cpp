// The bankroll survives the game being killed: lumipoker plays table 1 by
// itself and is killed (SIGKILL) at random moments, again and again; after
// each kill the saved file is whole, what it holds is what the game had
// saved at that moment, and the next start of the lobby returns the table's
// chips to the bankroll exactly once. Start-ups are killed too, while the
// lobby takes the chips back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Prefs.h"
#include "support/TestSupport.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Saved {
  bool whole = false;
  int64_t bankroll = 0;
  int64_t onTable = 0;
  int64_t total() const { return bankroll + onTable; }
};

Saved readSaved(const std::filesystem::path& file) {
  Saved s;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  const auto values = lumi::Prefs::Parse(text.str(), &why);
  if (!values) return s;
  s.whole = true;
  if (auto it = values->find("BANKROLL_STRING"); it != values->end()) {
    if (const auto* t = std::get_if<std::string>(&it->second)) s.bankroll = std::stoll(*t);
    if (const auto* i = std::get_if<int32_t>(&it->second)) s.bankroll = *i;
  }
  if (auto it = values->find("chips_on_table"); it != values->end()) {
    if (const auto* i = std::get_if<int32_t>(&it->second)) s.onTable = *i;
  }
  return s;
}

// The game's last word on a hand: "hand starts" or "hand ends", with what
// was saved then and all the chips at the table.
struct HandLine {
  bool found = false, ends = false, replay = false;
  int64_t bankroll = 0, onTable = 0, atTable = 0;
  int64_t total() const { return bankroll + onTable; }
};

std::vector<HandLine> handLines(const std::filesystem::path& log) {
  std::vector<HandLine> lines;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const bool starts = line.rfind("[debug] hand starts: ", 0) == 0;
    const bool ends = line.rfind("[debug] hand ends: ", 0) == 0;
    if (!starts && !ends) continue;
    HandLine h;
    // A line cut short by the kill says nothing.
    if (std::sscanf(line.c_str() + line.find(':') + 1, " bankroll %ld, chips_on_table %ld, at the table %ld", &h.bankroll,
                    &h.onTable, &h.atTable) != 3)
      continue;
    h.found = true;
    h.ends = ends;
    h.replay = line.find(", replay") != std::string::npos;
    lines.push_back(h);
  }
  return lines;
}

pid_t start(const std::vector<std::string>& args, const std::filesystem::path& log) {
  std::vector<char*> argv;
  std::vector<std::string> all{LUMIPOKER};
  all.insert(all.end(), args.begin(), args.end());
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  setenv("LUMI_LOG_LEVEL", "debug", 1);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, LUMIPOKER, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Runs to the end; the exit code, or -1.
int finish(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How a run that was not killed ended.
std::string endedHow(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// The last lines of the game's log, for a run that ended by itself.
std::string tail(const std::filesystem::path& log, size_t count = 25) {
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string out;
  for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

// Kills after the delay (or reaps a run that ended first, saying how it
// ended); true when killed.
bool killAfter(pid_t pid, double seconds, std::string* ended = nullptr) {
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (Clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      if (ended != nullptr) *ended = endedHow(status);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return true;
}

TEST(CrashTest, KilledAtAnyMomentTheGameNeitherLosesNorDoublesTheBankroll) {
  lumi::test::TempDir dir;
  const auto data = dir.path() / "data";
  const auto prefsFile = data / "prefs";
  const auto log = dir.path() / "game.log";
  const auto shot = (dir.path() / "shot.png").string();
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  // The lobby alone, as at any start: takes back the table's chips.
  // (Thirty frames: the start-up screen hands over to the lobby a few frames
  // in, and a frame more or less must not decide the test.)
  const std::vector<std::string> lobby{"--data-dir", data.string(), "--screenshot", shot, "--frames", "30"};

  // A rich hero, so that every run can buy in.
  ASSERT_EQ(finish(start({"--data-dir", data.string(), "--pref", "BANKROLL_STRING=1000000", "--screenshot", shot, "--frames",
                          "2"},
                         log)),
            0);
  Saved before = readSaved(prefsFile);
  ASSERT_TRUE(before.whole);
  ASSERT_EQ(before.total(), 1000000);

  const auto deadline = Clock::now() + std::chrono::seconds(240);
  int kills = 0, betweenHands = 0, inHand = 0, beforeTable = 0, startupKills = 0;
  for (int round = 0; round < 56 && Clock::now() < deadline; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Animations off in most rounds: more hands, and so more hand boundaries, a second.
    std::vector<std::string> play{"--data-dir", data.string(), "--table", "1", "--screenshot", shot, "--frames", "1000000"};
    if (round % 4 != 0) play.insert(play.end(), {"--pref", "prefs_animation=2"});
    const pid_t game = start(play, log);
    ASSERT_GT(game, 0);
    const double delay = std::uniform_real_distribution<double>(0.05, 2.2)(random);
    std::string ended;
    ASSERT_TRUE(killAfter(game, delay, &ended)) << "the game ended by itself after " << delay << " s (" << ended
                                                << "); its log ends:\n"
                                                << tail(log);
    ++kills;

    const Saved killed = readSaved(prefsFile);
    ASSERT_TRUE(killed.whole) << "the saved file is damaged after a kill";
    ASSERT_GE(killed.onTable, 0);
    const std::vector<HandLine> hands = handLines(log);
    const HandLine hand = hands.empty() ? HandLine{} : hands.back();
    if (!hands.empty()) {
      // The run's first hand starts from the buy-in, taken once.
      EXPECT_EQ(hands.front().total(), before.total());
      EXPECT_EQ(hands.front().onTable, 500);
    }
    if (!hand.found) {
      // Killed before the first hand: before or after the buy-in, never between.
      ++beforeTable;
      EXPECT_EQ(killed.total(), before.total());
      EXPECT_TRUE(killed.onTable == 0 || killed.onTable == 500) << killed.onTable;
    } else if (hand.ends || hand.replay) {
      // Between hands (or in a replay, which saves nothing): exactly what the last hand left.
      ++betweenHands;
      EXPECT_EQ(killed.total(), hand.total());
    } else {
      // In a hand: what she had then, less what she put in, plus what was paid to her.
      ++inHand;
      EXPECT_EQ(killed.bankroll, hand.bankroll) << "the bankroll moved during play";
      EXPECT_LE(killed.onTable, hand.atTable) << "more chips than the whole table had";
      EXPECT_LE(killed.total(), hand.total() - hand.onTable + hand.atTable);
    }

    // Now and then the start-up that takes the chips back is killed too.
    if (round % 3 == 2) {
      const pid_t again = start(lobby, log);
      ASSERT_GT(again, 0);
      if (killAfter(again, std::uniform_real_distribution<double>(0.0, 0.25)(random))) ++startupKills;
      const Saved midway = readSaved(prefsFile);
      ASSERT_TRUE(midway.whole);
      EXPECT_EQ(midway.total(), killed.total()) << "a killed start-up changed what she has";
    }
    ASSERT_EQ(finish(start(lobby, log)), 0);
    const Saved settled = readSaved(prefsFile);
    ASSERT_TRUE(settled.whole);
    EXPECT_EQ(settled.onTable, 0);
    EXPECT_EQ(settled.bankroll, killed.total()) << "the table's chips came back wrong";
    // A second start credits nothing more.
    ASSERT_EQ(finish(start(lobby, log)), 0);
    EXPECT_EQ(readSaved(prefsFile).bankroll, settled.bankroll);
    before = readSaved(prefsFile);
    if (HasFatalFailure() || HasFailure()) break;
  }
  std::printf("kills %d (before the first hand %d, between hands %d, in a hand %d), start-ups killed %d\n", kills,
              beforeTable, betweenHands, inHand, startupKills);
  EXPECT_GE(kills, 50);
  EXPECT_GT(inHand, 0);
  EXPECT_GT(betweenHands, 0);
}

}  // namespace
