#include "platform/DurableWriter.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "platform/DataFolder.h"
#include "platform/FileUtil0.h"
#include "support/TestSupport.h"
#include "util/Files.h"

namespace lumi {
namespace {

std::string contents(const std::filesystem::path& p) { return files::readWholeText(p).value_or("<none>"); }
// A count written by the child; 0 before its first write landed.
int count(const std::filesystem::path& p) {
  const std::string text = contents(p);
  return text == "<none>" ? 0 : std::stoi(text);
}

class DurableWriterTest : public test::WorldTest {
 protected:
  void TearDown() override {
    DurableWriter::Main().Stop();
    WorldTest::TearDown();
  }
  std::filesystem::path at(const std::string& name) { return DataFolder::Path() / name; }
};

// What is queued reads back at once, and reaches the disk as its last
// version: a file replaced twice, appends joined, a removal after a write.
TEST_F(DurableWriterTest, QueuedWritesReadBackAndLandAsTheirLastVersion) {
  DurableWriter& writer = DurableWriter::Main();
  writer.Start();
  ASSERT_TRUE(writer.Threaded());
  const std::string stacks = at("stacks").string(), gone = at("gone").string();
  FileUtil0::WriteFileBytes(stacks, Bytes{1});
  ASSERT_TRUE(writer.Flush());
  FileUtil0::WriteFileBytes(stacks, Bytes{2, 3});
  FileUtil0::WriteFileBytes(gone, Bytes{9});
  FileUtil0::Delete(gone);
  writer.Append(at("hands"), "one\n");
  writer.Append(at("hands"), "two\n");
  // The game reads its own last write, on the disk or not.
  EXPECT_EQ(*FileUtil0::ReadFileBytes(stacks), (Bytes{2, 3}));
  EXPECT_FALSE(FileUtil0::Exists(gone));
  EXPECT_FALSE(FileUtil0::ReadFileBytes(gone).has_value());

  const DurableWriter::Ticket ticket = writer.Last();
  EXPECT_TRUE(writer.Wait(ticket));
  EXPECT_TRUE(writer.Done(ticket));
  EXPECT_FALSE(writer.Pending(stacks).has_value());
  EXPECT_EQ(contents(stacks), std::string("\x02\x03"));
  EXPECT_EQ(contents(at("hands")), "one\ntwo\n");
  EXPECT_FALSE(std::filesystem::exists(gone));
  // The backup is what the disk held before.
  EXPECT_EQ(contents(FileUtil0::BackupPath()), std::string("\x01"));
}

// A failed write is told to whoever waits for it: thrown on the caller's
// thread, a false Wait on the writer's; the writes after it go on.
TEST_F(DurableWriterTest, AFailureIsToldToItsWaiterOnly) {
  DurableWriter& writer = DurableWriter::Main();
  const auto nowhere = at("no-such-folder") / "file";
  EXPECT_THROW(writer.Replace(nowhere, "x", files::PRIVATE_FILE), std::system_error);

  writer.Start();
  const DurableWriter::Ticket bad = writer.Replace(nowhere, "x", files::PRIVATE_FILE);
  EXPECT_FALSE(writer.Wait(bad));
  const DurableWriter::Ticket good = writer.Replace(at("fine"), "y", files::PRIVATE_FILE);
  EXPECT_TRUE(writer.Wait(good));
  EXPECT_EQ(contents(at("fine")), "y");
  // Stopped, it writes on the caller's thread again.
  writer.Stop();
  EXPECT_FALSE(writer.Threaded());
  writer.Replace(at("fine"), "z", files::PRIVATE_FILE);
  EXPECT_EQ(contents(at("fine")), "z");
}

// A child writes "first" then "second" with the same count, again and
// again, every second count "fenced" behind a barrier, and reports each count
// whose ticket it waited for; it is killed at random moments. Each file is
// whole whatever the moment; "fenced" is never ahead of the files written
// before its barrier, and none is behind what was reported. (Without a
// barrier one file may be ahead of another.)
TEST_F(DurableWriterTest, KilledAtAnyMomentTheFilesKeepTheirOrder) {
  std::mt19937 random(20270103);
  const auto first = at("first"), second = at("second"), fenced = at("fenced");
  int killed = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int from = round * 1000000;
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      DurableWriter& writer = DurableWriter::Main();
      writer.Start();
      for (int i = from + 1; i < from + 1000000; ++i) {
        writer.Replace(first, std::to_string(i), files::PRIVATE_FILE);
        writer.Replace(second, std::to_string(i), files::PRIVATE_FILE);
        if (i % 2 == 0) {
          writer.Barrier();
          writer.Replace(fenced, std::to_string(i), files::PRIVATE_FILE);
        }
        if (i % 50 == 0) {
          writer.Wait(writer.Last());
          if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
        }
      }
      _exit(0);
    }
    close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 20000), 1) << "the child did not start writing";
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(100, 30000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    killed += WIFSIGNALED(status) ? 1 : 0;
    int reported = 0;
    for (int i = 0; read(fds[0], &i, sizeof i) == sizeof i;) reported = i;
    close(fds[0]);
    const int a = count(first), b = count(second), f = count(fenced);
    EXPECT_GE(a, f);
    EXPECT_GE(b, f);
    EXPECT_GE(f, reported);
  }
  EXPECT_GE(killed, 15);
}

}  // namespace
}  // namespace lumi
