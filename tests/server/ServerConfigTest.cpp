// The server's arguments: passwords kept out of the process list and the logs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ServerConfig.h"
#include "db/Database.h"
#include "support/TestSupport.h"

namespace lumi::server {
namespace {

// Hands made-up command lines to ParseServerArguments and looks at what comes out: the outcome,
// the filled-in config and the argument strings themselves. The strings live in a vector and argv
// only points into them, because the parser writes to its arguments as it would to those of a real
// process. The first test follows a database password through all three places it could show, and
// the second runs a table of listener options.
TEST(ServerConfig, DatabasePasswordsLeaveNeitherTheProcessListNorTheLogs) {
  const std::vector<std::string> urls = {
      "postgresql://league:hunter2@db/league",
      "postgresql://league@db/league?password=hunter2",
      "postgresql://league@db/league?sslmode=require&password=hunter2&application_name=x",
      "postgresql://league@db/league?PASSWORD=hunter2",
      "postgresql://league:hunter2@db/league?password=hunter2",
  };
  for (const auto& url : urls) {
    std::vector<std::string> storage = {"lumileague", "--db", url, "--listen", "127.0.0.1:0"};
    std::vector<char*> argv;
    // Pointers are taken once the vector is complete; adding a string later could move the others
    // and leave argv dangling.
    for (auto& a : storage) argv.push_back(a.data());
    ServerConfig config;
    std::string error;
    ASSERT_EQ(ParseServerArguments(static_cast<int>(argv.size()), argv.data(), &config, &error), ParseOutcome::Run) << error;
    EXPECT_EQ(config.db, url);  // the server itself still has it
    EXPECT_EQ(std::string(argv[2]).find("hunter2"), std::string::npos) << argv[2];
    // An end mark written into the argument would shorten it, so equal length shows that the
    // password was overwritten character by character.
    EXPECT_EQ(std::string(argv[2]).size(), url.size());  // scrubbed in place
    EXPECT_EQ(Database::Redact(url).find("hunter2"), std::string::npos) << Database::Redact(url);
  }
  // An address without a password must come back unchanged, or the log would hide more than it has
  // to.
  EXPECT_EQ(Database::Redact("postgresql://league@db/league?sslmode=require"), "postgresql://league@db/league?sslmode=require");
}

TEST(ServerConfig, PlainTcpOnLoopbackOnlyAndTlsWithItsCertificate) {
  // Rows name only what they care about: left out, ws expects no browser listener and origins
  // expects the built-in list.
  struct Case {
    std::vector<std::string> args;
    bool runs;
    std::vector<std::string> plain, tls, ws = {};
    std::vector<std::string> origins = ListenerOptions{}.webSocketOrigins;
  };
  const std::vector<Case> cases = {
      {{}, true, {"127.0.0.1:20005"}, {}},
      {{"--listen", "0.0.0.0:20005"}, false, {}, {}},
      {{"--listen", "[::]:20005"}, false, {}, {}},
      {{"--listen", "0.0.0.0:20005", "--set", "server.plain_beyond_loopback=1"}, true, {"0.0.0.0:20005"}, {}},
      {{"--tls-listen", "0.0.0.0:20006"}, false, {}, {}},
      {{"--tls-listen", "0.0.0.0:20006", "--tls-cert", "c.pem", "--tls-key", "k.pem"}, true, {}, {"0.0.0.0:20006"}},
      {{"--listen", "127.0.0.1:20005", "--tls-listen", "0.0.0.0:20006", "--tls-cert", "c.pem", "--tls-key", "k.pem"},
       true, {"127.0.0.1:20005"}, {"0.0.0.0:20006"}},
      {{"--set", "server.tls_listen=0.0.0.0:20006", "--set", "server.tls_cert=c.pem", "--set", "server.tls_key=k.pem"},
       true, {}, {"0.0.0.0:20006"}},
      // The browser listener: none unless given, loopback only like plain TCP.
      {{"--ws-listen", "127.0.0.1:20006"}, true, {"127.0.0.1:20005"}, {}, {"127.0.0.1:20006"}},
      {{"--ws-listen", "0.0.0.0:20006"}, false, {}, {}},
      {{"--set", "server.ws_listen=127.0.0.1:20006", "--set", "server.ws_origins=https://poker.example.org, https://m.poker.example.org"},
       true, {"127.0.0.1:20005"}, {}, {"127.0.0.1:20006"}, {"https://poker.example.org", "https://m.poker.example.org"}},
  };
  // An empty settings file, so no settings of this machine's user come in.
  test::TempDir dir;
  const std::string empty = (dir.path() / "settings.conf").string();
  // Creates the file; the temporary stream closes it at the end of the statement, before the
  // parser opens it.
  std::ofstream(empty).flush();
  for (const auto& c : cases) {
    std::vector<std::string> storage = {"lumileague", "--config", empty};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& a : storage) argv.push_back(a.data());
    ServerConfig config;
    std::string error;
    const auto outcome = ParseServerArguments(static_cast<int>(argv.size()), argv.data(), &config, &error);
    // Reads two arguments, so a row must have none or at least two.
    const std::string what = c.args.empty() ? "defaults" : c.args[0] + " " + c.args[1];
    ASSERT_EQ(outcome == ParseOutcome::Run, c.runs) << what << ": " << error;
    if (!c.runs) continue;
    EXPECT_EQ(config.listener.listen, c.plain) << what;
    EXPECT_EQ(config.listener.tlsListen, c.tls) << what;
    EXPECT_EQ(config.listener.webSocketListen, c.ws) << what;
    // The setting holds one string with a comma and a space between the origins; the space must
    // not end up in the second one.
    EXPECT_EQ(config.listener.webSocketOrigins, c.origins) << what;
  }
}

}  // namespace
}  // namespace lumi::server
