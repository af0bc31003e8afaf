// The server's arguments: passwords kept out of the process list and the logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServerConfig.h"
#include "db/Database.h"

namespace lumi::server {
namespace {

TEST(ServerConfig, DatabasePasswordsLeaveNeitherTheProcessListNorTheLogs) {
  // The password can sit before the host, in the query in either case, between other parameters,
  // or in two places at once.
  const std::vector<std::string> urls = {
      "postgresql://league:hunter2@db/league",
      "postgresql://league@db/league?password=hunter2",
      "postgresql://league@db/league?sslmode=require&password=hunter2&application_name=x",
      "postgresql://league@db/league?PASSWORD=hunter2",
      "postgresql://league:hunter2@db/league?password=hunter2",
  };
  for (const auto& url : urls) {
    std::vector<std::string> storage = {"lumileague", "--db", url, "--listen", "127.0.0.1:0"};
    // The parser gets pointers into storage and may overwrite the text there, while url stays
    // untouched for comparison.
    std::vector<char*> argv;
    for (auto& a : storage) argv.push_back(a.data());
    ServerConfig config;
    std::string error;
    ASSERT_EQ(ParseServerArguments(static_cast<int>(argv.size()), argv.data(), &config, &error), ParseOutcome::Run) << error;
    EXPECT_EQ(config.db, url);  // the server itself still has it
    EXPECT_EQ(std::string(argv[2]).find("hunter2"), std::string::npos) << argv[2];
    // The string built from argv[2] ends at the first null byte, so equal size also proves the
    // argument was not cut short.
    EXPECT_EQ(std::string(argv[2]).size(), url.size());  // scrubbed in place
    EXPECT_EQ(Database::Redact(url).find("hunter2"), std::string::npos) << Database::Redact(url);
  }
  // With no password to hide, the URL must come back unchanged, other parameters included.
  EXPECT_EQ(Database::Redact("postgresql://league@db/league?sslmode=require"), "postgresql://league@db/league?sslmode=require");
}

}  // namespace
}  // namespace lumi::server
