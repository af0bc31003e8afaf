/*
 * Checks how a league server is picked, kept and dropped, and how the address list is read from
 * the settings. The chosen server, the bad marks and the list are static state in NetworkTools, so
 * each case starts from two known addresses and clears everything afterwards. No connection is
 * opened: the addresses are only compared as text.
 */
#include <gtest/gtest.h>

#include <set>

#include "LeagueTestSupport.h"
#include "league/NetworkTools.h"

namespace lumi {
namespace {

class NetworkToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NetworkTools::SetServers({"10.0.0.1", "10.0.0.2"});
    // A fixed seed makes the random picks repeat from run to run.
    NetworkTools::SetRandomSeed(11);
  }
  void TearDown() override {
    NetworkTools::Reset();
    Settings::Reset();
  }
  static std::string other(const std::string& s) { return s == "10.0.0.1" ? "10.0.0.2" : "10.0.0.1"; }
};

TEST_F(NetworkToolsTest, AServerInUseStaysInUseUntilItFails) {
  const std::string first = NetworkTools::returnRandomServer();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(NetworkTools::returnRandomServer(), first);
  NetworkTools::markServerAsBad(first);
  // Marking the server in use also drops the choice, so the next call has to pick again.
  EXPECT_EQ(NetworkTools::LastServerIndexUsed(), -1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(NetworkTools::returnRandomServer(), other(first));
  // Both failed: the marks are cleared and either may come next.
  NetworkTools::markServerAsBad(other(first));
  const std::string third = NetworkTools::returnRandomServer();
  EXPECT_FALSE(NetworkTools::IsBad(0));
  EXPECT_FALSE(NetworkTools::IsBad(1));
  EXPECT_TRUE(third == first || third == other(first));
}

TEST_F(NetworkToolsTest, MarkingAServerThatIsNotInUseKeepsTheChoice) {
  const std::string first = NetworkTools::returnRandomServer();
  NetworkTools::markServerAsBad(other(first));
  NetworkTools::markServerAsBad("10.9.9.9");
  EXPECT_EQ(NetworkTools::returnRandomServer(), first);
  EXPECT_TRUE(NetworkTools::IsBad(first == "10.0.0.1" ? 1 : 0));
}

TEST_F(NetworkToolsTest, TheFirstChoiceIsRandom) {
  std::set<std::string> seen;
  for (int run = 0; run < 50; ++run) {
    // Setting the list again forgets the choice; without it all 50 runs would return the first
    // pick.
    NetworkTools::SetServers({"10.0.0.1", "10.0.0.2"});
    seen.insert(NetworkTools::returnRandomServer());
  }
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(NetworkToolsTest, AddressesComeFromTheSettings) {
  // Drops the list from SetUp, so that Servers() falls back to the settings, here the defaults.
  NetworkTools::Reset();
  EXPECT_EQ(NetworkTools::Servers(), (std::vector<std::string>{"127.0.0.1:20005", "127.0.0.2:20005"}));
  // Blanks around an entry are trimmed and the empty middle entry is skipped.
  Settings::Override("league.servers", " 192.0.2.7 , ,192.0.2.8:4000 ");
  NetworkTools::Reset();
  EXPECT_EQ(NetworkTools::Servers(), (std::vector<std::string>{"192.0.2.7", "192.0.2.8:4000"}));
  // An entry with a port no server can have is left out, with a word in the log.
  test::LogCapture log;
  Settings::Override("league.servers", "127.0.0.1:99999,192.0.2.8:4000,:4000,192.0.2.9:0");
  NetworkTools::Reset();
  EXPECT_EQ(NetworkTools::Servers(), (std::vector<std::string>{"192.0.2.8:4000"}));
  EXPECT_TRUE(log.contains("127.0.0.1:99999"));

  using P = std::pair<std::string, int>;
  EXPECT_EQ(NetworkTools::SplitAddress("192.0.2.7", 20005), P("192.0.2.7", 20005));
  EXPECT_EQ(NetworkTools::SplitAddress("192.0.2.7:4000", 20005), P("192.0.2.7", 4000));
  // An unusable port is not cut off: the whole text stays the host, with the default port.
  EXPECT_EQ(NetworkTools::SplitAddress("host:99999", 20005), P("host:99999", 20005));
  EXPECT_EQ(NetworkTools::SplitAddress("host:", 20005), P("host:", 20005));
}

TEST_F(NetworkToolsTest, NoServerAtAllGivesAnEmptyAddressInsteadOfSpinning) {
  NetworkTools::SetServers({});
  EXPECT_EQ(NetworkTools::returnRandomServer(), "");
}

}  // namespace
}  // namespace lumi
