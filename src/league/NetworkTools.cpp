/*
 * Turns a comma-separated setting into a list of league servers and picks one of them at random,
 * keeping to that pick until it is reported as failed. The list is read and checked on first use,
 * under the same lock that guards the pick and the failure marks. Callers loop between
 * returnRandomServer and markServerAsBad: a report clears the pick, so the next call draws again
 * among the unmarked entries. SplitAddress then separates a chosen entry into host and port.
 */
#include "league/NetworkTools.h"

#include <cmath>
#include <memory>
#include <mutex>

#include "engine/Bits.h"
#include "league/Networking.h"
#include "platform/Session.h"
#include "platform/Settings.h"
#include "util/Log.h"

namespace lumi {

// badServers runs parallel to servers, so whatever replaces one list must resize the other.
// lastServerIndexUsed is an index into both, or -1 while no server is picked.
struct NetworkTools::Choice {
  std::mutex mutex;
  bool loaded = false;
  std::vector<std::string> servers;
  int lastServerIndexUsed = -1;
  std::vector<bool> badServers;
  std::unique_ptr<Bits> random;
};

namespace {

using ToolsState = NetworkTools::Choice;

// Shared with the request threads the session started, which may outlive it.
struct ChoiceState {
  std::shared_ptr<NetworkTools::Choice> choice = std::make_shared<NetworkTools::Choice>();
};

ToolsState& state() { return *Session::Current().state<ChoiceState>().choice; }

// The caller must already hold s.mutex. This function doesn't lock it, and a std::mutex must not
// be locked twice by one thread.
void ensureLoaded(ToolsState& s) {
  if (s.loaded) return;
  Networking::RegisterDefaultSettings();
  s.servers.clear();
  for (auto& entry : NetworkTools::ParseServerList(Settings::Get("league.servers"))) {
    const std::string problem = NetworkTools::EntryProblem(entry);
    if (problem.empty()) {
      s.servers.push_back(std::move(entry));
    } else {
      logging::error("league.servers: " + problem + "; that entry is left out");
    }
  }
  if (s.servers.empty()) logging::error("league.servers names no server; league requests will fail");
  s.badServers.assign(s.servers.size(), false);
  s.lastServerIndexUsed = -1;
  s.loaded = true;
}

Bits& generator(ToolsState& s) {
  if (!s.random) s.random = std::make_unique<Bits>();
  return *s.random;
}

std::string trim(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  return text.substr(a, b - a);
}

}  // namespace

std::string NetworkTools::EntryProblem(const std::string& entry) {
  if (entry.empty()) return "an empty entry";
  const size_t colon = entry.rfind(':');
  if (colon == std::string::npos) return {};
  if (colon == 0) return "\"" + entry + "\" names no host";
  const std::string portText = entry.substr(colon + 1);
  long port = 0;
  for (char c : portText) {
    // Testing port before it grows keeps a long digit string from overflowing: for "999999" it is
    // 99999 after five digits, so the sixth is refused.
    if (c < '0' || c > '9' || port > 65535) return "\"" + entry + "\": the port must be a number from 1 to 65535";
    port = port * 10 + (c - '0');
  }
  // Catches what the loop lets through: "host:" with no digits, port 0, and five-digit values such
  // as 70000.
  if (portText.empty() || port < 1 || port > 65535) return "\"" + entry + "\": the port must be a number from 1 to 65535";
  return {};
}

std::vector<std::string> NetworkTools::ParseServerList(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  // With <=, text ending in a comma gets one more pass, whose empty entry is dropped. After the
  // last entry start is size + 1, which ends the loop.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string entry = trim(text.substr(start, comma - start));
    if (!entry.empty()) out.push_back(std::move(entry));
    start = comma + 1;
  }
  return out;
}

// When the part after the last colon is no valid port, the whole text comes back as the host,
// colon included, with defaultPort.
std::pair<std::string, int> NetworkTools::SplitAddress(const std::string& server, int defaultPort) {
  const size_t colon = server.rfind(':');
  if (colon == std::string::npos) return {server, defaultPort};
  const std::string portText = server.substr(colon + 1);
  int port = 0;
  for (char c : portText) {
    if (c < '0' || c > '9' || port > 65535) return {server, defaultPort};
    port = port * 10 + (c - '0');
  }
  if (portText.empty() || port <= 0 || port > 65535) return {server, defaultPort};
  return {server.substr(0, colon), port};
}

std::vector<std::string> NetworkTools::Servers() {
  ToolsState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  ensureLoaded(s);
  return s.servers;
}

int NetworkTools::LastServerIndexUsed() {
  ToolsState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  ensureLoaded(s);
  return s.lastServerIndexUsed;
}

bool NetworkTools::IsBad(size_t index) {
  ToolsState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  ensureLoaded(s);
  return index < s.badServers.size() && s.badServers[index];
}

std::shared_ptr<NetworkTools::Choice> NetworkTools::Current() { return Session::Current().state<ChoiceState>().choice; }

std::string NetworkTools::returnRandomServer() { return returnRandomServer(state()); }

std::string NetworkTools::returnRandomServer(Choice& s) {
  std::lock_guard<std::mutex> lock(s.mutex);
  ensureLoaded(s);
  const int n = static_cast<int>(s.servers.size());
  if (n == 0) return {};
  if (s.lastServerIndexUsed != -1) return s.servers[static_cast<size_t>(s.lastServerIndexUsed)];
  bool allBad = true;
  for (bool bad : s.badServers) allBad = allBad && bad;
  // Once all are marked, the marks are wiped; otherwise the loop below would find no server to
  // stop at.
  if (allBad) s.badServers.assign(s.servers.size(), false);
  int i = 0;
  do {
    // With three servers a draw of 0.5 gives floor(1.5) = 1. A marked index is drawn again.
    i = static_cast<int>(std::floor(generator(s).random0() * n));
    if (i >= n) i = n - 1;
  } while (s.badServers[static_cast<size_t>(i)]);
  s.lastServerIndexUsed = i;
  return s.servers[static_cast<size_t>(i)];
}

void NetworkTools::markServerAsBad(const std::string& ip) { markServerAsBad(state(), ip); }

void NetworkTools::markServerAsBad(Choice& s, const std::string& ip) {
  std::lock_guard<std::mutex> lock(s.mutex);
  ensureLoaded(s);
  for (size_t i = 0; i < s.servers.size(); ++i) {
    if (s.servers[i] != ip) continue;
    // A late failure report about another server leaves the current pick alone.
    if (static_cast<int>(i) == s.lastServerIndexUsed) s.lastServerIndexUsed = -1;
    s.badServers[i] = true;
    return;
  }
}

void NetworkTools::SetServers(std::vector<std::string> servers) {
  ToolsState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.servers = std::move(servers);
  s.badServers.assign(s.servers.size(), false);
  s.lastServerIndexUsed = -1;
  // Marking the list as loaded keeps ensureLoaded from replacing it with the one in the settings.
  s.loaded = true;
}

// The generator is kept, so a seed set earlier still governs later draws.
void NetworkTools::Reset() {
  ToolsState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.loaded = false;
  s.servers.clear();
  s.badServers.clear();
  s.lastServerIndexUsed = -1;
}

void NetworkTools::SetRandomSeed(int64_t seed) {
  ToolsState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  generator(s).setSeed(seed);
}

}  // namespace lumi
