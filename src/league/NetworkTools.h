#pragma once
// The choice of league server for the whole run. A server that worked stays in
// use until it fails; a failed one is avoided until every server has failed.
// Shared by the main thread and every request thread, so each operation runs
// under one lock. The choice is the session's; a request thread holds the
// choice of the session that sent it, which may have ended meanwhile.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumi {

class NetworkTools {
 public:
  struct Choice;
  // The current session's choice, for a request thread to keep.
  static std::shared_ptr<Choice> Current();

  // Entries are "host" or "host:port" (the setting "league.servers", comma
  // separated); a port in the entry wins over the one a request passes.
  static std::vector<std::string> Servers();
  static int LastServerIndexUsed();
  static bool IsBad(size_t index);

  static std::string returnRandomServer();
  static void markServerAsBad(const std::string& ip);
  // The same, on a choice a request thread holds.
  static std::string returnRandomServer(Choice& choice);
  static void markServerAsBad(Choice& choice, const std::string& ip);

  // Replaces the list and forgets the choice (tests, a settings change).
  static void SetServers(std::vector<std::string> servers);
  // Back to the start of a run: the list is read from the settings again.
  static void Reset();
  // The draws come from a generator of their own under the lock, not the
  // game's shared one, which the main thread uses without it.
  static void SetRandomSeed(int64_t seed);

  static std::pair<std::string, int> SplitAddress(const std::string& server, int defaultPort);
  // Empty when an entry is "host" or "host:port" with a port from 1 to
  // 65535; else why it is not.
  static std::string EntryProblem(const std::string& entry);
  static std::vector<std::string> ParseServerList(const std::string& text);
};

}  // namespace lumi
